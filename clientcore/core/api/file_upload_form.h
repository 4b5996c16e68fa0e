#pragma once

// The form of the service's file uploads (an avatar, a voice sample, a voicemail greeting): one file field
// "file" named after the local file, whose bytes are read from disk as the request is sent, so that a long
// recording is never loaded whole.

#include <filesystem>
#include <string>
#include <utility>

#include "engine/http/multipart_body.h"

namespace velmora {

inline engine::http::MultipartBody fileUploadForm(std::string path) {
  engine::http::MultipartBody form;
  std::string filename = std::filesystem::path(path).filename().string();
  form.files.push_back({.name = "file",
                        .filename = std::move(filename),
                        .contentType = {},
                        .bytes = {},
                        .path = std::move(path)});
  return form;
}

}  // namespace velmora
