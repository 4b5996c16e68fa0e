#pragma once

// An envelope reader of the tests' own, written from the wire format and sharing nothing with the client's
// writer: a header line of JSON, then per item a header line of JSON whose "length" gives the exact number of
// payload bytes, those bytes, and a line feed. Anything else fails the test that reads it.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace velmora::testing {

struct ReadEnvelope {
  struct Item {
    nlohmann::json header;
    std::string payload;
  };
  nlohmann::json header;
  std::vector<Item> items;
  // Line feeds that frame the envelope (outside the payloads).
  int framingLineFeeds = 0;
};

inline ReadEnvelope readEnvelope(const std::string& body) {
  ReadEnvelope envelope;
  std::size_t at = body.find('\n');
  if (at == std::string::npos) {
    ADD_FAILURE() << "no header line: " << body.substr(0, 200);
    return envelope;
  }
  envelope.header = nlohmann::json::parse(body.substr(0, at), nullptr, false);
  EXPECT_TRUE(envelope.header.is_object()) << body.substr(0, at);
  ++envelope.framingLineFeeds;
  ++at;
  while (at < body.size()) {
    const std::size_t headerEnd = body.find('\n', at);
    if (headerEnd == std::string::npos) {
      ADD_FAILURE() << "an item header without its line feed";
      return envelope;
    }
    ReadEnvelope::Item item;
    item.header = nlohmann::json::parse(body.substr(at, headerEnd - at), nullptr, false);
    ++envelope.framingLineFeeds;
    if (!item.header.is_object() || !item.header.contains("length") ||
        !item.header["length"].is_number_unsigned()) {
      ADD_FAILURE() << "an item header without a length: " << body.substr(at, headerEnd - at);
      return envelope;
    }
    const auto length = item.header["length"].get<std::size_t>();
    if (headerEnd + 1 + length >= body.size() || body[headerEnd + 1 + length] != '\n') {
      ADD_FAILURE() << "the payload is not " << length << " bytes followed by a line feed";
      return envelope;
    }
    item.payload = body.substr(headerEnd + 1, length);
    ++envelope.framingLineFeeds;
    envelope.items.push_back(std::move(item));
    at = headerEnd + 1 + length + 1;
  }
  return envelope;
}

}  // namespace velmora::testing
