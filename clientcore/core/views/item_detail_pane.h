#pragma once

// The detail pane of the actions screen and the calendar in wide windows: the record the screen's own
// selection holds (the actions screen's selectedActionProvider, the calendar's selectedCalendarItemProvider)
// edited in place, an event in the calendar's event form and anything else in the actions feature's item
// form (both from actionItemViewsProvider, action_item_views.h). A save reloads the calendar and both action
// lists; a delete takes what the service deleted out of all three at once; both clear the selection, so the
// pane shows its placeholder again. "View series" selects the series' master. Another record gets a fresh
// form; the same record keeps the one it has.
//
//   showItemDetail(*split_, detailKey_, modal, container_, actions::selectedActionProvider,
//                  [this] { clearSelection(); });

#include <functional>
#include <optional>
#include <string>

#include "clientcore/core/models/actions/action_response.h"
#include "clientcore/core/widgets/modal_context.h"
#include "engine/state/provider_container.h"
#include "engine/state/state_provider.h"

namespace velmora::adaptive {
class MasterDetailLayout;
}

namespace velmora::widgets {

// `shownKey` holds the key of the form on show ("event-detail-<id>", "action-detail-<id>"; also the pane's
// automation id). `selection` is the screen's own: what it holds is shown, and a save, a delete or "View
// series" writes it. `onClose` runs for the form's own close (the event form's button, Escape) and the
// layout's close button; exactly one of the two is shown. Without the form of the record's kind, or for a
// record that form cannot read, the pane shows its placeholder.
void showItemDetail(adaptive::MasterDetailLayout& layout, std::string& shownKey, const ModalContext& modal,
                    engine::ProviderContainer& container,
                    const engine::StateProvider<std::optional<ActionResponse>>& selection,
                    std::function<void()> onClose);

}  // namespace velmora::widgets
