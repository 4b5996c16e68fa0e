#include "clientcore/features/conversations/api/conversations_requests.h"

#include <utility>

namespace velmora::conversations {
namespace {

std::string conversationPath(const std::string& conversationId) {
  return "/me/conversations/" + ApiClient::segment(conversationId);
}

}  // namespace

// Every request is started into a local before it is awaited: GCC 12 mishandles temporaries inside a
// co_await expression.

engine::Task<LiveTranscript> getLiveTranscript(std::shared_ptr<ApiClient> api, std::string conversationId,
                                               std::int64_t since) {
  engine::http::QueryParameters query;
  if (since >= 1) query.emplace_back("since", std::to_string(since));
  engine::Task<engine::http::HttpResponse> sending =
      api->get(conversationPath(conversationId) + "/live-transcript", std::move(query));
  co_return LiveTranscript::fromJson(ApiClient::object(co_await std::move(sending)));
}

engine::Task<void> deleteConversation(std::shared_ptr<ApiClient> api, std::string conversationId) {
  engine::Task<engine::http::HttpResponse> sending = api->del(conversationPath(conversationId));
  co_await std::move(sending);
}

}  // namespace velmora::conversations
