#pragma once

// The one way a conversation is deleted from a screen: the destructive confirmation, then the feed notifier's
// delete; a failure is shown on `host` with the delete's prefix. True once the conversation is gone.

#include <gtkmm/widget.h>

#include <memory>
#include <string>

#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/task.h"
#include "engine/router/router.h"
#include "engine/state/provider_container.h"

namespace velmora::conversations {

engine::Task<bool> confirmAndDeleteConversation(Gtk::Widget& host,
                                                std::shared_ptr<const AppLocalizations> texts,
                                                engine::Router& router, engine::ProviderContainer& container,
                                                std::string id);

}  // namespace velmora::conversations
