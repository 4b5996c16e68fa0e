#pragma once

// HttpResponse: the answer to one request: status, headers, the final URL (after redirects), the request it
// answers (without its body, which the response has no use for), and the body in the form the request's
// response type asked for. A stream response carries the
// open body instead; its owner reads it through `stream` and the connection stays open until the stream is
// read to the end, closed or dropped.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

#include "engine/http/headers.h"
#include "engine/http/http_request.h"

namespace velmora::engine::http {

class HttpBodyStream;

// Nothing (stream responses, empty bodies), decoded JSON, text, or raw bytes.
using ResponseData = std::variant<std::monostate, nlohmann::json, std::string, std::vector<std::uint8_t>>;

struct HttpResponse {
  int statusCode = 0;
  std::string reasonPhrase;
  Headers headers;
  std::string url;
  HttpRequest request;
  ResponseData data;
  std::shared_ptr<HttpBodyStream> stream;

  bool isJson() const { return std::holds_alternative<nlohmann::json>(data); }
  // The JSON body; null when the body is not JSON.
  const nlohmann::json& json() const;
  // The body as text: the text itself, the bytes as they are, or JSON serialised; empty for no body.
  std::string text() const;
};

// How deep JSON from the network may nest. Deeper documents stay text: walking them (serialising, copying,
// reading) recurses once per level, and a few thousand levels from a peer would overflow the stack.
inline constexpr int kMaxJsonDepth = 256;

// Decodes a body for errors and JSON answers: JSON when it parses and nests at most kMaxJsonDepth levels,
// else the text; nothing when empty.
ResponseData decodeJsonOrText(std::string body);

}  // namespace velmora::engine::http
