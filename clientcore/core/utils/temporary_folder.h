#pragma once

// TemporaryFolder: a new private folder (mode 0700) with a unique name, removed with everything inside it
// when the object goes, whatever way the scope is left. Symbolic links inside are removed, never followed.

#include <string>

namespace velmora::utils {

class TemporaryFolder {
 public:
  // Creates "<parent>/<prefix>XXXXXX"; throws std::runtime_error when it cannot.
  TemporaryFolder(const std::string& parent, const std::string& prefix);
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Removes a file or a folder with its contents, without following symbolic links. Missing is not an error.
void removeTree(const std::string& path);

}  // namespace velmora::utils
