#pragma once

// ProfileScreen: the account screen on "/profile": a header with the user's avatar, name and e-mail (and the
// edit-profile and settings buttons), and below it the account's pages behind a drawn tab bar. A compact
// window has four tabs (dial-in numbers, plan, numbers, usage history); a wider one two pages (the overview
// of numbers and usage history side by side, and the plan), the page the navigation rail's profile rows
// chose (the sidebar's profile sub-index).
//
// The route's "tab" query picks the first compact tab (0 when absent, not a number or outside 0..3; in a
// wider window 1 is the plan and every other value the overview); "purchase_id" is taken only with tab 2,
// and then the wide overview shows the numbers with that rented number first. The plan page is the billing
// feature's screen and the numbers sections are the numbers feature's, each built from the screen registry.
//
// Showing a page reloads what it shows: the numbers pages the registered numbers (unless they are loading),
// the dial-in tab (and the overview) the AI numbers and the usage history, the plan the plan's page; the
// compact history tab reloads through its own list. F5 reloads the page shown. The avatar can be replaced
// or removed from the edit sheet; while that runs, the avatar shows a spinner, and a refusal is shown as the
// service's error while the old avatar stays. When a newly loaded profile names another time zone than the
// desktop's, the desktop's is sent (a failure is only logged).

#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>
#include <gtkmm/stack.h>

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/models/account/basic_profile.h"
#include "clientcore/core/navigation/route_context.h"
#include "clientcore/core/navigation/screen_registry.h"
#include "clientcore/core/widgets/app_capsule_tabs.h"
#include "clientcore/core/widgets/modal_context.h"
#include "engine/async/alive_token.h"
#include "engine/async/subscription.h"
#include "engine/router/router_state.h"
#include "engine/state/async_value.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::profile {

// The compact tab of the route's "tab" query: 0..3, else 0.
int profileTabFromQuery(const std::optional<std::string>& tab);
// What the profile's page says: its compact tab ("?tab", as above) and the number purchase ("?purchase_id"),
// kept only for the numbers tab (2).
struct ProfileRouteArgs {
  int tab = 0;
  std::optional<std::string> purchaseId;

  bool operator==(const ProfileRouteArgs&) const = default;
};
ProfileRouteArgs profileRouteArgs(const engine::RouterState& state);
// The wide page of the route's "tab" query: 1 (the plan) for 1, else 0 (the overview).
int profileWidePageFromQuery(const std::optional<std::string>& tab);
// What the header shows of the profile: the trimmed name, else the trimmed e-mail; the e-mail below it only
// with a name; the avatar's letter (the display name's first character, upper-cased).
struct ProfileHeaderTexts {
  std::string title;
  std::optional<std::string> subtitle;
  std::string initial;
};
ProfileHeaderTexts profileHeaderTexts(const BasicProfile& profile);

class ProfileScreen : public Gtk::Box {
 public:
  static constexpr int kCompactTabCount = 4;
  static constexpr int kWidePageCount = 2;
  // The overview's width from which numbers and history stand side by side.
  static constexpr int kOverviewColumnsMinWidth = 720;

  ProfileScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                engine::ProviderContainer& container, const ScreenRegistry* registry);
  ~ProfileScreen() override;

  // Shows a tab: 0..3 in a compact window, 0..1 in a wider one; other indices do nothing, and so does the
  // tab shown.
  void goToTab(int index);
  // Reloads the data of the page shown.
  void refreshCurrentTab();
  // Replaces the avatar with the image at `path`, or removes it.
  void uploadAvatar(std::string path);
  void removeAvatar();
  void openEditProfile();

  bool compact() const { return compact_; }
  int currentIndex() const { return compact_ ? selected_ : wideIndex_; }
  widgets::AppCapsuleTabs* tabs() { return tabs_; }
  bool avatarBusy() const;

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void relayout();
  void showIndex(int index);
  Gtk::Widget* buildPage(int index);
  Gtk::Widget* scrolled(Gtk::Widget& content, int maxWidth);
  Gtk::Widget* overviewPage();
  // The daily code section, whose custom password card opens the set-password sheet.
  Gtk::Widget* securitySection();
  // The page or section another feature registered under `key`, built for `state`; an empty box named
  // `missing` when none did.
  Gtk::Widget* registeredScreen(ScreenKey key, engine::RouterState state, const std::string& missing);
  Gtk::Widget* planPage();
  // The numbers feature's sections (screens::registeredNumbersSection, screens::aiNumbersSection).
  Gtk::Widget* registeredNumbersSection();
  Gtk::Widget* aiNumbersSection();
  void refreshTabData(int index);
  void renderProfile(const engine::AsyncValue<BasicProfile>& value);
  void renderHeader();
  void checkTimezone(const BasicProfile& profile);
  widgets::ModalContext modal();
  engine::Task<void> runAvatar(std::optional<std::string> path);
  engine::Task<void> editProfile(BasicProfile profile);
  engine::Task<bool> setPassword();
  engine::Task<void> updateTimezone(std::string name);

  std::shared_ptr<const AppLocalizations> texts_;
  RouteContext context_;
  engine::ProviderContainer& container_;
  const ScreenRegistry* registry_;
  engine::Ref ref_;
  std::optional<std::string> purchaseId_;
  bool compact_ = true;
  bool laidOut_ = false;
  int selected_ = 0;
  int wideIndex_ = 0;
  // The route named the wide page ("?tab="); without it the page is the rail's row at the first layout.
  bool wideFromRoute_ = false;
  // The edit-profile and set-password sheets open: while one is, it shows a failed edit itself; once it is
  // closed, this screen does.
  int editSheets_ = 0;
  std::optional<BasicProfile> profile_;
  bool profileFailed_ = false;
  bool profileSeen_ = false;
  Gtk::Box header_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box tabSlot_{Gtk::ORIENTATION_VERTICAL};
  widgets::AppCapsuleTabs* tabs_ = nullptr;
  Gtk::Stack pages_;
  std::array<Gtk::Widget*, kCompactTabCount> built_{};
  Gtk::Box bodyError_{Gtk::ORIENTATION_VERTICAL};
  engine::Subscription locations_;
  engine::Subscription sidebar_;
  engine::Subscription nameSaves_;
  engine::AliveToken alive_;
};

}  // namespace velmora::profile
