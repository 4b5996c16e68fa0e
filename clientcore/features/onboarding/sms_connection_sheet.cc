/*
 * Shows how to connect an outside client to the SMS service: the sender numbers, instructions for
 * each client, the address to copy and the state of existing connections. The fixed part is built
 * once. Two boxes inside it are emptied and filled again whenever the readiness or the OAuth
 * grants change, so the check button only has to invalidate the grants and the watch does the
 * rest. Ways out to the developer settings close the sheet before they push their route. The
 * address is derived once from the API base address.
 */
#include "clientcore/features/onboarding/sms_connection_sheet.h"

#include <gtkmm/button.h>
#include <gtkmm/expander.h>
#include <gtkmm/label.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/providers/developer_access_providers.h"
#include "clientcore/core/providers/workflow_readiness_provider.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_capsule_tabs.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/busy_button.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/column_start_button.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/phone_number_text.h"
#include "clientcore/core/widgets/text_label.h"
#include "engine/state/ref.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::onboarding {
namespace {

Gtk::Label* wrapped(const std::string& text, std::string_view style) {
  return widgets::makeTextLabel(text, {.colour = style});
}

// The content of the bottom sheet. The container and the router are kept by reference and must
// outlive it.
class SmsConnectionSheet : public Gtk::Box {
 public:
  SmsConnectionSheet(std::shared_ptr<const AppLocalizations> texts, engine::ProviderContainer& container,
                     engine::Router& router, engine::DialogHandle handle)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
        texts_(std::move(texts)),
        container_(container),
        router_(router),
        handle_(handle),
        ref_(container),
        url_(smsConnectionUrl(container.read(apiClientSettingsProvider)->baseUrl)) {
    widgets::setAutomationId(*this, "sms.connect.sheet");
    set_margin_start(24);
    set_margin_end(24);
    set_margin_bottom(24);
    // Runs before the watches are set, so the boxes they fill are already in place and the check
    // button exists when a state is drawn.
    build();
    GtkWidget* self = GTK_WIDGET(gobj());
    // Each watch redraws only its own box, so a change of the grants leaves the sender list alone
    // and the other way round.
    engine::watchWidget(ref_, workflowReadinessProvider, self,
                        [this](const engine::AsyncValue<WorkflowReadiness>&) { renderSenders(); });
    engine::watchWidget(ref_, oauthGrantsProvider, self,
                        [this](const engine::AsyncValue<std::vector<OAuthGrant>>&) { renderState(); });
    show_all();
  }

 private:
  // Closes the sheet, then opens the route on the router taken before.
  void leaveFor(const std::string& route) {
    // The router is taken into a local first because closing may destroy this sheet; after the
    // close no member may be touched.
    engine::Router& router = router_;
    handle_.close();
    router.push(route);
  }

  void build() {
    const AppLocalizations& t = *texts_;
    pack_start(*wrapped(t.workflowSmsConnectionBody(), theme::css::kTextSecondary), Gtk::PACK_SHRINK);
    pack_start(senders_, Gtk::PACK_SHRINK);

    auto* clients = Gtk::make_managed<widgets::AppCapsuleTabs>(
        std::vector<widgets::AppCapsuleTab>{{t.workflowSmsClientClaude(), "sms.connect.client.claude"},
                                            {t.workflowSmsClientChatGpt(), "sms.connect.client.chatgpt"},
                                            {t.workflowSmsClientOther(), "sms.connect.client.other"}},
        client_, [this](int index) {
          // The index is stored first because instructions() reads it. The tabs and the label are
          // assigned only further down, so this callback counts on not being called before the
          // user picks a tab.
          client_ = index;
          instructions_->set_text(instructions());
          clients_->setSelectedIndex(index);
        });
    clients_ = clients;
    pack_start(*clients, Gtk::PACK_SHRINK);
    instructions_ = wrapped(instructions(), theme::css::kTextPrimary);
    widgets::setAutomationId(*instructions_, "sms.connect.instructions");
    pack_start(*instructions_, Gtk::PACK_SHRINK);

    auto* urlBox = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    urlBox->pack_start(*wrapped(t.workflowSmsConnectionUrl(), theme::css::kTextSecondary), Gtk::PACK_SHRINK);
    // The monospace class goes through the parameter that otherwise carries a colour class, so
    // this label gets no text colour from here.
    auto* url = wrapped(url_, theme::css::kMonospace);
    // Lets the user select and copy the address by hand, which also works when there is no
    // clipboard service.
    url->set_selectable(true);
    widgets::setAutomationId(*url, "sms.connect.url");
    urlBox->pack_start(*url, Gtk::PACK_SHRINK);
    auto* copy = Gtk::make_managed<Gtk::Button>(t.workflowCopyUrl());
    copy->get_style_context()->add_class(std::string(theme::css::kOutlinedButton));
    copy->set_halign(Gtk::ALIGN_START);
    widgets::setAutomationId(*copy, "sms.connect.copy");
    copy->signal_clicked().connect([this] {
      // The notice is tied to the copy: without a clipboard nothing is copied and nothing is
      // claimed.
      if (const auto clipboard = container_.read(clipboardProvider)) {
        clipboard->setText(url_);
        widgets::AppNotificationOverlay::show(*this, texts_->workflowUrlCopied());
      }
    });
    urlBox->pack_start(*copy, Gtk::PACK_SHRINK);
    pack_start(*Gtk::make_managed<widgets::AppCard>(*urlBox), Gtk::PACK_SHRINK);

    pack_start(state_, Gtk::PACK_SHRINK);
    check_ = Gtk::make_managed<widgets::BusyButton>(
        t.workflowCheckConnection(), theme::css::kOutlinedButton,
        widgets::BusyButtonOptions{.spinnerSize = 16,
                                   .leadingIcon = widgets::makeGlyph(widgets::Glyph::arrowClockwise, 16)});
    check_->set_halign(Gtk::ALIGN_START);
    widgets::setAutomationId(*check_, "sms.connect.check");
    // Sets no busy state itself; renderState does that when the grants report that they are
    // loading.
    check_->signal_clicked().connect([this] { container_.invalidate(oauthGrantsProvider); });
    pack_start(*check_, Gtk::PACK_SHRINK);
    auto* manage = Gtk::make_managed<Gtk::Button>(t.workflowSmsManageApps());
    manage->get_style_context()->add_class(std::string(theme::css::kTextButton));
    widgets::setAutomationId(*manage, "sms.connect.manage");
    manage->signal_clicked().connect([this] { leaveFor("/settings/developer"); });
    pack_start(*Gtk::make_managed<widgets::ColumnStartButton>(*manage), Gtk::PACK_SHRINK);

    auto* key = Gtk::make_managed<Gtk::Expander>(t.workflowSmsKey());
    widgets::setAutomationId(*key, "sms.connect.key");
    auto* keyBox = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    keyBox->set_margin_top(8);
    keyBox->pack_start(*wrapped(t.workflowSmsKeyBody(), theme::css::kTextSecondary), Gtk::PACK_SHRINK);
    auto* create = Gtk::make_managed<Gtk::Button>(t.developerGenerateButton());
    create->get_style_context()->add_class(std::string(theme::css::kFilledButton));
    create->set_halign(Gtk::ALIGN_START);
    widgets::setAutomationId(*create, "sms.connect.create-key");
    create->signal_clicked().connect([this] { leaveFor("/settings/developer/new-key?sms=1"); });
    keyBox->pack_start(*create, Gtk::PACK_SHRINK);
    key->add(*keyBox);
    pack_start(*key, Gtk::PACK_SHRINK);
  }

  // The numbers the app sends from.
  void renderSenders() {
    const AppLocalizations& t = *texts_;
    // Emptied first, since this runs again on each change and would otherwise add a second list
    // below the first.
    widgets::clear(senders_);
    const engine::AsyncValue<WorkflowReadiness> readiness = ref_.read(workflowReadinessProvider);
    // Points into the value held by name on the line above, so that value must stay in scope while
    // the pointer is used.
    const WorkflowReadiness* snapshot = readiness.valueOrNull();
    // A snapshot that is loading or failed gives an empty list, the same as an account without
    // numbers: the heading and the card are both left out.
    const std::vector<WorkflowNumber> numbers = snapshot ? snapshot->dids() : std::vector<WorkflowNumber>{};
    if (!numbers.empty()) {
      senders_.pack_start(*wrapped(t.workflowSmsSender(), theme::css::kTextPrimary), Gtk::PACK_SHRINK);
      std::vector<Gtk::Widget*> rows;
      for (const WorkflowNumber& number : numbers) {
        auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
        row->set_margin_start(16);
        row->set_margin_end(16);
        row->set_margin_top(10);
        row->set_margin_bottom(10);
        auto* shown = Gtk::make_managed<widgets::PhoneNumberText>(number.phone);
        shown->set_xalign(0);
        row->pack_start(*shown, Gtk::PACK_SHRINK);
        if (!number.label.empty())
          row->pack_start(*wrapped(number.label, theme::css::kTextSecondary), Gtk::PACK_SHRINK);
        // The phone number makes the id distinct for each sender, as long as a number is listed
        // once.
        widgets::setAutomationId(*row, "sms.connect.sender." + number.phone);
        rows.push_back(row);
      }
      senders_.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows), Gtk::PACK_SHRINK);
    }
    // The rows are made after the constructor's own show_all in later redraws, and new GTK 3
    // widgets start hidden.
    senders_.show_all();
  }

  // Whether an SMS-only connection exists.
  void renderState() {
    const AppLocalizations& t = *texts_;
    widgets::clear(state_);
    const engine::AsyncValue<std::vector<OAuthGrant>> grants = ref_.read(oauthGrantsProvider);
    // Loading means neither a value nor an error so far. While a value is present the list stays,
    // even with an error beside it; the error text appears only when there is no value to show.
    const bool loading = !grants.hasValue() && !grants.hasError();
    if (loading) {
      state_.pack_start(*wrapped(t.workflowChecking(), theme::css::kTextSecondary), Gtk::PACK_SHRINK);
    } else if (!grants.hasValue()) {
      state_.pack_start(*wrapped(t.integrationsScreenConnectionStatusError(), theme::css::kDangerText),
                        Gtk::PACK_SHRINK);
    } else {
      // The pointers refer to the elements of the grants value above, which is held by name until
      // the rows are built; this spares copying the grants.
      std::vector<const OAuthGrant*> smsOnly;
      // Broader grants do not count as an SMS connection, but they are mentioned. With two
      // SMS-only grants and one broader one, the heading says connected, two rows follow and the
      // note comes last. With the broader one alone, the heading says there is no SMS connection
      // and only the note follows.
      bool broader = false;
      for (const OAuthGrant& grant : grants.value()) {
        if (grant.smsOnly)
          smsOnly.push_back(&grant);
        else
          broader = true;
      }
      auto* heading = wrapped(smsOnly.empty() ? t.workflowNoSmsConnection() : t.workflowSmsConnected(),
                              theme::css::kTextPrimary);
      widgets::setAutomationId(*heading, "sms.connect.state");
      state_.pack_start(*heading, Gtk::PACK_SHRINK);
      if (!smsOnly.empty()) {
        std::vector<Gtk::Widget*> rows;
        for (const OAuthGrant* grant : smsOnly) {
          rows.push_back(Gtk::make_managed<widgets::AppListTile>(
              t,
              widgets::AppListTileOptions{.icon = widgets::Glyph::checkCircle,
                                          .iconColor = widgets::ThemeColor::role(&theme::AppColors::success),
                                          .title = grant->displayName()}));
        }
        state_.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows), Gtk::PACK_SHRINK);
      }
      if (broader)
        state_.pack_start(*wrapped(t.workflowSmsBroaderConnection(), theme::css::kTextSecondary),
                          Gtk::PACK_SHRINK);
    }
    state_.show_all();
    // The button is locked while loading, so one check cannot be started on top of another. The
    // null test matters only if a state were drawn before build has made the button.
    if (check_) {
      check_->setBusy(loading);
      check_->set_sensitive(!loading);
    }
  }

  std::string instructions() const {
    const AppLocalizations& t = *texts_;
    // The cases follow the order of the tabs in build: 0 and 1 have texts of their own, and 2, the
    // last tab, falls to the default. A reordered or added tab needs a change here too.
    switch (client_) {
      case 0:
        return t.workflowSmsClaudeInstructions();
      case 1:
        return t.workflowSmsChatGPTInstructions();
      default:
        return t.workflowSmsInstructions();
    }
  }

  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  engine::Router& router_;
  engine::DialogHandle handle_;
  engine::Ref ref_;
  std::string url_;
  int client_ = 0;
  // Both boxes are plain members, not managed widgets: they live exactly as long as the sheet, and
  // redrawing replaces their children but never the boxes.
  Gtk::Box senders_{Gtk::ORIENTATION_VERTICAL, 8};
  Gtk::Box state_{Gtk::ORIENTATION_VERTICAL, 8};
  // These three point at managed widgets owned by the widget tree and are null until build has
  // run.
  widgets::BusyButton* check_ = nullptr;
  widgets::AppCapsuleTabs* clients_ = nullptr;
  Gtk::Label* instructions_ = nullptr;
};

}  // namespace

// Strips every slash at the end, so a base with none, one or several gives the same address:
// "base//" becomes "base" and then "base/mcp/sms". An empty base, or one made of slashes alone,
// leaves just the path.
std::string smsConnectionUrl(std::string_view apiBaseUrl) {
  std::string base(apiBaseUrl);
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/mcp/sms";
}

// Ends when the sheet is closed. The sheet's answer is dropped, so the caller learns nothing about
// whether a connection was made.
engine::Task<void> showSmsConnectionSheet(engine::ProviderContainer& container, engine::Router& router,
                                          Gtk::Widget& from) {
  const std::shared_ptr<const AppLocalizations> texts = container.read(i18n::screenLocalizationsProvider);
  const widgets::ModalContext modal{router.rootNavigator(), texts, from};
  // The texts are shared with the sheet, while the container and the router are only referred to
  // and must stay valid as long as it is open.
  widgets::ModalContent content = [texts, &container, &router](engine::DialogHandle handle) -> Gtk::Widget* {
    return Gtk::make_managed<SmsConnectionSheet>(texts, container, router, handle);
  };
  engine::Task<std::optional<bool>> sheet = widgets::showAppBottomSheet<bool>(
      modal, std::move(content),
      widgets::BottomSheetOptions{.maxHeightFactor = 0.9, .title = texts->workflowSmsConnect()});
  (void)co_await std::move(sheet);
}

}  // namespace velmora::onboarding
