#pragma once

// RouteExtraCodec: what the router keeps of each page's extra (engine::ExtraCodec), so that an extra comes
// back to every later check of its page by a refresh. An extra that is plain JSON data (texts, bools, finite
// numbers, and lists and maps of them, at most 32 levels deep) is kept inline in the state, {"json": extra},
// and always comes back. Any other extra (an account link, a contact, a challenge) is kept by reference,
// {"ref": "e<n>"}, in a registry of the 64 most recently encoded objects: it comes back while it is among
// them, and counts as none once evicted, so the route's rule for a missing extra applies.
//
// The registry tells objects apart by identity, not by value: the router hands the codec one shared extra per
// navigation (and the same one again when a refresh checks a page), so encoding the same object again keeps
// its key and makes it the newest entry. The registry owns what it holds, so an address in its index is never
// that of another object.
//
//   auto codec = std::make_shared<RouteExtraCodec>();
//   config.extraCodec = codec->hooks();            // the codec must outlive the router
//
// The states are RouteExtraMaps: {"json": <the extra>} or {"ref": <key text>}. Decoding never changes the
// registry's order. Main loop only.

#include <any>
#include <cstddef>
#include <list>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/router/router_config.h"
#include "engine/router/router_state.h"

namespace velmora {

class RouteExtraCodec {
 public:
  static constexpr std::size_t kCapacity = 64;
  // Values nested deeper than this are not plain.
  static constexpr int kMaxPlainDepth = 32;

  RouteExtraCodec() = default;
  RouteExtraCodec(const RouteExtraCodec&) = delete;
  RouteExtraCodec& operator=(const RouteExtraCodec&) = delete;

  // The state of an extra; empty for none (a null or empty extra).
  std::any encode(const engine::SharedExtra& extra);
  // The extra of a state; null for none: a state that is not one of this codec's maps, a reference that was
  // evicted or never given out, or an inline value that is none.
  engine::SharedExtra decode(const std::any& state) const;

  // Whether a value (the extra at depth 0) is plain JSON data: nothing, a bool, a text, a finite number, a
  // RouteExtraMap (or std::map of texts to values) or std::vector<std::any> of plain values, or a JSON value
  // (nlohmann::json) of such data; nothing deeper than kMaxPlainDepth.
  static bool isPlainJson(const std::any& value, int depth = 0);

  // The router's hooks, bound to this codec.
  engine::ExtraCodec hooks();

  // How many objects the registry holds, and the object under a key (null when there is none).
  std::size_t size() const { return registry_.size(); }
  engine::SharedExtra object(const std::string& key) const;

 private:
  using Registry = std::list<std::pair<std::string, engine::SharedExtra>>;

  Registry registry_;  // oldest first
  std::map<std::string, Registry::iterator, std::less<>> byKey_;
  std::unordered_map<const std::any*, std::string> byObject_;
  std::size_t counter_ = 0;
};

}  // namespace velmora
