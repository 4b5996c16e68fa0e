#pragma once

// GlassNavigationRail: the side navigation of every window that is not compact. From top to bottom: the
// brand, the four primary destinations with the sub-destinations of the phone tab (recents, contacts,
// messages) and the profile tab (overview, plan), and the account section (avatar, name, e-mail, settings,
// sign-out) once a profile is loaded. Collapsed it is 72 px wide with icons only and the labels as tooltips;
// expanded, 260 px with labels.
//
// It keeps no state of its own: the owner sets the selected tab, the form, the sidebar state (which sub-row
// is highlighted) and the account, and gets every choice back through its actions. Every row is a TapTarget:
// focusable, Enter and Space run it, one accessibility node named by its label with the dotted id as its
// automation id ("nav.phone.contacts").

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/images/remote_image_loader.h"
#include "clientcore/core/providers/sidebar_state.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/tap_target.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::widgets {

struct RailAccount {
  std::string name;
  std::string email;
  std::string avatarUrl;
};

struct RailActions {
  // A primary destination was chosen (the scaffold's tab handler).
  std::function<void(int index)> onDestinationSelected;
  std::function<void(int subIndex)> setPhoneSubIndex;
  std::function<void(int subIndex)> setProfileSubIndex;
  // Replaces the location ("/profile?tab=1") and pushes a page ("/settings").
  std::function<void(const std::string& location)> go;
  std::function<void(const std::string& location)> push;
  std::function<void()> logOut;
  // Where the account's picture comes from; none: the glyph alone.
  std::shared_ptr<images::RemoteImageLoader> pictures;
};

class GlassNavigationRail : public Gtk::Box {
 public:
  static constexpr int kCollapsedWidth = 72;
  static constexpr int kExpandedWidth = 260;

  GlassNavigationRail(const AppLocalizations& texts, RailActions actions);

  void setSelectedIndex(int index);
  int selectedIndex() const { return selected_; }
  void setCollapsed(bool collapsed);
  bool collapsed() const { return collapsed_; }
  void setSidebarState(const SidebarState& state);
  // Nothing while the profile loads or failed: the account section is empty then.
  void setAccount(std::optional<RailAccount> account);

  TapTarget& destination(int index) { return *destinations_.at(index).target; }
  TapTarget& phoneSubItem(int subIndex) { return *phoneSubs_.at(subIndex).target; }
  TapTarget& profileSubItem(int subIndex) { return *profileSubs_.at(subIndex).target; }
  // Null while there is no account section.
  TapTarget* logOutItem() { return account_ ? logOut_ : nullptr; }
  Gtk::Button* settingsButton() { return account_ ? settings_ : nullptr; }
  Gtk::Label* accountName() { return account_ ? name_ : nullptr; }

  // The phone sub-row choice: the phone tab first (the tab handler resets the sub-indices on a tab change),
  // then the sub-index.
  void selectPhoneSub(int subIndex);
  // The profile sub-row choice: to "/profile?tab=N", then the sub-index.
  void selectProfileSub(int subIndex);

 private:
  struct Row {
    TapTarget* target = nullptr;
    Gtk::Label* label = nullptr;
    Gtk::Widget* indicator = nullptr;
    std::string text;
  };

  Gtk::Box* brandRow();
  Gtk::Box* destinationList();
  Row makeRow(Gtk::Box& into, Glyph glyph, const std::string& text, const std::string& id, bool sub,
              std::function<void()> onTap);
  void buildAccount();
  Gtk::Widget* accountAvatar();
  Gtk::Widget* accountText();
  void buildLogOut();
  void restyle();

  const AppLocalizations& texts_;
  RailActions actions_;
  int selected_ = 0;
  bool collapsed_ = true;
  SidebarState sidebar_;
  std::optional<RailAccount> account_;

  Gtk::Label* brandName_ = nullptr;
  Gtk::Box* accountBox_ = nullptr;
  std::vector<Row> destinations_;
  std::vector<Row> phoneSubs_;
  std::vector<Row> profileSubs_;
  TapTarget* logOut_ = nullptr;
  Gtk::Label* logOutLabel_ = nullptr;
  Gtk::Button* settings_ = nullptr;
  Gtk::Label* name_ = nullptr;
  Gtk::Box* accountText_ = nullptr;
};

}  // namespace velmora::widgets
