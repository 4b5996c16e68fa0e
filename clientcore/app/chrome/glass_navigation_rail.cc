/*
 * Builds the side navigation once in the constructor and afterwards only restyles it; the account
 * section alone is rebuilt, when setAccount brings different data. Each setter stores its value,
 * returns early if nothing changed, and otherwise ends in restyle, which derives visibility,
 * tooltips, highlights and width from the stored fields. Taps travel the other way: they only call
 * the owner's actions, and a highlight moves once the owner passes the new state back in. The
 * widgets are managed by their GTK containers, so the pointers kept here do not own them.
 */
#include "clientcore/app/chrome/glass_navigation_rail.h"

#include <gtkmm/scrolledwindow.h>

#include "clientcore/app/chrome/primary_tab_items.h"
#include "clientcore/app/chrome/shell_keys.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/remote_picture.h"
#include "clientcore/core/widgets/velmora_logo.h"

namespace velmora::widgets {

namespace {

// Every row centres its icon in a box of this width, so the icons keep one column in both forms.
constexpr int kLeadingWidth = 53;

// The size request is a minimum width with the child centred in it, so an 18 px and a 24 px icon
// share one centre line. It fits the collapsed rail: 72 px less the two 8 px row margins leaves 56
// for these 53.
Gtk::Box* leadingBox(Gtk::Widget& child) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  box->set_size_request(kLeadingWidth, -1);
  child.set_halign(Gtk::ALIGN_CENTER);
  child.set_valign(Gtk::ALIGN_CENTER);
  box->set_center_widget(child);
  return box;
}

Gtk::Label* rowLabel(const std::string& text) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  label->set_lines(1);
  return label;
}

}  // namespace

// The catalog is kept by reference and read again whenever the account section is rebuilt, so it
// must outlive the rail. brandRow has to run before restyle, which uses the brand label without a
// null check.
GlassNavigationRail::GlassNavigationRail(const AppLocalizations& texts, RailActions actions)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), texts_(texts), actions_(std::move(actions)) {
  theme::setCssClass(*this, theme::css::kNavRail);
  set_margin_bottom(12);
  set_margin_start(12);
  // An explicit value stops GTK from deriving the flag from the children, so an expanding child
  // cannot make the rail claim spare width.
  set_hexpand(false);
  setAutomationId(*this, "nav.rail");

  pack_start(*brandRow(), Gtk::PACK_SHRINK);

  Gtk::Box* list = destinationList();
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  // With horizontal scrolling off, the list's width counts towards the rail's. Vertically the list
  // scrolls in the height that is left, which keeps the brand and the account section in place.
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->add(*list);
  pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);

  accountBox_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  pack_start(*accountBox_, Gtk::PACK_SHRINK);
  set_margin_top(0);
  show_all();
  // Has to follow show_all: the labels and carets opt out of show_all and get their first
  // visibility here, for the initial collapsed form.
  restyle();
}

// The logo, and the app's name beside it while the rail is expanded.
Gtk::Box* GlassNavigationRail::brandRow() {
  auto* brand = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  brand->set_size_request(-1, 32);
  brand->set_margin_top(16);
  // The mark alone: at this size the wordmark under it would be a few pixels high.
  auto* logo = Gtk::make_managed<VelmoraLogo>(32, VelmoraLogo::Form::mark);
  setAccessibleName(*logo, texts_.appTitle());
  setAutomationId(*logo, "nav.rail.logo");
  brand->pack_start(*leadingBox(*logo), Gtk::PACK_SHRINK);
  brandName_ = rowLabel(texts_.appTitle());
  brandName_->set_no_show_all(true);
  theme::setCssClass(*brandName_, theme::css::kNavRailBrand);
  brand->pack_start(*brandName_, Gtk::PACK_EXPAND_WIDGET);
  return brand;
}

// The destinations, the Phone tab's three pages under its own and the profile's two under the You tab.
Gtk::Box* GlassNavigationRail::destinationList() {
  auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  list->set_margin_top(24);
  const std::vector<GlassTabItem> items = appNavigationItems(texts_);
  const std::array<std::pair<Glyph, std::string>, 3> phone = {
      std::pair{Glyph::clockCounterClockwise, std::string("nav.phone.recents")},
      std::pair{Glyph::addressBook, std::string("nav.phone.contacts")},
      std::pair{Glyph::chatCircle, std::string("nav.phone.messages")}};
  const std::array<std::string, 3> phoneLabels = {texts_.glassNavigationRailRecents(),
                                                  texts_.glassNavigationRailContacts(),
                                                  texts_.glassNavigationRailMessages()};
  // Rows are appended in tab order, so a row's position in destinations_ is the tab index that its
  // tap reports and that restyle compares with selected_. The literals 2 (phone) and 3 (profile)
  // here, in restyle and in selectPhoneSub depend on the order of appNavigationItems.
  for (int index = 0; index < static_cast<int>(items.size()); ++index) {
    const GlassTabItem& item = items[static_cast<std::size_t>(index)];
    destinations_.push_back(makeRow(*list, item.icon, item.label, item.id, false, [this, index] {
      if (actions_.onDestinationSelected) actions_.onDestinationSelected(index);
    }));
    // The sub-rows are packed right after their parent, which places them under it. They stay in
    // the list in both forms and whichever tab is selected, so Contacts can be reached directly
    // from another tab.
    if (index == 2) {
      for (int sub = 0; sub < 3; ++sub) {
        const auto& [glyph, id] = phone[static_cast<std::size_t>(sub)];
        phoneSubs_.push_back(makeRow(*list, glyph, phoneLabels[static_cast<std::size_t>(sub)], id, true,
                                     [this, sub] { selectPhoneSub(sub); }));
      }
    }
    if (index == 3) {
      profileSubs_.push_back(makeRow(*list, Glyph::listBullets, texts_.glassNavigationRailOverview(),
                                     "nav.profile.overview", true, [this] { selectProfileSub(0); }));
      profileSubs_.push_back(makeRow(*list, Glyph::creditCard, texts_.glassNavigationRailPlan(),
                                     "nav.profile.plan", true, [this] { selectProfileSub(1); }));
    }
  }
  return list;
}

// Builds one row, packs it and returns pointers to the parts that restyle changes later. The text
// is kept as well, because it becomes the tooltip while the label is hidden.
GlassNavigationRail::Row GlassNavigationRail::makeRow(Gtk::Box& into, Glyph glyph, const std::string& text,
                                                      const std::string& id, bool sub,
                                                      std::function<void()> onTap) {
  Row row;
  row.text = text;
  row.target = Gtk::make_managed<TapTarget>();
  theme::setCssClass(*row.target, sub ? theme::css::kNavRailSubRow : theme::css::kNavRailRow);
  row.target->setRole(TapTarget::Role::button);
  row.target->setOnTap(std::move(onTap));
  row.target->set_size_request(-1, sub ? 36 : 48);
  row.target->set_margin_start(8);
  row.target->set_margin_end(8);
  row.target->set_margin_top(sub ? 0 : 2);
  row.target->set_margin_bottom(sub ? 0 : 2);
  setAccessibleName(*row.target, text);
  setAutomationId(*row.target, id);
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  content->pack_start(*leadingBox(*makeGlyph(glyph, sub ? 18 : 24)), Gtk::PACK_SHRINK);
  row.label = rowLabel(text);
  // The rail's form decides what shows, not a show_all of an owner.
  row.label->set_no_show_all(true);
  content->pack_start(*row.label, Gtk::PACK_EXPAND_WIDGET);
  // Sub-rows leave the indicator null; restyle touches it only in its loop over destinations_.
  if (!sub) {
    row.indicator = makeGlyph(Glyph::caretDown, 14);
    row.indicator->set_margin_end(8);
    row.indicator->set_no_show_all(true);
    content->pack_end(*row.indicator, Gtk::PACK_SHRINK);
  }
  row.target->add(*content);
  into.pack_start(*row.target, Gtk::PACK_SHRINK);
  return row;
}

// Does not call onDestinationSelected, so an owner can answer a tap with it without starting a
// loop. The index is not range-checked: one that matches no row, such as -1, leaves every row
// unselected.
void GlassNavigationRail::setSelectedIndex(int index) {
  if (index == selected_) return;
  selected_ = index;
  restyle();
}

void GlassNavigationRail::setCollapsed(bool collapsed) {
  if (collapsed == collapsed_) return;
  collapsed_ = collapsed;
  restyle();
}

void GlassNavigationRail::setSidebarState(const SidebarState& state) {
  if (state == sidebar_) return;
  sidebar_ = state;
  restyle();
}

// Compares first, because a rebuild replaces all the account widgets. The has_value test comes
// before the fields so that account_ is read only when both are present; two absent accounts count
// as equal. After a real change, pointers obtained earlier from logOutItem, settingsButton or
// accountName must be fetched again.
void GlassNavigationRail::setAccount(std::optional<RailAccount> account) {
  const bool same = account.has_value() == account_.has_value() &&
                    (!account || (account->name == account_->name && account->email == account_->email &&
                                  account->avatarUrl == account_->avatarUrl));
  if (same) return;
  account_ = std::move(account);
  buildAccount();
  restyle();
}

void GlassNavigationRail::selectPhoneSub(int subIndex) {
  if (actions_.onDestinationSelected) actions_.onDestinationSelected(2);
  if (actions_.setPhoneSubIndex) actions_.setPhoneSubIndex(subIndex);
}

// Goes by location instead of by tab index, so the route itself carries the sub-page: subIndex 1
// is the plan page.
void GlassNavigationRail::selectProfileSub(int subIndex) {
  if (actions_.go) actions_.go(routes::profileTab(subIndex));
  if (actions_.setProfileSubIndex) actions_.setProfileSubIndex(subIndex);
}

// Empties the section and, if there is an account, builds it anew. The pointers are reset first
// because restyle takes null to mean that a part does not exist. Callers must run restyle
// afterwards: the new widgets do not know the collapsed form yet, and the log-out label starts
// hidden.
void GlassNavigationRail::buildAccount() {
  widgets::clear(*accountBox_);
  logOut_ = nullptr;
  logOutLabel_ = nullptr;
  settings_ = nullptr;
  name_ = nullptr;
  accountText_ = nullptr;
  if (!account_) return;

  auto* divider = Gtk::make_managed<Gtk::Box>();
  theme::setCssClass(*divider, theme::css::kHairline);
  divider->set_size_request(-1, 1);
  divider->set_margin_bottom(12);
  accountBox_->pack_start(*divider, Gtk::PACK_SHRINK);

  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  row->set_size_request(-1, 48);
  row->pack_start(*leadingBox(*accountAvatar()), Gtk::PACK_SHRINK);

  row->pack_start(*accountText(), Gtk::PACK_EXPAND_WIDGET);
  settings_ = Gtk::make_managed<Gtk::Button>();
  theme::setCssClass(*settings_, theme::css::kIconButton);
  settings_->set_image(*makeGlyph(Glyph::gear, 18));
  settings_->set_tooltip_text(shortcutHint(texts_.settingsTitle(), ShellCommand::openSettings));
  setAccessibleName(*settings_, texts_.settingsTitle());
  setAutomationId(*settings_, "nav.account.settings");
  settings_->signal_clicked().connect([this] {
    if (actions_.push) actions_.push(routes::settings);
  });
  settings_->set_valign(Gtk::ALIGN_CENTER);
  settings_->set_margin_end(8);
  // The order matters: show_all has to reach the icon before the button opts out, since a later
  // show_all from a parent skips a no-show-all widget together with its children.
  settings_->show_all();
  settings_->set_no_show_all(true);
  row->pack_start(*settings_, Gtk::PACK_SHRINK);
  accountBox_->pack_start(*row, Gtk::PACK_SHRINK);

  buildLogOut();
  accountBox_->pack_start(*logOut_, Gtk::PACK_SHRINK);
  accountBox_->show_all();
}

// The account's picture, which opens the settings.
Gtk::Widget* GlassNavigationRail::accountAvatar() {
  // Reads account_ without a check, so it may run only while an account is set, as buildAccount
  // ensures. The avatar stays visible in the collapsed form, where restyle hides the gear, so the
  // settings can still be opened from the rail.
  auto* avatar = Gtk::make_managed<Gtk::Button>();
  theme::setCssClass(*avatar, theme::css::kNavRailAvatar);
  // The account's picture in the circle when it has one, over the user glyph.
  auto* picture = Gtk::make_managed<RemotePicture>(
      actions_.pictures, RemotePicture::Options{.source = account_->avatarUrl, .width = 32, .height = 32},
      *makeGlyph(Glyph::user, 16));
  avatar->set_image(*picture);
  avatar->set_always_show_image(true);
  avatar->set_tooltip_text(shortcutHint(texts_.settingsTitle(), ShellCommand::openSettings));
  // Named after the account it pictures, so that it does not read as a second "Settings" beside the gear;
  // its tooltip says where it leads.
  setAccessibleName(*avatar, account_->name.empty() ? texts_.commonUserFallback() : account_->name);
  setAutomationId(*avatar, "nav.account.avatar");
  avatar->signal_clicked().connect([this] {
    if (actions_.push) actions_.push(routes::settings);
  });
  return avatar;
}

// The account's name and e-mail address beside its picture, while the rail is expanded.
Gtk::Widget* GlassNavigationRail::accountText() {
  accountText_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  accountText_->set_valign(Gtk::ALIGN_CENTER);
  name_ = rowLabel(account_->name.empty() ? texts_.commonUserFallback() : account_->name);
  theme::setCssClass(*name_, theme::css::kNavRailName);
  accountText_->pack_start(*name_, Gtk::PACK_SHRINK);
  // Without an address there is no second line, and the name alone is centred in the row.
  if (!account_->email.empty()) {
    auto* email = rowLabel(account_->email);
    theme::applyTextRole(*email, theme::TextRole::bodySmall);
    theme::setCssClass(*email, theme::css::kTextSecondary);
    accountText_->pack_start(*email, Gtk::PACK_SHRINK);
  }
  accountText_->show_all();
  accountText_->set_no_show_all(true);
  return accountText_;
}

// Log out, under the account.
void GlassNavigationRail::buildLogOut() {
  logOut_ = Gtk::make_managed<TapTarget>();
  theme::setCssClass(*logOut_, theme::css::kNavRailLogOut);
  logOut_->setRole(TapTarget::Role::button);
  logOut_->setOnTap([this] {
    if (actions_.logOut) actions_.logOut();
  });
  logOut_->set_size_request(-1, 48);
  logOut_->set_margin_top(8);
  logOut_->set_margin_start(8);
  logOut_->set_margin_end(8);
  setAccessibleName(*logOut_, texts_.glassNavigationRailLogOut());
  setAutomationId(*logOut_, "nav.logout");
  // GTK's box adds spacing only between visible children, so the 6 px go away with the hidden
  // label and the icon stays centred in the collapsed rail.
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  content->set_halign(Gtk::ALIGN_CENTER);
  content->pack_start(*makeGlyph(Glyph::signOut, 16), Gtk::PACK_SHRINK);
  logOutLabel_ = Gtk::make_managed<Gtk::Label>(texts_.glassNavigationRailLogOut());
  logOutLabel_->set_no_show_all(true);
  content->pack_start(*logOutLabel_, Gtk::PACK_SHRINK);
  logOut_->add(*content);
}

// Recomputes the whole look from the stored fields, so it can be run again after any change.
// Example: expanded, with selected_ 2 and phoneSubIndex 1, the phone row is highlighted and shows
// its caret, Contacts is highlighted too, and the profile's sub-rows stay plain even if
// profileSubIndex is 0.
void GlassNavigationRail::restyle() {
  const bool labels = !collapsed_;
  set_size_request(collapsed_ ? kCollapsedWidth : kExpandedWidth, -1);
  theme::setCssClass(*this, "collapsed", collapsed_);
  brandName_->set_visible(labels);
  auto style = [labels](Row& row, bool selected) {
    row.label->set_visible(labels);
    row.target->set_tooltip_text(labels ? "" : row.text);
    row.target->set_has_tooltip(!labels);
    row.target->setSelectedState(selected);
    theme::setCssClass(*row.target, "selected", selected);
  };
  for (int i = 0; i < static_cast<int>(destinations_.size()); ++i) {
    Row& row = destinations_[static_cast<std::size_t>(i)];
    const bool selected = i == selected_;
    style(row, selected);
    row.indicator->set_visible(labels && selected && (i == 2 || i == 3));
  }
  for (int i = 0; i < static_cast<int>(phoneSubs_.size()); ++i) {
    style(phoneSubs_[static_cast<std::size_t>(i)], selected_ == 2 && sidebar_.phoneSubIndex == i);
  }
  for (int i = 0; i < static_cast<int>(profileSubs_.size()); ++i) {
    style(profileSubs_[static_cast<std::size_t>(i)], selected_ == 3 && sidebar_.profileSubIndex == i);
  }
  // These are null until an account is set, and again after it is removed.
  if (accountText_) accountText_->set_visible(labels);
  if (settings_) settings_->set_visible(labels);
  if (logOutLabel_) logOutLabel_->set_visible(labels);
  if (logOut_) {
    logOut_->set_has_tooltip(!labels);
    logOut_->set_tooltip_text(labels ? "" : texts_.glassNavigationRailLogOut());
    theme::setCssClass(*logOut_, "collapsed", !labels);
  }
}

}  // namespace velmora::widgets
