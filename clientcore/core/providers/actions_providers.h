#pragma once

// The shared providers of action items and events, each once per provider container and reset with the
// signed-in account (registerActionsResets, the numbersAndFeeds slot):
//
//   actionsServiceProvider        the ActionsService on the API client
//   categorizedActionsProvider    CategorizedActionsNotifier: the category views' lists (refreshes when made)
//   actionsFeedProvider           ActionsFeedNotifier: the flat feed (refreshes when made)
//   actionsFilterProvider         the ActionsFilter both lists follow; the empty filter at first
//   categoriesProvider            the user's category names (GET /me/categories), in the service's order
//   actorsProvider(kind)          the actor names of one kind ("actions", "events")
//   actionsEventsActorsProvider   the actors of actions and of events, fetched at once, each once, sorted
//
// The actions screen, the live dispatch, the calendar and the conversation detail read them here.

#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/api/actions_service.h"
#include "clientcore/core/auth/user_scoped_resets.h"
#include "clientcore/core/providers/actions_feed_notifier.h"
#include "clientcore/core/providers/actions_filter.h"
#include "clientcore/core/providers/categorized_actions_notifier.h"
#include "engine/state/future_provider.h"
#include "engine/state/notifier_provider.h"
#include "engine/state/provider.h"
#include "engine/state/provider_family.h"
#include "engine/state/state_provider.h"

namespace velmora {

namespace detail {
std::shared_ptr<ActionsService> makeActionsService(engine::Ref& ref);
std::unique_ptr<CategorizedActionsNotifier> makeCategorizedActions(engine::Ref& ref);
std::unique_ptr<ActionsFeedNotifier> makeActionsFeed(engine::Ref& ref);
engine::Task<std::vector<std::string>> loadCategories(engine::Ref& ref);
engine::Task<std::vector<std::string>> loadActors(engine::Ref& ref, const std::string& kind);
engine::Task<std::vector<std::string>> loadActionsEventsActors(engine::Ref& ref);
}  // namespace detail

inline const engine::Provider<std::shared_ptr<ActionsService>> actionsServiceProvider{
    "actionsServiceProvider", detail::makeActionsService};
inline const engine::NotifierProvider<CategorizedActionsNotifier> categorizedActionsProvider{
    "categorizedActionsProvider", detail::makeCategorizedActions};
inline const engine::NotifierProvider<ActionsFeedNotifier> actionsFeedProvider{"actionsFeedProvider",
                                                                               detail::makeActionsFeed};
inline const engine::StateProvider<ActionsFilter> actionsFilterProvider{"actionsFilterProvider",
                                                                        ActionsFilter{}};
inline const engine::FutureProvider<std::vector<std::string>> categoriesProvider{"categoriesProvider",
                                                                                 detail::loadCategories};
inline const engine::FutureProviderFamily<std::vector<std::string>, std::string> actorsProvider{
    "actorsProvider", detail::loadActors};
inline const engine::FutureProvider<std::vector<std::string>> actionsEventsActorsProvider{
    "actionsEventsActorsProvider", detail::loadActionsEventsActors};

void registerActionsResets(UserScopedResets& resets);

}  // namespace velmora
