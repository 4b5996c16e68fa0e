#pragma once

// ToolActivitySourceLink: one web page a search of the AI used, under its transcript row: the page's title
// (or its host), the host and the page's date, and the open-outside glyph. Assistive technology sees a link.
// A press opens the page through webSearchSourceLauncherProvider; when it cannot be opened and the link is
// still there, the user sees "Couldn’t open this page. Try again." as an error notification.
//
// The default launcher is the desktop's URL launcher, for https pages only (this desktop has no in-app
// browser; a page of another scheme is refused with a log line and the notification).

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <string>

#include "clientcore/core/models/calls/transcript_tool_activity.h"
#include "clientcore/core/widgets/tap_target.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/task.h"
#include "engine/state/provider.h"
#include "engine/state/ref.h"

namespace velmora::widgets {

// Opens a web source; true when it was opened.
using WebSearchSourceLauncher = std::function<engine::Task<bool>(std::string url)>;

// The default of webSearchSourceLauncherProvider: openHttpsLink with the container's urlLauncherProvider.
WebSearchSourceLauncher defaultWebSearchSourceLauncher(engine::Ref& ref);

inline const engine::Provider<WebSearchSourceLauncher> webSearchSourceLauncherProvider{
    "webSearchSourceLauncherProvider", defaultWebSearchSourceLauncher};

class ToolActivitySourceLink : public Gtk::Box {
 public:
  ToolActivitySourceLink(engine::Ref ref, std::shared_ptr<const AppLocalizations> texts,
                         ToolActivitySource source);

  const ToolActivitySource& source() const { return source_; }
  Gtk::Label& titleView() { return *title_; }
  Gtk::Label& hostView() { return *host_; }

  TapTarget& target() { return target_; }

 private:
  engine::Task<void> open();

  engine::Ref ref_;
  std::shared_ptr<const AppLocalizations> texts_;
  ToolActivitySource source_;
  Gtk::Label* title_ = nullptr;
  Gtk::Label* host_ = nullptr;
  TapTarget target_;
  engine::AliveToken alive_;
};

}  // namespace velmora::widgets
