#pragma once

// ProviderBase: what every provider declaration is, whatever its kind.
//
// A provider is a global constant that describes a piece of state: its name (for messages), how its value is
// computed and whether it is released when nobody uses it. It holds no state itself: the state lives in a
// ProviderContainer, which finds it by the provider's address. So one declaration serves the application's
// container and every test's container alike.
//
//   inline const engine::Provider<int> answerProvider{"answerProvider", [](engine::Ref&) { return 42; }};

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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
  friend class ProviderContainer;
  friend class FamilyBase;
  friend class detail::ElementBase;

  // Holders are the provider's elements in every container and the container overrides that name it. A
  // member of an auto-dispose family that nothing holds any more is freed at the end of the turn.
  void hold() const { ++holders_; }
  void release() const;

  std::string name_;
  Lifetime lifetime_;
  const FamilyBase* family_ = nullptr;
  mutable std::size_t holders_ = 0;
  // The family's sweep: whether this member waits for it, and the family's turn in which it was last asked
  // for.
  mutable bool sweepQueued_ = false;
  mutable std::uint64_t askedInTurn_ = 0;
};

// A family of providers, one per key (see provider_family.h); invalidating a family invalidates every member.
//
// The family owns its members' descriptors. An auto-dispose family frees a member's descriptor once nothing
// holds it (no container has an element for it, no override names it) and it was not asked for in the
// family's current turn: a sweep at idle priority ends the turn, and a member asked for since the previous
// sweep survives this one. So a family keyed by free text (search queries) does not grow without bound. A
// keep-alive family keeps every member for its own life.
class FamilyBase {
 public:
  explicit FamilyBase(std::string name, Lifetime lifetime = keepAlive)
      : name_(std::move(name)), lifetime_(lifetime) {}
  FamilyBase(const FamilyBase&) = delete;
  FamilyBase& operator=(const FamilyBase&) = delete;
  virtual ~FamilyBase();

  const std::string& name() const { return name_; }
  bool isAutoDispose() const { return lifetime_ == Lifetime::autoDispose; }
  Lifetime lifetime() const { return lifetime_; }
  // How many member descriptors the family holds now.
  virtual std::size_t memberCount() const = 0;

 protected:
  // The family hands out `member` (its operator()): it survives the end of this turn.
  void asked(const ProviderBase& member) const;
  // Frees the descriptor of a member that nothing holds.
  virtual void eraseMember(const ProviderBase& member) const = 0;

 private:
  friend class ProviderBase;

  void memberReleased(const ProviderBase& member) const;
  void queueSweep(const ProviderBase& member) const;
  void sweep() const;

  std::string name_;
  Lifetime lifetime_;
  // Members that may be free at the next sweep, and the idle source of that sweep.
  mutable std::vector<const ProviderBase*> candidates_;
  mutable unsigned int sweepSource_ = 0;
  mutable std::uint64_t turn_ = 1;
};

}  // namespace velmora::engine
