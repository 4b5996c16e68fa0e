/*
 * Builds a row of link buttons and opens the matching document when one is pressed. A press spawns
 * open(), which reads the launcher and the locale at that moment, builds the address and awaits
 * the launcher. The default launcher passes through openHttpsLink, which answers false for the
 * failures it expects; other exceptions travel up to open(), where settle turns them into a failed
 * outcome. Both ways end in the same notification.
 */
#include "clientcore/core/views/legal_links_footer.h"

#include <glib.h>

#include "clientcore/core/i18n/locale_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/notification_host.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora::widgets {
namespace {

constexpr const char* kLogName = "LegalLinks";

struct Labels {
  std::string full;
  std::string brief;
};

// The biometric policy has no link in this footer and gives empty labels; the constructor does not
// ask for it.
Labels labelsOf(LegalDocument document, const AppLocalizations& texts) {
  switch (document) {
    case LegalDocument::privacy:
      return {texts.consentLabelPrivacyPolicy(), texts.legalLinkPrivacyShort()};
    case LegalDocument::terms:
      return {texts.consentLabelTermsOfService(), texts.legalLinkTermsShort()};
    case LegalDocument::eula:
      return {texts.consentLabelEula(), texts.legalLinkLicenseShort()};
    case LegalDocument::biometricPolicy:
      break;
  }
  return {};
}

// The parsed scheme is null for text without one, which counts as not https. Case is ignored, so
// "HTTPS" passes and "http" does not.
bool isHttps(const std::string& url) {
  g_autofree char* scheme = g_uri_parse_scheme(url.c_str());
  return scheme && g_ascii_strcasecmp(scheme, "https") == 0;
}

}  // namespace

// Both parameters are taken by value so that the coroutine's frame owns them while it is
// suspended. Only UrlLauncherError becomes false here; another exception reaches the awaiting
// caller.
engine::Task<bool> openHttpsLink(std::shared_ptr<engine::platform::UrlLauncher> launcher, std::string url) {
  if (!isHttps(url)) {
    devWarn("A link that is not https was not opened", kLogName);
    co_return false;
  }
  if (!launcher) {
    devWarn("No URL launcher: the link cannot be opened", kLogName);
    co_return false;
  }
  try {
    co_await launcher->launch(std::move(url));
    co_return true;
  } catch (const engine::platform::UrlLauncherError& error) {
    devWarn("The desktop could not open the link", kLogName, nullptr, std::string(error.what()));
  }
  co_return false;
}

LegalLinkLauncher defaultLegalLinkLauncher(engine::Ref& ref) {
  std::shared_ptr<engine::platform::UrlLauncher> launcher = ref.watch(urlLauncherProvider);
  return [launcher](std::string url) { return openHttpsLink(launcher, std::move(url)); };
}

LegalLinksFooter::LegalLinksFooter(engine::Ref ref, std::shared_ptr<const AppLocalizations> texts,
                                   LegalLinksOptions options)
    : WrapBox(8, 8, WrapBox::Alignment::center), ref_(ref), texts_(std::move(texts)) {
  std::vector<LegalDocument> documents{LegalDocument::privacy, LegalDocument::terms};
  if (options.includeLicence) documents.push_back(LegalDocument::eula);
  for (LegalDocument document : documents) {
    // Reads the member because the texts parameter was moved from in the initialiser list.
    const Labels labels = labelsOf(document, *texts_);
    auto* link = Gtk::make_managed<Gtk::Button>(options.shortLabels ? labels.brief : labels.full);
    theme::setCssClass(*link, theme::css::kLegalLink);
    theme::applyTextRole(*link, theme::TextRole::bodySmall);
    setAccessibleName(*link, labels.full);
    markLink(*link);
    // The task is tied to alive_, so it does not go on to touch a footer that has been destroyed.
    link->signal_clicked().connect([this, document] { engine::spawn(open(document), alive_, "legal link"); });
    append(*link);
    links_.push_back({document, link});
  }
  set_halign(Gtk::ALIGN_FILL);
  show_all();
}

engine::Task<void> LegalLinksFooter::open(LegalDocument document) {
  // A coroutine lambda's captures live in the lambda object, not in its own frame, so it is kept
  // as a named local until the awaited task ends. Reading the providers inside it also lets a
  // throw from them end up in the outcome below. An empty launcher gives false without being
  // called.
  const auto launch = [this, document]() -> engine::Task<bool> {
    const LegalLinkLauncher launcher = ref_.read(legalLinkLauncherProvider);
    std::string address = LegalUrls::document(document, ref_.read(i18n::effectiveLocaleProvider));
    co_return launcher&& co_await launcher(std::move(address));
  };
  const engine::JobOutcome<bool> opened = co_await engine::settle(launch());
  if (opened.failed()) {
    devWarn("A legal link could not be opened", kLogName, nullptr, engine::describeException(opened.error()));
  }
  // The footer is still there: a footer that went took this task with it.
  if (opened.failed() || !opened.value()) showLinkFailureNotification(*this, *texts_);
}

}  // namespace velmora::widgets
