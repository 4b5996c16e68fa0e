/*
 * Ties four route keys to builders for the receptionist pages. Registration only stores closures;
 * a page is constructed when its builder is called with a router and a route state, and each call
 * makes a new widget.
 */
#include "clientcore/features/receptionist/receptionist_screens.h"

#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/navigation/screens.h"
#include "clientcore/features/receptionist/inbound_agent_detail_screen.h"
#include "clientcore/features/receptionist/inbound_agent_templates_screen.h"
#include "clientcore/features/receptionist/inbound_agents_list_screen.h"
#include "clientcore/features/receptionist/recording_opt_outs_screen.h"

namespace velmora::receptionist {

namespace {

template <typename Screen>
ScreenBuilder receptionistScreen(engine::ProviderContainer& container) {
  // The container is captured by reference, so it must outlive the stored builders; registration
  // takes it from the registry that holds them. make_managed leaves ownership to the GTK container
  // the page is added to, so a caller must not delete the returned pointer.
  return [&container](engine::Router& router, const engine::RouterState& state) -> Gtk::Widget* {
    return Gtk::make_managed<Screen>(container.read(i18n::screenLocalizationsProvider),
                                     RouteContext(router, state), container);
  };
}

}  // namespace

void registerReceptionistScreens(ScreenRegistry& registry) {
  engine::ProviderContainer& container = registry.container();
  registry.add(screens::inboundAgentDetail, receptionistScreen<InboundAgentDetailScreen>(container));
  registry.add(screens::inboundAgentTemplates, receptionistScreen<InboundAgentTemplatesScreen>(container));
  registry.add(screens::inboundAgentsList, receptionistScreen<InboundAgentsListScreen>(container));
  registry.add(screens::recordingOptOuts, receptionistScreen<RecordingOptOutsScreen>(container));
}

}  // namespace velmora::receptionist
