/*
 * Records each dialog request in its own list for open or save, then lets answer() settle both
 * kinds alike.
 */
#include "tests/support/platform_fakes/recording_file_selector.h"

namespace velmora::testing {

engine::Task<std::optional<std::string>> RecordingFileSelector::openFile(
    engine::platform::FileDialogRequest request) {
  openRequests_.push_back(std::move(request));
  return answer();
}

engine::Task<std::optional<std::string>> RecordingFileSelector::saveFile(
    engine::platform::FileDialogRequest request) {
  saveRequests_.push_back(std::move(request));
  return answer();
}

engine::Task<std::optional<std::string>> RecordingFileSelector::answer() {
  // Thrown inside the coroutine, so the failure travels through the task, after the request was
  // recorded.
  if (failure_) throw engine::platform::FileSelectorError(*failure_);
  co_return answer_;
}

}  // namespace velmora::testing
