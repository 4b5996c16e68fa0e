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
// A member is an ordinary provider of the Member kind, made the first time its key is asked for. Keys are
// ordered with <. Overriding the family replaces the body of every member.
//
// A keep-alive family keeps its members for its own life. An auto-dispose family releases the state of the
// members nobody uses at the end of the turn, as every auto-dispose provider, and then frees the members
// themselves once no container holds an element for them and they were not asked for in the current turn
// (see FamilyBase), so that keys built from free text (search queries) do not pile up. Hence the rule for
// auto-dispose families: do not keep a member reference, or a selection or notifier handle made from one,
// across turns (in a field, across a co_await, in a ResetSet); ask the family again, which makes the member
// anew if it went. A listener, a watch or a keep-alive link keeps a member's element, and with it the
// member. Put the family, not a member, in a ResetSet. An override that names a member keeps that member for
// the container's life.
//
//   inline const engine::FutureProviderFamily<SearchResults, std::string> searchProvider{
//       "searchProvider", [](engine::Ref& ref, const std::string& query) -> engine::Task<SearchResults> {
//         co_return co_await ref.watch(apiClientProvider)->search(query);
//       }, engine::autoDispose};
//
//   results_ = ref.listen(searchProvider(query), show);   // asked anew for every query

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
      : FamilyBase(std::move(name), lifetime), body_(std::move(body)) {}
  // A family of notifiers made as N(ref, key).
  explicit Family(std::string name, Lifetime lifetime = keepAlive) requires
      std::constructible_from<typename Member::NotifierType, Ref&, const Key&>
      : Family(
            std::move(name),
            [](Ref& ref, const Key& key) {
              return std::make_unique<typename Member::NotifierType>(ref, key);
            },
            lifetime) {}

  // The member for `key`. Of an auto-dispose family, valid for the current turn only (see above).
  const Member& operator()(const Key& key) const {
    auto [found, made] = members_.try_emplace(key);
    if (made) found->second = std::make_unique<Entry>(*this, key);
    asked(*found->second);
    return *found->second;
  }

  std::size_t memberCount() const override { return members_.size(); }

 private:
  class Entry final : public Member {
   public:
    Entry(const Family& family, const Key& key)
        : Member(family.name() + "(" + detail::describeKey(key) + ")", bind(family.body_, key),
                 family.lifetime()),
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
    const Key& key() const { return key_; }

   private:
    static typename Member::Body bind(Body body, Key key) {
      return [body = std::move(body), key = std::move(key)](Ref& ref) { return body(ref, key); };
    }
    Key key_;
  };

  void eraseMember(const ProviderBase& member) const override {
    members_.erase(static_cast<const Entry&>(member).key());
  }

  Body body_;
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
