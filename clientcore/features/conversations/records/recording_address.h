#pragma once

// The rules of a conversation's recording that read outside input: whether its address may be fetched with
// the account's token, and which transcript turn a playback position is in.

#include <chrono>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::conversations {

// The path of `url` under `baseUrl` ("/me/conversations/c1/recording"), when it is https (or the service's
// own plain http on loopback) on the service's own host and port, under its base path, without user info or
// dot segments; nothing otherwise.
std::optional<std::string> recordingPathFor(std::string_view url, std::string_view baseUrl);

// A turn's "Offset" ("m:ss", as strtol reads each part) as a playback position; nothing for another form or
// for a time past what milliseconds hold.
std::optional<std::chrono::milliseconds> playbackOffsetOf(const std::string& offset);

// The index in the record's "Transcript" of the last turn whose "Offset" ("m:ss") is not later than
// `position`; turns without one are passed over.
std::optional<std::size_t> currentTurnFor(const nlohmann::json& record, std::chrono::milliseconds position);

}  // namespace velmora::conversations
