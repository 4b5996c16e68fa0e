#pragma once

// The contact picker of the action item and event forms: "Personal" first when none of the known contacts
// of the action items and events (actionsEventsActorsProvider) is the personal one, then each of them as
// contactLabel reads it (a saved contact's name over its number), `current` checked; `title` heads the
// sheet. Completes with the contact's text as items store it, or nothing when the sheet was closed.
//
//   const std::optional<std::string> chosen = co_await showContactPicker(modal(), ref_, title, actor,
//                                                                        contactsCacheNameResolver(container));

#include <optional>
#include <string>

#include "clientcore/core/contacts/contact_lookup.h"
#include "clientcore/core/widgets/modal_context.h"
#include "engine/async/task.h"
#include "engine/state/ref.h"

namespace velmora::widgets {

engine::Task<std::optional<std::string>> showContactPicker(const ModalContext& context, engine::Ref ref,
                                                           std::string title, std::string current,
                                                           ContactNameResolver resolver);

}  // namespace velmora::widgets
