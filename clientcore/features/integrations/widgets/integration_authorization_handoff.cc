/*
 * Carries a browser sign-in from the widget that started it to its completion. integrationHandoff
 * collects the services, and authorizeIntegration wraps them as steps: open the link, check that
 * the widget is still shown, ask for the code, complete. runIntegrationAuthorization is given
 * these steps and its result is returned. The steps hold their own copies of the shared services,
 * but the navigator is held by reference and must outlive the flow.
 */
#include "clientcore/features/integrations/widgets/integration_authorization_handoff.h"

#include <gtkmm/window.h>

#include "clientcore/core/views/legal_links_footer.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/features/integrations/api/integrations_requests.h"
#include "clientcore/features/integrations/state/integration_authorization.h"
#include "clientcore/features/integrations/widgets/authorization_return_dialog.h"

namespace velmora::integrations {
namespace {

// Whether the widget still stands in a window: a screen that was closed meanwhile shows nothing more.
class WidgetWatch {
 public:
  // A weak reference does not keep the widget alive; it reads as null once the widget is disposed
  // of.
  explicit WidgetWatch(Gtk::Widget& widget) { g_weak_ref_init(&ref_, widget.gobj()); }
  ~WidgetWatch() { g_weak_ref_clear(&ref_); }
  // GObject remembers the address of ref_, so the watch must stay where it was built.
  WidgetWatch(const WidgetWatch&) = delete;
  WidgetWatch& operator=(const WidgetWatch&) = delete;

  bool shown() {
    // This takes a strong reference, so the widget cannot go away during the check; it must be
    // released on the path below.
    gpointer object = g_weak_ref_get(&ref_);
    if (!object) return false;
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(object));
    // For a widget outside any window GTK returns its topmost ancestor, or the widget itself, so a
    // non-null result alone does not prove that there is a window.
    const bool inWindow = toplevel && gtk_widget_is_toplevel(toplevel);
    g_object_unref(object);
    return inWindow;
  }

 private:
  GWeakRef ref_;
};

}  // namespace

IntegrationHandoff integrationHandoff(engine::ProviderContainer& container, widgets::ModalContext modal) {
  const IntegrationHandoffServices services = integrationHandoffServices(container);
  // `complete` is not set here, which selects the default completion in authorizeIntegration
  // unless the caller fills it in.
  return IntegrationHandoff{.modal = std::move(modal),
                            .api = services.api,
                            .returns = services.returns,
                            .launcher = services.launcher};
}

engine::Task<bool> authorizeIntegration(IntegrationHandoff handoff, std::string authorizationUrl,
                                        std::string state) {
  const std::shared_ptr<const AppLocalizations> texts = handoff.modal.texts;
  // Shared because the watch cannot be copied, while a lambda stored in a std::function must be.
  auto watch = std::make_shared<WidgetWatch>(handoff.modal.from);
  engine::RootNavigator& navigator = handoff.modal.navigator;
  const widgets::ModalContext modal = handoff.modal;
  const std::shared_ptr<ApiClient> api = handoff.api;
  const std::shared_ptr<engine::platform::UrlLauncher> launcher = handoff.launcher;
  std::function<engine::Task<void>(std::string, std::string)> complete = std::move(handoff.complete);
  // A caller's own completion takes precedence; otherwise the state and code go to
  // completeIntegrationOAuth.
  if (!complete) {
    complete = [api](std::string returnedState, std::string code) {
      return completeIntegrationOAuth(api, std::move(returnedState), std::move(code));
    };
  }
  IntegrationAuthorizationSteps steps{
      .returns = handoff.returns,
      .openInBrowser =
          [launcher](std::string url) { return widgets::openHttpsLink(launcher, std::move(url)); },
      .stillShown = [watch] { return watch->shown(); },
      .askForCode =
          [modal, texts, &navigator](std::shared_ptr<IntegrationReturnNotifier> pending) {
            widgets::AppDialogOptions options;
            options.accessibleTitle = texts->mcpServerOAuthPendingTitle();
            // The dialog's result is the string that finish passes to the handle, or nothing after
            // "Not now".
            return widgets::showAppDialog<std::string>(
                modal,
                [texts, pending, &navigator](engine::DialogHandle handle) -> Gtk::Widget* {
                  return Gtk::make_managed<AuthorizationReturnDialog>(texts, pending, navigator, handle);
                },
                std::move(options));
          },
      .complete = std::move(complete)};
  // The flow is awaited here instead of being returned, so this coroutine's frame, with `texts` in
  // it, lives until the flow ends.
  engine::Task<bool> flow =
      runIntegrationAuthorization(*texts, std::move(steps), std::move(authorizationUrl), std::move(state));
  co_return co_await std::move(flow);
}

}  // namespace velmora::integrations
