#pragma once

// Override: one provider (or a whole family) replaced in one container, for tests and for wiring fakes:
//
//   ProviderContainer container({override(profileProvider, [](Ref&) -> Task<BasicProfile> { ... }),
//                                overrideWithValue(apiClientProvider, fakeApi)});
//
// The functions that make overrides live beside each provider kind (override(), overrideWithValue()). The
// replacement is the provider's body in the same shape as the declaration's; it only changes how the value is
// computed, never the provider's identity, so everything that watches the provider sees the replacement.

#include <any>
#include <utility>

namespace velmora::engine {

class ProviderBase;
class FamilyBase;

class Override {
 public:
  // `body` holds the replacement in the target's own body type.
  Override(const ProviderBase* provider, std::any body)
      : target_(provider), provider_(provider), body_(std::move(body)) {}
  Override(const FamilyBase* family, std::any body) : target_(family), body_(std::move(body)) {}

  // The provider or family replaced.
  const void* target() const { return target_; }
  // The provider replaced; null for a family.
  const ProviderBase* provider() const { return provider_; }
  const std::any& body() const { return body_; }

 private:
  const void* target_;
  const ProviderBase* provider_ = nullptr;
  std::any body_;
};

}  // namespace velmora::engine
