/*
 * Builds the objects behind the action providers and loads their lists of names. The service is
 * made on the watched API client and both notifiers on the watched service, so a new client
 * carries through to all three. Each loader takes the client before it first suspends and keeps it
 * in a local, which holds the client alive until the answer is in.
 */
#include "clientcore/core/providers/actions_providers.h"

#include <algorithm>
#include <set>
#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/errors/contract_errors.h"
#include "engine/async/when_all.h"

namespace velmora::detail {

std::shared_ptr<ActionsService> makeActionsService(engine::Ref& ref) {
  return std::make_shared<ActionsService>(ref.watch(apiClientProvider));
}

std::unique_ptr<CategorizedActionsNotifier> makeCategorizedActions(engine::Ref& ref) {
  return std::make_unique<CategorizedActionsNotifier>(ref, ref.watch(actionsServiceProvider));
}

std::unique_ptr<ActionsFeedNotifier> makeActionsFeed(engine::Ref& ref) {
  return std::make_unique<ActionsFeedNotifier>(ref, ref.watch(actionsServiceProvider));
}

engine::Task<std::vector<std::string>> loadCategories(engine::Ref& ref) {
  std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
  engine::Task<nlohmann::json> request = api->getCategories();
  const nlohmann::json names = co_await std::move(request);
  std::vector<std::string> categories;
  for (const nlohmann::json& name : names) {
    // One element of another type fails the whole load: ["Work", 7] throws, and the "Work" already
    // read is not returned. An empty array gives an empty list.
    if (!name.is_string()) throw JsonTypeError("a JSON array of texts");
    categories.push_back(name.get<std::string>());
  }
  co_return categories;
}

engine::Task<std::vector<std::string>> loadActors(engine::Ref& ref, const std::string& kind) {
  std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
  engine::Task<std::vector<std::string>> request = api->getActors(kind);
  co_return co_await std::move(request);
}

engine::Task<std::vector<std::string>> loadActionsEventsActors(engine::Ref& ref) {
  std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
  engine::Task<std::vector<std::string>> actions = api->getActors("actions");
  engine::Task<std::vector<std::string>> events = api->getActors("events");
  auto both = engine::whenAll(std::move(actions), std::move(events));
  auto [fromActions, fromEvents] = co_await std::move(both);
  std::vector<std::string> merged;
  std::set<std::string> seen;
  for (const std::vector<std::string>* list : {&fromActions, &fromEvents}) {
    for (const std::string& name : *list) {
      // The insert reports true only for a name not met before. Actions [Bob, Ann] and events
      // [Ann, Cy] merge to Bob, Ann, Cy and are then sorted to Ann, Bob, Cy. Names are compared
      // byte by byte, so "ann" and "Ann" both stay.
      if (seen.insert(name).second) merged.push_back(name);
    }
  }
  std::sort(merged.begin(), merged.end());
  co_return merged;
}

}  // namespace velmora::detail

namespace velmora {

void registerActionsResets(UserScopedResets& resets) {
  resets.add(UserScopeSlot::numbersAndFeeds,
             {actionsServiceProvider, categorizedActionsProvider, actionsFeedProvider, actionsFilterProvider,
              categoriesProvider, actorsProvider, actionsEventsActorsProvider});
}

}  // namespace velmora
