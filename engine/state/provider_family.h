#pragma once

// Family<Member, Key>: one provider per key, all made from one body that is also given the key.
//
//   inline const engine::FutureProviderFamily<std::vector<std::string>, std::string> actorsProvider{
//       "actorsProvider", [](engine::Ref& ref, const std::string& kind) ->
//       engine::Task<std::vector<std::string>> {
//         co_return co_await ref.watch(apiClientProvider)->getActors(kind);
//       }};
//
//   container.read(actorsProvider("actions"));   // the member for "actions"
//   container.invalidate(actorsProvider);         // every member in this container
//
// A member is an ordinary provider of the Member kind, made the first time its key is asked for and kept by
// the family for the process (members are small descriptions; their state lives in containers, and an
// auto-dispose family releases the state of members nobody uses). Keys are ordered with <. Overriding the
// family replaces the body of every member.

#include <any>
#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/state/future_provider.h"
#include "engine/state/notifier_provider.h"
#include "engine/state/override.h"
#include "engine/state/provider.h"
#include "engine/state/provider_base.h"

namespace velmora::engine {

namespace detail {
template <typename Key>
std::string describeKey(const Key& key) {
  if constexpr (std::is_convertible_v<const Key&, std::string_view>) {
    return std::string(std::string_view(key));
  } else if constexpr (std::is_arithmetic_v<Key>) {
    return std::to_string(key);
  } else {
    return "...";
  }
}
}  // namespace detail

template <typename Member, typename Key>
class Family : public FamilyBase {
 public:
  using Body = std::function<typename Member::Result(Ref&, const Key&)>;

  Family(std::string name, Body body, Lifetime lifetime = keepAlive)
      : FamilyBase(std::move(name)), body_(std::move(body)), lifetime_(lifetime) {}
  // A family of notifiers made as N(ref, key).
  explicit Family(std::string name, Lifetime lifetime = keepAlive) requires
      std::constructible_from<typename Member::NotifierType, Ref&, const Key&>
      : Family(
            std::move(name),
            [](Ref& ref, const Key& key) {
              return std::make_unique<typename Member::NotifierType>(ref, key);
            },
            lifetime) {}

  const Member& operator()(const Key& key) const {
    auto found = members_.find(key);
    if (found == members_.end()) found = members_.emplace(key, std::make_unique<Entry>(*this, key)).first;
    return *found->second;
  }

 private:
  class Entry final : public Member {
   public:
    Entry(const Family& family, const Key& key)
        : Member(family.name() + "(" + detail::describeKey(key) + ")", bind(family.body_, key),
                 family.lifetime_),
          key_(key) {
      this->setFamily(&family);
    }

    std::unique_ptr<detail::ElementBase> createElement(ProviderContainer& container,
                                                       const Override* replacement) const override {
      if (replacement && replacement->target() == this->family()) {
        return this->makeElement(container, bind(std::any_cast<const Body&>(replacement->body()), key_));
      }
      return Member::createElement(container, replacement);
    }

   private:
    static typename Member::Body bind(Body body, Key key) {
      return [body = std::move(body), key = std::move(key)](Ref& ref) { return body(ref, key); };
    }
    Key key_;
  };

  Body body_;
  Lifetime lifetime_;
  mutable std::map<Key, std::unique_ptr<Entry>> members_;
};

template <typename T, typename Key>
using ProviderFamily = Family<Provider<T>, Key>;
template <typename T, typename Key>
using FutureProviderFamily = Family<FutureProvider<T>, Key>;
template <typename N, typename Key>
using NotifierProviderFamily = Family<NotifierProvider<N>, Key>;

template <typename Member, typename Key>
Override override(const Family<Member, Key>& family, typename Family<Member, Key>::Body body) {
  return Override(static_cast<const FamilyBase*>(&family), std::move(body));
}

}  // namespace velmora::engine
