#pragma once

// RecordingFileSelector: a FileSelector that shows no dialog; it records every request and answers with the
// path the test chose (nullopt: the user cancelled), or fails as a desktop that cannot show a dialog.

#include <optional>
#include <string>
#include <vector>

#include "engine/platform/file_selector.h"

namespace velmora::testing {

class RecordingFileSelector : public engine::platform::FileSelector {
 public:
  engine::Task<std::optional<std::string>> openFile(engine::platform::FileDialogRequest request) override;
  engine::Task<std::optional<std::string>> saveFile(engine::platform::FileDialogRequest request) override;

  // What every later dialog answers; by default nullopt (cancelled).
  void answerWith(std::optional<std::string> path) { answer_ = std::move(path); }
  // Every later dialog fails with FileSelectorError; nullopt ends that.
  void failWith(std::optional<std::string> message) { failure_ = std::move(message); }

  const std::vector<engine::platform::FileDialogRequest>& openRequests() const { return openRequests_; }
  const std::vector<engine::platform::FileDialogRequest>& saveRequests() const { return saveRequests_; }

 private:
  engine::Task<std::optional<std::string>> answer();

  std::optional<std::string> answer_;
  std::optional<std::string> failure_;
  std::vector<engine::platform::FileDialogRequest> openRequests_;
  std::vector<engine::platform::FileDialogRequest> saveRequests_;
};

}  // namespace velmora::testing
