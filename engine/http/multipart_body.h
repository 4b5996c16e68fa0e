#pragma once

// MultipartBody: a multipart/form-data request body of text fields and files, sent in that order (fields
// first, each group in the order given). A file part holds its bytes in memory (shared, never copied on the
// way out) or names a file that is read as the part is sent, so that a large recording is never loaded
// whole. A file's bytes may hold anything, NULs included; names, file names and content types may be UTF-8
// but must hold no control characters (they become header parameters of the part), which the client checks
// before it sends.

#include <string>
#include <utility>
#include <vector>

#include "engine/http/shared_bytes.h"

namespace velmora::engine::http {

struct MultipartFile {
  std::string name;         // the form field name
  std::string filename;     // as the server should see it
  std::string contentType;  // e.g. "audio/wav"; empty means "application/octet-stream"
  SharedBytes bytes;        // the part's bytes, unless `path` is set
  std::string path{};       // a file to send as the part's bytes, read while it is sent
};

struct MultipartBody {
  std::vector<std::pair<std::string, std::string>> fields;
  std::vector<MultipartFile> files;
};

}  // namespace velmora::engine::http
