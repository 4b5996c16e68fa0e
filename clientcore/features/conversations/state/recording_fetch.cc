/*
 * Builds the function a playback calls to download a recording into a file of its choosing. The
 * address is checked on each call, and only the path that check returns goes to the REST client.
 */
#include "clientcore/features/conversations/state/recording_fetch.h"

#include <glib.h>

#include <optional>
#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/features/conversations/records/recording_address.h"

namespace velmora::conversations {
namespace {

constexpr std::string_view kLogger = "RecordingPlayback";

// The parameters are taken by value because the coroutine outlives the call that starts it;
// references could dangle across the wait.
engine::Task<void> fetchRecording(std::shared_ptr<ApiClient> api, std::string url, std::string target) {
  const std::optional<std::string> path = recordingPathFor(url, api->baseUrl());
  if (!path) {
    devWarn("Refused a recording address that is not the service's", kLogger);
    throw RecordingRefused("The recording is not on the service's own address");
  }
  engine::http::HttpOptions options;
  options.downloadPath = std::move(target);
  // 512 shifted left by 20 bits is 536,870,912 bytes, or 512 MiB.
  options.maxResponseBytes = 512u << 20;
  engine::Task<engine::http::HttpResponse> download = api->httpClient().get(*path, std::move(options));
  co_await std::move(download);
}

}  // namespace

VoiceClipPlayback::Fetch recordingFetch(std::shared_ptr<ApiClient> api, std::string url) {
  // The client and the address are copied into each call, not moved, so the same fetch can run
  // again.
  return [api = std::move(api), url = std::move(url)](std::string target) {
    return fetchRecording(api, url, std::move(target));
  };
}

std::string recordingsFolder() { return std::string(g_get_user_cache_dir()) + "/velmora/recordings"; }

VoiceClipPlayback::Fetch recordingFetch(engine::ProviderContainer& container, std::string url) {
  return recordingFetch(container.read(apiClientProvider), std::move(url));
}

}  // namespace velmora::conversations
