/*
 * Turns a voice name into the path of a local audio file. The first request for a name downloads
 * it through the client built in the constructor, straight to disk; later requests are answered
 * from the map of finished files. The temporary folder is made by the first request that needs a
 * download, not at construction.
 */
#include "clientcore/features/settings/state/voice_sample_files.h"

#include <glib.h>

#include <utility>

#include "clientcore/core/config/service_origin_guard.h"
#include "clientcore/core/models/agents/ai_model_options.h"

namespace velmora::settings {

namespace {

// 8u << 20 is 8 * 1,048,576 = 8,388,608 bytes, handed to the client as its limit for one response.
constexpr std::uint64_t kMaxSampleBytes = 8u << 20;

}  // namespace

VoiceSampleFiles::VoiceSampleFiles(std::string origin) : origin_(std::move(origin)) {
  engine::http::HttpClientOptions options;
  options.baseUrl = origin_;
  options.responseType = engine::http::ResponseType::bytes;
  options.maxResponseBytes = kMaxSampleBytes;
  client_ = std::make_unique<engine::http::HttpClient>(std::move(options));
  client_->addInterceptor(makeServiceOriginGuard(origin_, "VoiceSamples"));
}

std::string VoiceSampleFiles::urlOf(const std::string& name) const { return voiceSampleUrl(origin_, name); }

engine::Task<std::string> VoiceSampleFiles::fileFor(std::string name) {
  if (const auto found = files_.find(name); found != files_.end()) co_return found->second;
  if (!folder_) folder_ = std::make_unique<utils::TemporaryFolder>(g_get_tmp_dir(), "velmora-voice-samples-");
  // The file is numbered, so no voice name ever becomes part of a path on disk.
  const std::string target = folder_->path() + "/sample-" + std::to_string(files_.size()) + ".mp3";
  engine::http::HttpOptions options;
  options.downloadPath = target;
  engine::Task<engine::http::HttpResponse> fetching = client_->get(voiceSamplePath(name), std::move(options));
  co_await std::move(fetching);
  // Entered only after the await has returned: a fetch that throws leaves no entry, so the next
  // call for that name asks again.
  files_[name] = target;
  co_return target;
}

}  // namespace velmora::settings
