#pragma once

// CallQuoteComponent: one priced part of a call quote, such as the telephone carrier ("carrier:primary") or a
// live AI service ("ai_live:voice"); the kind stands before the colon. Immutable; CallQuote::fromJson makes
// the components of a quote after it checked them.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>

namespace velmora {

class CallQuoteComponent {
 public:
  const std::string& component() const { return component_; }
  std::int64_t credits() const { return credits_; }

  // {"component", "credits"}.
  nlohmann::json toJson() const { return {{"component", component_}, {"credits", credits_}}; }

  bool operator==(const CallQuoteComponent&) const = default;

 private:
  friend class CallQuote;
  CallQuoteComponent(std::string component, std::int64_t credits)
      : component_(std::move(component)), credits_(credits) {}

  std::string component_;
  std::int64_t credits_ = 0;
};

// Whether a component name is that of a live service: lower-case letters or digits, then "_live:".
bool isLiveComponent(std::string_view name);

}  // namespace velmora
