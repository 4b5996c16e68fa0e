#pragma once

// LegalLinksFooter: a centred, wrapping row of links to the legal documents on the service's web site, in
// the user's language: the privacy policy and the terms of service, and the end-user licence agreement where
// asked. Each link shows its full title ("Privacy Policy") or, in tight places, its short one ("Privacy"),
// and always announces the full title to assistive technology, as a link.
//
// A press opens the document through the function in legalLinkLauncherProvider, which by default hands the
// address to the desktop's URL launcher (only https addresses; anything else is refused with a log line).
// When it cannot be opened (the launcher says no, or fails) and the footer is still there, the user sees the
// link-failure notification; nothing is raised. The footer owns the presses it started.
//
//   auto* links = Gtk::make_managed<LegalLinksFooter>(engine::Ref(container), texts, LegalLinksOptions{});
//   container override in tests: engine::override(legalLinkLauncherProvider, [](engine::Ref&) { return fake;
//   })

#include <gtkmm/button.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/constants/legal_urls.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/widgets/wrap_box.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/task.h"
#include "engine/platform/url_launcher.h"
#include "engine/state/provider.h"
#include "engine/state/ref.h"

namespace velmora::widgets {

// Opens `url`; true when it was opened.
using LegalLinkLauncher = std::function<engine::Task<bool>(std::string url)>;

// Opens an https address through the desktop's URL launcher (urlLauncherProvider); false, with a log line,
// for any other address, without a launcher, or when the launcher fails.
engine::Task<bool> openHttpsLink(std::shared_ptr<engine::platform::UrlLauncher> launcher, std::string url);

// The default of legalLinkLauncherProvider: openHttpsLink with the container's urlLauncherProvider.
LegalLinkLauncher defaultLegalLinkLauncher(engine::Ref& ref);

inline const engine::Provider<LegalLinkLauncher> legalLinkLauncherProvider{"legalLinkLauncherProvider",
                                                                           defaultLegalLinkLauncher};

struct LegalLinksOptions {
  bool includeLicence = false;
  bool shortLabels = false;
};

class LegalLinksFooter : public WrapBox {
 public:
  LegalLinksFooter(engine::Ref ref, std::shared_ptr<const AppLocalizations> texts, LegalLinksOptions options);

  struct Link {
    LegalDocument document;
    Gtk::Button* button;
  };
  const std::vector<Link>& links() const { return links_; }

 private:
  engine::Task<void> open(LegalDocument document);

  engine::Ref ref_;
  std::shared_ptr<const AppLocalizations> texts_;
  std::vector<Link> links_;
  engine::AliveToken alive_;
};

}  // namespace velmora::widgets
