/*
 * Carries a check for updates from the user's request to the save dialog. One process-wide state
 * holds the setup, the updater, the initialised flag and a weak link to the dialogs.
 * checkForUpdates stops on an unenrolled build, initialises, then runs checkLinuxForUpdates, which
 * takes its own hold on the updater before its first wait and logs whatever is thrown inside it.
 */
#include "clientcore/core/updates/desktop_update_service.h"

#include <glib.h>

#include <exception>
#include <fstream>
#include <set>
#include <sstream>

#include "clientcore/core/logging/dev_logger.h"

namespace velmora {
namespace {

constexpr const char* kLogName = "DesktopUpdater";
// os-release is a few hundred bytes; anything past this is not read.
constexpr std::size_t kMaxOsReleaseBytes = 64 * 1024;

struct UpdateState {
  DesktopUpdateSetup setup;
  // Made on first use; shared with the checks that run, so that a reset never pulls it from under one.
  std::shared_ptr<const LinuxUpdateService> linux;
  bool initialized = false;
  std::weak_ptr<engine::platform::FileSelector> fileSelector;

  const std::shared_ptr<const LinuxUpdateService>& updater() {
    if (!linux) linux = std::make_shared<const LinuxUpdateService>(setup.settings);
    return linux;
  }
};

UpdateState& state() {
  static UpdateState* instance = new UpdateState();  // never destroyed: checks may run until the process ends
  return *instance;
}

LogPayload logPayload(const LinuxUpdateService& linux) {
  LogPayload payload = LogPayload::object();
  payload["platform"] = "linux";
  // feed() throws on an unenrolled build, so enrolment is asked first and an empty address is
  // logged in that case.
  payload["feedUrl"] = linux.enrolled() ? linux.feed() : std::string();
  return payload;
}

// The words of the "ID=" and "ID_LIKE=" lines, quotes removed.
std::set<std::string> distributionWords(const std::string& text) {
  std::set<std::string> words;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // rfind at position 0 is a prefix test, so a VERSION_ID= line does not pass for ID=. The line
    // ID_LIKE="rhel fedora" yields the two words rhel and fedora.
    if (line.rfind("ID=", 0) != 0 && line.rfind("ID_LIKE=", 0) != 0) continue;
    std::string value = line.substr(line.find('=') + 1);
    // os-release allows either quote around a value.
    std::erase(value, '"');
    std::erase(value, '\'');
    std::istringstream split(value);
    std::string word;
    while (split >> word) words.insert(word);
  }
  return words;
}

}  // namespace

bool DesktopUpdateService::isSupported() { return state().updater()->enrolled(); }

engine::Task<void> DesktopUpdateService::initialize() {
  UpdateState& current = state();
  const std::shared_ptr<const LinuxUpdateService> linux = current.updater();
  // The flag turns a repeated call into a quiet return, so the start is logged once until a reset
  // clears it.
  if (!linux->enrolled() || current.initialized) co_return;
  current.initialized = true;
  devInfo("Linux desktop update checker initialized", kLogName, logPayload(*linux));
}

engine::Task<void> DesktopUpdateService::checkForUpdates() {
  if (!state().updater()->enrolled()) co_return;
  co_await initialize();
  if (state().initialized) co_await checkLinuxForUpdates();
}

void DesktopUpdateService::setFileSelector(const std::shared_ptr<engine::platform::FileSelector>& selector) {
  state().fileSelector = selector;
}

engine::Task<std::string> DesktopUpdateService::preferredLinuxPackage(std::string osReleasePath) {
  std::ifstream file(osReleasePath, std::ios::binary);
  if (!file) co_return "tar";
  std::string text(kMaxOsReleaseBytes, '\0');
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer sets the end and fail bits but not the bad bit, so only bad()
  // counts as a read error here. gcount() then cuts off the unused zero bytes.
  if (file.bad()) co_return "tar";
  text.resize(static_cast<std::size_t>(file.gcount()));
  const std::set<std::string> words = distributionWords(text);
  // Whole words are compared: opensuse-leap alone matches nothing and gets rpm through an ID_LIKE
  // word such as suse. The deb test comes first and wins if both families are named.
  if (words.count("debian") || words.count("ubuntu")) co_return "deb";
  for (const char* family : {"fedora", "rhel", "suse", "opensuse"}) {
    if (words.count(family)) co_return "rpm";
  }
  co_return "tar";
}

void DesktopUpdateService::resetForTesting(DesktopUpdateSetup setup) {
  UpdateState& current = state();
  current.setup = std::move(setup);
  // Makes the next updater() call build a service from the new setup. A running check keeps the
  // old one through its own pointer, and the file selector stays as it was.
  current.linux.reset();
  current.initialized = false;
}

engine::Task<void> DesktopUpdateService::checkLinuxForUpdates() {
  UpdateState& current = state();
  const std::shared_ptr<const LinuxUpdateService> linux = current.updater();
  const std::string osReleasePath = current.setup.osReleasePath;
  // One client per check, without decompression; it goes with the check and drops any open connection.
  std::unique_ptr<engine::http::HttpClient> client;
  std::exception_ptr failure;
  try {
    client = current.setup.makeClient(current.setup.settings);
    const UpdateOpener open = linuxUpdateOpener(*linux, *client);
    const std::optional<LinuxUpdateRelease> release = co_await linux->check(open);
    if (release) {
      const std::string kind = co_await preferredLinuxPackage(osReleasePath);
      // readRelease accepts a feed only with deb, rpm and tar all present, so at() finds whichever
      // kind preferredLinuxPackage returns.
      const LinuxUpdatePackage package = release->packages.at(kind);
      const std::weak_ptr<engine::platform::FileSelector> selector = current.fileSelector;
      ChooseSaveLocation choose =
          [selector](std::string suggestedName) -> engine::Task<std::optional<std::string>> {
        // The weak link is locked only when the dialog is due, so waiting for the download does
        // not keep the selector alive. From here the shared pointer holds it until the dialog
        // answers.
        std::shared_ptr<engine::platform::FileSelector> dialogs = selector.lock();
        if (!dialogs) throw engine::platform::FileSelectorError("No save dialog is available");
        engine::platform::FileDialogRequest request;
        request.suggestedName = std::move(suggestedName);
        co_return co_await dialogs->saveFile(std::move(request));
      };
      // A cancelled dialog answers false: the check ends without a word.
      (void)co_await linux->save(package, std::move(choose), open);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    devError("Linux desktop update check failed",
             {.name = kLogName, .payload = logPayload(*linux), .error = engine::describeException(failure)});
  }
}

}  // namespace velmora
