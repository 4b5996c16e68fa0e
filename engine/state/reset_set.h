#pragma once

// ResetSet: an ordered list of providers and families that are invalidated together, in list order, such as
// the account-scoped state that a sign-in resets:
//
//   inline const engine::ResetSet userScopedProviders{profileProvider, aiNumbersProvider, actorsProvider};
//   container.invalidate(userScopedProviders);
//
// The order is the order in which the computations end (their disposal actions run); listeners still hear the
// resulting changes in the container's usual order, on the next turn of the main loop.

#include <initializer_list>
#include <variant>
#include <vector>

#include "engine/state/provider_base.h"

namespace velmora::engine {

class ResetSet {
 public:
  class Entry {
   public:
    Entry(const ProviderBase& provider) : target_(&provider) {}  // NOLINT: implicit by design, for the list
    Entry(const FamilyBase& family) : target_(&family) {}        // NOLINT
    const std::variant<const ProviderBase*, const FamilyBase*>& target() const { return target_; }

   private:
    std::variant<const ProviderBase*, const FamilyBase*> target_;
  };

  ResetSet(std::initializer_list<Entry> entries) : entries_(entries) {}

  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

}  // namespace velmora::engine
