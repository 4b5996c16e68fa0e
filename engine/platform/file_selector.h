#pragma once

// The desktop's file open and save dialogs. A dialog answers the chosen path, or nullopt when the user
// cancelled it. The implementation owns the dialog while it is open; a caller that goes away (its chain is
// cancelled) closes the dialog.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/async/task.h"

namespace velmora::engine::platform {

// One entry of a dialog's file-type choice: a label and the glob patterns and MIME types it admits.
struct FileTypeFilter {
  std::string label;
  std::vector<std::string> patterns;   // "*.png"
  std::vector<std::string> mimeTypes;  // "image/png"
};

struct FileDialogRequest {
  std::string title;
  std::string acceptLabel;                      // empty: the toolkit's own "Open" / "Save"
  std::vector<FileTypeFilter> filters;          // empty: every file
  std::optional<std::string> initialDirectory;  // absolute path
  std::string suggestedName;                    // save dialogs only
};

// The dialog could not be shown at all (never raised for a cancelled dialog).
class FileSelectorError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class FileSelector {
 public:
  virtual ~FileSelector() = default;
  // An existing file's absolute path, or nullopt when cancelled.
  virtual Task<std::optional<std::string>> openFile(FileDialogRequest request) = 0;
  // The absolute path the user chose to save to (the dialog has asked before replacing a file), or nullopt.
  virtual Task<std::optional<std::string>> saveFile(FileDialogRequest request) = 0;
};

}  // namespace velmora::engine::platform
