// The error notification of a failure in a real window: which text it shows for refusals, the service's own
// text, prefixes and fallbacks, when it shows nothing, and the provider listeners that show each distinct
// error once for as long as their widget lives.
#include "clientcore/core/views/api_error_notifications.h"

#include <gtest/gtest.h>
#include <gtkmm/box.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/widgets/notification_host.h"
#include "engine/async/fake_clock.h"
#include "engine/http/http_client.h"
#include "engine/state/future_provider.h"
#include "engine/state/provider_container.h"
#include "engine/state/state_provider.h"
#include "tests/clientcore/core/widgets/kit_test_window.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/fake_time.h"
#include "tests/support/run_until_done.h"

namespace velmora::widgets {
namespace {

using testing::drainMainLoop;
using testing::FakeReply;
using testing::FakeService;
using testing::KitTestWindow;
using testing::RecordedRequest;
using testing::runMainLoopUntil;

class ApiErrorNotificationTest : public ::testing::Test {
 protected:
  // The failure of a GET answered with `status` and `body`.
  std::exception_ptr answered(int status, nlohmann::json body) {
    service_.onGet("/answer",
                   [status, body](const RecordedRequest&, FakeReply& reply) { reply.json(body, status); });
    engine::http::HttpClient client({.baseUrl = service_.baseUrl()});
    try {
      testing::runUntilDone(client.get("/answer"));
    } catch (...) {
      return std::current_exception();
    }
    ADD_FAILURE() << "the request did not fail";
    return nullptr;
  }

  // The messages of the toasts on screen, oldest first.
  std::vector<std::string> shown() {
    drainMainLoop();
    std::vector<std::string> messages;
    for (ToastView* toast : window_.host().toasts()) messages.push_back(toast->message());
    return messages;
  }

  velmora::testing::FakeTime clock_;  // toasts stay until the test is done with them
  FakeService service_;
  KitTestWindow window_{1024, 768};
  const AppLocalizations& t_ = window_.texts();
};

TEST_F(ApiErrorNotificationTest, ShowsOneErrorToastWithTheTextTheFailureCallsFor) {
  const std::string prefix = "Couldn’t send the message";
  const std::exception_ptr noCredits =
      answered(402, {{"code", "insufficient_credits"}, {"error", "No funds"}});
  struct Case {
    std::string name;
    std::exception_ptr error;
    ApiErrorNotificationOptions options;
    std::optional<std::string> expected;  // none: nothing is shown
  };
  const Case cases[] = {
      {"quiet refusal", noCredits, {}, "Couldn’t complete that. Try again."},
      {"quiet refusal with a prefix", noCredits, {.prefix = prefix}, prefix},
      {"paced credits", answered(402, {{"code", "credits_paced"}}), {.prefix = prefix}, prefix},
      {"held credits",
       answered(409, {{"code", "funds_reserved"}, {"reason", "credits_held"}}),
       {.prefix = prefix},
       prefix},
      {"busy peer",
       answered(409, {{"code", "funds_reserved"}, {"reason", "peer_busy"}}),
       {.prefix = prefix},
       prefix + ". " + t_.prepaidCallRefusedPeerBusy()},
      {"service text", answered(500, {{"error", " Disk full "}}), {}, "Disk full"},
      {"service text with a prefix",
       answered(500, {{"error", "Disk full"}}),
       {.prefix = prefix},
       "Couldn’t send the message. Disk full"},
      {"unexpected with a prefix",
       std::make_exception_ptr(std::logic_error("bug")),
       {.prefix = prefix},
       "Couldn’t send the message. Try again."},
      {"fallback over the error",
       noCredits,
       {.fallbackMessage = "Couldn’t load calls.", .prefix = prefix},
       "Couldn’t load calls."},
      {"fallback without an error",
       nullptr,
       {.fallbackMessage = "Couldn’t load calls."},
       "Couldn’t load calls."},
      {"nothing at all", nullptr, {}, std::nullopt},
      {"unauthorised",
       answered(401, {{"error", "expired"}}),
       {.fallbackMessage = "Couldn’t load calls."},
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = window_.host().toasts().size();
    showApiErrorNotification(window_.page(), t_, c.error, c.options);
    const std::vector<std::string> messages = shown();
    if (!c.expected) {
      EXPECT_EQ(messages.size(), before);
      continue;
    }
    ASSERT_EQ(messages.size(), before + 1);
    EXPECT_EQ(messages.back(), *c.expected);
    EXPECT_EQ(window_.host().toasts().back()->kind(), NotificationKind::error);
  }
}

TEST_F(ApiErrorNotificationTest, AWidgetOutsideAWindowShowsNothing) {
  Gtk::Box detached;
  showApiErrorNotification(detached, t_, std::make_exception_ptr(std::logic_error("bug")));
  EXPECT_TRUE(shown().empty());

  showLinkFailureNotification(window_.page(), t_);
  EXPECT_EQ(shown(), (std::vector<std::string>{"Couldn’t open the link. Try again."}));
}

// A request to the test's fake service that fails: a new error object at each computation.
std::string answerBaseUrl;
const engine::FutureProvider<int> callsProvider{"callsProvider", [](engine::Ref&) -> engine::Task<int> {
                                                  engine::http::HttpClient client({.baseUrl = answerBaseUrl});
                                                  std::string path = "/answer";
                                                  engine::Task<engine::http::HttpResponse> sending =
                                                      client.get(std::move(path));
                                                  co_return (co_await std::move(sending)).statusCode;
                                                }};
// Built on it: computed again by itself, it fails with the very error object its source holds.
const engine::FutureProvider<int> callCountProvider{
    "callCountProvider", [](engine::Ref& ref) -> engine::Task<int> {
      engine::Task<int> calls = ref.watchFuture(callsProvider);
      co_return co_await std::move(calls) + 1;
    }};

struct FormState {
  int edits = 0;
  std::exception_ptr error;
  bool operator==(const FormState&) const = default;
};
const engine::StateProvider<FormState> formProvider{"formProvider", FormState{}};

class ApiErrorListenTest : public ApiErrorNotificationTest {
 protected:
  engine::ProviderContainer container_{{engine::overrideWithValue(
      i18n::screenLocalizationsProvider, i18n::lookupAppLocalizations(i18n::parseLocaleTag("en")))}};
  engine::Ref ref_{container_};
};

TEST_F(ApiErrorListenTest, AProviderFailingTwiceWithTheSameErrorShowsItOnce) {
  answerBaseUrl = service_.baseUrl();
  service_.onGet("/answer", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"error", "Disk full"}}, 500);
  });
  // The screen's own part, so that the test can take it away.
  auto* screen = Gtk::make_managed<Gtk::Box>();
  static_cast<Gtk::Box&>(window_.page()).pack_start(*screen);
  screen->show();
  ApiErrorListen::listenForApiErrors(ref_, callCountProvider, *screen);
  auto settled = [&] { return !container_.read(callCountProvider).isLoading(); };

  ASSERT_TRUE(runMainLoopUntil([&] { return shown().size() == 1; }));
  EXPECT_EQ(shown().back(), "Disk full");

  container_.invalidate(callCountProvider);  // fails again, with its source's same error
  ASSERT_TRUE(runMainLoopUntil(settled));
  EXPECT_TRUE(container_.read(callCountProvider).hasError());
  EXPECT_EQ(shown().size(), 1u);

  container_.invalidate(callsProvider);  // a new request: the same words, another error
  ASSERT_TRUE(runMainLoopUntil([&] { return shown().size() == 2; }));
  EXPECT_EQ(shown().back(), "Disk full");

  delete screen;  // the listener goes with its widget
  container_.invalidate(callsProvider);
  (void)container_.read(callCountProvider);  // nothing listens any more: computed when read
  ASSERT_TRUE(runMainLoopUntil([&] { return service_.requests().size() == 3u && settled(); }));
  EXPECT_EQ(shown().size(), 2u);
}

TEST_F(ApiErrorListenTest, AStateShowsItsSelectedErrorWhenItChanges) {
  ApiErrorListen::listenForStateErrors<FormState>(ref_, formProvider, window_.page(),
                                                  [](const FormState& state) { return state.error; });
  auto& form = container_.read(formProvider.notifier());
  const std::exception_ptr first = answered(422, {{"error", "Name is required"}});
  const std::exception_ptr second = answered(422, {{"error", "Name is too long"}});

  const std::pair<FormState, std::vector<std::string>> steps[] = {
      {{1, nullptr}, {}},
      {{2, first}, {"Name is required"}},
      {{3, first}, {"Name is required"}},  // another edit, the same error: nothing new
      {{4, nullptr}, {"Name is required"}},
      {{5, first}, {"Name is required", "Name is required"}},  // it came back after it was gone
      {{6, second}, {"Name is required", "Name is required", "Name is too long"}},
  };
  for (const auto& [state, expected] : steps) {
    SCOPED_TRACE(state.edits);
    form.set(state);
    drainMainLoop();
    EXPECT_EQ(shown(), expected);
  }
}

}  // namespace
}  // namespace velmora::widgets
