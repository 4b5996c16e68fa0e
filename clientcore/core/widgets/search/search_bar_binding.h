#pragma once

// SearchBarBinding: what the search bar needs of the search state it drives (the conversation search or the
// unified action and event search, each a notifier of its feature): the query, how many filters are on and
// whether the search is open, followed as they change, and the three operations setFullTextQuery,
// clearSearch and setExpanded. `bindSearchBar` makes one from a notifier provider and a projection of its
// state, so the kit never includes a feature:
//
//   widgets::SearchBarWidget bar(texts, widgets::SearchType::conversations,
//       widgets::bindSearchBar(ref, conversationsSearchProvider, [](const ConversationsSearchState& s) {
//         return widgets::SearchBarState{s.fullTextQuery, s.activeFilters.size(), s.isExpanded};
//       }),
//       [this] { closeSearch(); });
//
// A plain value; the container behind it outlives the bar (it is the app's).

#include <cstddef>
#include <functional>
#include <string>

#include "engine/async/subscription.h"
#include "engine/state/notifier_provider.h"
#include "engine/state/ref.h"

namespace velmora::widgets {

struct SearchBarState {
  std::string query;
  std::size_t activeFilterCount = 0;
  bool expanded = false;
  friend bool operator==(const SearchBarState&, const SearchBarState&) = default;
};

struct SearchBarBinding {
  std::function<SearchBarState()> read;
  // Calls back with every later change of the state.
  std::function<engine::Subscription(std::function<void(const SearchBarState&)>)> listen;
  std::function<void(const std::string&)> setFullTextQuery;
  std::function<void()> clearSearch;
  std::function<void(bool)> setExpanded;
};

template <typename N, typename Project>
SearchBarBinding bindSearchBar(engine::Ref ref, const engine::NotifierProvider<N>& provider,
                               Project project) {
  const engine::NotifierProvider<N>* source = &provider;
  return SearchBarBinding{
      .read = [ref, source, project]() mutable { return project(ref.read(*source)); },
      .listen =
          [ref, source, project](std::function<void(const SearchBarState&)> changed) mutable {
            return ref.listen(*source, [project, changed = std::move(changed)](
                                           const auto&, const auto& next) { changed(project(next)); });
          },
      .setFullTextQuery =
          [ref, source](const std::string& text) mutable {
            ref.read(source->notifier()).setFullTextQuery(text);
          },
      .clearSearch = [ref, source]() mutable { ref.read(source->notifier()).clearSearch(); },
      .setExpanded = [ref,
                      source](bool expanded) mutable { ref.read(source->notifier()).setExpanded(expanded); },
  };
}

}  // namespace velmora::widgets
