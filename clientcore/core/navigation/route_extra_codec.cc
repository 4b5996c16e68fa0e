#include "clientcore/core/navigation/route_extra_codec.h"

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <typeindex>
#include <vector>

#include "clientcore/core/navigation/route_extra.h"

namespace velmora {
namespace {

bool isPlainJsonValue(const nlohmann::json& value, int depth) {
  if (depth > RouteExtraCodec::kMaxPlainDepth) return false;
  switch (value.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::boolean:
    case nlohmann::json::value_t::string:
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
      return true;
    case nlohmann::json::value_t::number_float:
      return std::isfinite(value.get<double>());
    case nlohmann::json::value_t::array:
    case nlohmann::json::value_t::object:
      for (const nlohmann::json& element : value) {
        if (!isPlainJsonValue(element, depth + 1)) return false;
      }
      return true;
    case nlohmann::json::value_t::binary:
    case nlohmann::json::value_t::discarded:
      break;
  }
  return false;
}

template <typename Map>
bool isPlainMap(const Map& map, int depth) {
  for (const auto& [key, value] : map) {
    if (!RouteExtraCodec::isPlainJson(value, depth + 1)) return false;
  }
  return true;
}

bool isPlainScalar(const std::type_info& type) {
  static const std::type_index kPlain[] = {
      typeid(bool),          typeid(std::string),   typeid(std::nullptr_t),
      typeid(int),           typeid(unsigned int),  typeid(long),
      typeid(unsigned long), typeid(long long),     typeid(unsigned long long),
      typeid(short),         typeid(unsigned short)};
  for (const std::type_index& plain : kPlain) {
    if (plain == type) return true;
  }
  return false;
}

}  // namespace

bool RouteExtraCodec::isPlainJson(const std::any& value, int depth) {
  if (depth > kMaxPlainDepth) return false;
  if (!value.has_value() || isPlainScalar(value.type())) return true;
  if (const auto* number = std::any_cast<double>(&value)) return std::isfinite(*number);
  if (const auto* number = std::any_cast<float>(&value)) return std::isfinite(*number);
  if (const auto* map = std::any_cast<RouteExtraMap>(&value)) return isPlainMap(*map, depth);
  if (const auto* map = std::any_cast<std::map<std::string, std::any>>(&value))
    return isPlainMap(*map, depth);
  if (const auto* list = std::any_cast<std::vector<std::any>>(&value)) {
    for (const std::any& element : *list) {
      if (!isPlainJson(element, depth + 1)) return false;
    }
    return true;
  }
  if (const auto* json = std::any_cast<nlohmann::json>(&value)) return isPlainJsonValue(*json, depth);
  return false;
}

std::any RouteExtraCodec::encode(const engine::SharedExtra& extra) {
  if (!extra || !extra->has_value()) return {};
  if (isPlainJson(*extra)) return RouteExtraMap{{"json", *extra}};

  std::string key;
  if (const auto known = byObject_.find(extra.get()); known != byObject_.end()) {
    key = known->second;
    registry_.erase(byKey_.at(key));
  } else {
    key = "e" + std::to_string(counter_++);
  }
  registry_.emplace_back(key, extra);
  byKey_[key] = std::prev(registry_.end());
  byObject_[extra.get()] = key;
  while (registry_.size() > kCapacity) {
    const auto& [oldKey, oldObject] = registry_.front();
    byObject_.erase(oldObject.get());
    byKey_.erase(oldKey);
    registry_.pop_front();
  }
  return RouteExtraMap{{"ref", key}};
}

engine::SharedExtra RouteExtraCodec::decode(const std::any& state) const {
  const auto* map = std::any_cast<RouteExtraMap>(&state);
  if (!map) return nullptr;
  if (const auto inline_ = map->find("json"); inline_ != map->end()) {
    if (!inline_->second.has_value()) return nullptr;
    return std::make_shared<const std::any>(inline_->second);
  }
  if (const auto ref = map->find("ref"); ref != map->end()) {
    if (const auto* key = std::any_cast<std::string>(&ref->second)) return object(*key);
  }
  return nullptr;
}

engine::SharedExtra RouteExtraCodec::object(const std::string& key) const {
  const auto found = byKey_.find(key);
  return found == byKey_.end() ? nullptr : found->second->second;
}

engine::ExtraCodec RouteExtraCodec::hooks() {
  return engine::ExtraCodec{.encode = [this](const engine::SharedExtra& extra) { return encode(extra); },
                            .decode = [this](const std::any& state) { return decode(state); }};
}

}  // namespace velmora
