// velmora-dev-service: the demo account on a local port, for running the real program without the cloud
// service (scripts/run --dev-service starts it). It prints the API base URL and the account to sign in with,
// then serves until it is interrupted; the app's telemetry that arrives meanwhile is printed one line per
// batch. The password is made up at every start unless --password gives one.

#include <glib-unix.h>
#include <glib.h>
#include <sodium.h>

#include <charconv>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "tests/support/dev_service/dev_account.h"
#include "tests/support/dev_service/dev_ai_and_security_code.h"
#include "tests/support/dev_service/dev_log_batches.h"
#include "tests/support/dev_service/dev_onboarding.h"
#include "tests/support/dev_service/dev_settings.h"
#include "tests/support/dev_service/dev_telemetry.h"
#include "tests/support/dev_service/dev_voice.h"
#include "tests/support/fake_service/fake_service.h"

namespace {

using velmora::testing::DevAccount;
using velmora::testing::DevAccountSettings;
using velmora::testing::FakeService;

constexpr const char* kUsage =
    "Usage: velmora-dev-service [--port N] [--email ADDRESS] [--password TEXT] [--second-factor]\n"
    "                           [--device-check] [--fresh]\n"
    "Serves a demo Velmora account on http://127.0.0.1:N/api/v1 (N = 0, the default, takes a free port).\n"
    "  --second-factor   sign-in asks for a two-factor code after the password\n"
    "  --device-check    a new device confirms a code that is printed here\n"
    "  --fresh           a newcomer: the updated terms to accept, then the first-run questions\n";

struct Options {
  std::uint16_t port = 0;
  DevAccountSettings account;
};

std::optional<std::uint16_t> parsePort(std::string_view text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

// Nothing when the arguments are not understood (the usage is printed then).
std::optional<Options> parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const bool hasValue = i + 1 < argc;
    if (argument == "--port" && hasValue) {
      const std::optional<std::uint16_t> port = parsePort(argv[++i]);
      if (!port) return std::nullopt;
      options.port = *port;
    } else if (argument == "--email" && hasValue) {
      options.account.email = argv[++i];
    } else if (argument == "--password" && hasValue) {
      options.account.password = argv[++i];
      if (options.account.password.empty()) return std::nullopt;
    } else if (argument == "--second-factor") {
      options.account.requireSecondFactor = true;
    } else if (argument == "--device-check") {
      options.account.requireDeviceCheck = true;
    } else if (argument == "--fresh") {
      options.account.seedProfile = velmora::testing::freshDemoProfile;
    } else {
      return std::nullopt;
    }
  }
  return options;
}

// "demo-" and twelve random hex digits: easy to type, new at every start.
std::string madeUpPassword() {
  unsigned char bytes[6];
  randombytes_buf(bytes, sizeof bytes);
  char hex[sizeof bytes * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  return std::string("demo-") + hex;
}

gboolean quit(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<Options> options = parse(argc, argv);
  if (!options) {
    std::cerr << kUsage;
    return 2;
  }
  if (sodium_init() < 0) {
    std::cerr << "velmora-dev-service: libsodium could not start\n";
    return 1;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (options->account.password.empty()) options->account.password = madeUpPassword();
  options->account.announce = [](const std::string& line) { std::cout << line << std::endl; };

  try {
    FakeService service(options->port);
    DevAccount account(service, options->account);
    velmora::testing::serveDevReadiness(service, DevAccount::kApiPrefix, account.userId());
    // A consent renewed while the app runs, so that the app's recheck has something to ask for.
    velmora::testing::DevConsentRenewal renewal(account, velmora::testing::kDevConsentRenewalDelay,
                                                options->account.announce);
    velmora::testing::serveDevDataExport(service, DevAccount::kApiPrefix);
    velmora::testing::serveDevAIModels(service, DevAccount::kApiPrefix);
    velmora::testing::serveDevSecurityCode(service, DevAccount::kApiPrefix);
    velmora::testing::serveDevVoice(service, DevAccount::kApiPrefix, account);
    velmora::testing::serveLogBatches(service, options->account.announce);
    velmora::testing::serveDevTelemetry(service, options->account.announce);
    const DevAccountSettings& settings = account.settings();
    std::cout << "Velmora development service\n"
              << "API base URL: " << service.baseUrl() << DevAccount::kApiPrefix << "\n"
              << "Account:      " << settings.email << "\n"
              << "Password:     " << settings.password << "\n";
    if (settings.requireSecondFactor) {
      std::cout << "Two-factor code: " << account.secondFactorCode() << "\nBackup codes:   ";
      for (const std::string& code : account.backupCodes()) std::cout << " " << code;
      std::cout << "\n";
    }
    std::cout
        << "Consents:     a newer privacy policy is published "
        << velmora::testing::kDevConsentRenewalDelay.count()
        << " minutes from now; the app asks for it when it comes back to the foreground 15 minutes after "
           "its last look\n";
    std::cout << "Press Ctrl+C to stop." << std::endl;

    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_unix_signal_add(SIGINT, quit, loop);
    g_unix_signal_add(SIGTERM, quit, loop);
    // The service records every request for tests; a long session keeps only the last minute's.
    g_timeout_add_seconds(
        60,
        [](gpointer data) -> gboolean {
          static_cast<FakeService*>(data)->clearRequests();
          return G_SOURCE_CONTINUE;
        },
        &service);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
  } catch (const std::exception& error) {
    std::cerr << "velmora-dev-service: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
