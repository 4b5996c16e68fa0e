#pragma once

// ProviderBase: what every provider declaration is, whatever its kind.
//
// A provider is a global constant that describes a piece of state: its name (for messages), how its value is
// computed and whether it is released when nobody uses it. It holds no state itself: the state lives in a
// ProviderContainer, which finds it by the provider's address. So one declaration serves the application's
// container and every test's container alike.
//
//   inline const engine::Provider<int> answerProvider{"answerProvider", [](engine::Ref&) { return 42; }};

#include <memory>
#include <string>
#include <utility>

namespace velmora::engine {

class ProviderContainer;
class Override;
class FamilyBase;
namespace detail {
class ElementBase;
}

// Whether a provider's state is released once nothing listens to it or watches it (autoDispose), or kept for
// the container's whole life (keepAlive, the default).
enum class Lifetime { keepAlive, autoDispose };
inline constexpr Lifetime keepAlive = Lifetime::keepAlive;
inline constexpr Lifetime autoDispose = Lifetime::autoDispose;

class ProviderBase {
 public:
  ProviderBase(std::string name, Lifetime lifetime) : name_(std::move(name)), lifetime_(lifetime) {}
  ProviderBase(const ProviderBase&) = delete;
  ProviderBase& operator=(const ProviderBase&) = delete;
  virtual ~ProviderBase() = default;

  const std::string& name() const { return name_; }
  bool isAutoDispose() const { return lifetime_ == Lifetime::autoDispose; }
  Lifetime lifetime() const { return lifetime_; }
  // The family this provider is a member of, or null.
  const FamilyBase* family() const { return family_; }

  // Makes this provider's state in `container`. `replacement` is the override that applies to this provider
  // (to it or to its family), or null.
  virtual std::unique_ptr<detail::ElementBase> createElement(ProviderContainer& container,
                                                             const Override* replacement) const = 0;

 protected:
  void setFamily(const FamilyBase* family) { family_ = family; }

 private:
  std::string name_;
  Lifetime lifetime_;
  const FamilyBase* family_ = nullptr;
};

// A family of providers, one per key (see provider_family.h); invalidating a family invalidates every member.
class FamilyBase {
 public:
  explicit FamilyBase(std::string name) : name_(std::move(name)) {}
  FamilyBase(const FamilyBase&) = delete;
  FamilyBase& operator=(const FamilyBase&) = delete;
  virtual ~FamilyBase() = default;

  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

}  // namespace velmora::engine
