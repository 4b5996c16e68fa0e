/*
 * Shows the user's profile: a header, a row of tabs and a stack of pages built when first shown. A
 * compact window has four tabs and keeps its choice in selected_; a wider one has two pages and
 * keeps it in wideIndex_, which follows the sidebar state. The first allocation decides between
 * them, and relayout() rebuilds tabs and pages whenever that answer changes. In the wide
 * arrangement a choice is written to the sidebar state, whose listener shows and reloads the page.
 * Profile values arrive through renderProfile(), and coroutines are spawned with alive_.
 */
#include "clientcore/features/profile/profile_screen.h"

#include <glib.h>
#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <sigc++/adaptors/track_obj.h>

#include <algorithm>
#include <utility>

#include "clientcore/core/adaptive/wide_layout_frame.h"
#include "clientcore/core/adaptive/window_size_class.h"
#include "clientcore/core/api/api_client.h"
#include "clientcore/core/images/remote_image_providers.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/navigation/app_navigation.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/navigation/screens.h"
#include "clientcore/core/platform/local_time_zone_provider.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/providers/sidebar_state_notifier.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/theme/design_tokens.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/profile_avatar.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/page_frame.h"
#include "clientcore/core/widgets/paginated_list_view.h"
#include "clientcore/core/widgets/skeletons/screen_skeletons.h"
#include "clientcore/core/widgets/text_label.h"
#include "clientcore/features/profile/state/profile_edits_notifier.h"
#include "clientcore/features/profile/state/usage_history_notifier.h"
#include "clientcore/features/profile/widgets/edit_profile_sheet.h"
#include "clientcore/features/profile/widgets/security_code_section.h"
#include "clientcore/features/profile/widgets/set_password_sheet.h"
#include "clientcore/features/profile/widgets/usage_history_views.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::profile {
namespace {

constexpr std::string_view kLog = "Profile";
constexpr int kAvatarSize = 56;
constexpr int kOverviewMaxWidth = 1200;
constexpr int kPlanMaxWidth = 1100;
constexpr int kCompactMaxWidth = 720;

// The first user-perceived character, upper-cased (a base character with the marks that follow it).
std::string firstCharacterUpper(const std::string& text) {
  // The GLib calls below need valid UTF-8, so empty or broken text gives an empty initial.
  if (text.empty() || !g_utf8_validate(text.c_str(), static_cast<gssize>(text.size()), nullptr)) return {};
  const char* start = text.c_str();
  const char* end = g_utf8_next_char(start);
  // Walks on from the first character while marks follow it: "e" with a combining acute accent
  // keeps both code points, while "Ada" stops at the "d". The joiner U+200D is named by itself
  // because Unicode classes it as a format character and not as a mark.
  while (*end) {
    const gunichar next = g_utf8_get_char(end);
    const GUnicodeType type = g_unichar_type(next);
    if (type != G_UNICODE_NON_SPACING_MARK && type != G_UNICODE_SPACING_MARK &&
        type != G_UNICODE_ENCLOSING_MARK && next != 0x200D && !(next >= 0xFE00 && next <= 0xFE0F))
      break;
    end = g_utf8_next_char(end);
  }
  // Upper-casing may lengthen the text ("ß" becomes "SS"), so GLib returns a new string, which is
  // copied and then freed.
  gchar* upper = g_utf8_strup(start, end - start);
  std::string result(upper);
  g_free(upper);
  return result;
}

// One line that is cut with an ellipsis, so that a long name or email does not force the window
// wide.
Gtk::Label* line(const std::string& text, theme::TextRole role, std::string_view colour = {}) {
  return widgets::makeTextLabel(
      text, {.role = role, .colour = colour, .wrap = widgets::LabelWrap::none, .ellipsize = true});
}

// The button shows a picture alone, so the same name serves as its tooltip and as what a screen
// reader says.
Gtk::Button* iconButton(widgets::Glyph glyph, const std::string& name, const std::string& id) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_image(*widgets::makeGlyph(glyph, 20));
  button->get_style_context()->add_class(std::string(theme::css::kIconButton));
  button->set_tooltip_text(name);
  button->set_valign(Gtk::ALIGN_CENTER);
  widgets::setAccessibleName(*button, name);
  widgets::setAutomationId(*button, id);
  return button;
}

}  // namespace

int profileTabFromQuery(const std::optional<std::string>& tab) {
  // A missing tab, one that is not a number and one outside the compact tabs all give the first
  // tab, so the result can index the pages directly.
  if (!tab) return 0;
  const int index = parseTabNumber(*tab).value_or(0);
  return index >= 0 && index < ProfileScreen::kCompactTabCount ? index : 0;
}

ProfileRouteArgs profileRouteArgs(const engine::RouterState& state) {
  ProfileRouteArgs args{.tab = profileTabFromQuery(state.queryParameter("tab"))};
  // The purchase matters to the numbers tab alone: "tab=2&purchase_id=p1" keeps p1, and
  // "tab=1&purchase_id=p1" drops it.
  if (args.tab == 2) args.purchaseId = state.queryParameter("purchase_id");
  return args;
}

int profileWidePageFromQuery(const std::optional<std::string>& tab) {
  // The wide arrangement has two pages. The compact tabs 2 and 3 lead to page 0 here, since the
  // overview holds both the numbers and the history.
  return tab && parseTabNumber(*tab).value_or(0) == 1 ? 1 : 0;
}

ProfileHeaderTexts profileHeaderTexts(const BasicProfile& profile) {
  const std::string name = utils::trimmedCopy(profile.name);
  const std::string email = utils::trimmedCopy(profile.email);
  // A blank name moves the email up into the title, and the subtitle then stays empty so that the
  // email is not shown twice. With both blank the title and the initial are empty.
  ProfileHeaderTexts texts{.title = name.empty() ? email : name};
  if (!name.empty() && !email.empty()) texts.subtitle = email;
  texts.initial = firstCharacterUpper(texts.title);
  return texts;
}

ProfileScreen::ProfileScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                             engine::ProviderContainer& container, const ScreenRegistry* registry)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      texts_(std::move(texts)),
      context_(std::move(context)),
      container_(container),
      registry_(registry),
      ref_(container) {
  widgets::refreshOnF5(*this, [this] { refreshCurrentTab(); });
  widgets::setAutomationId(*this, "profile.screen");
  set_can_focus(false);
  std::optional<std::string> tab;
  if (const auto& state = context_.routeState()) {
    tab = state->queryParameter("tab");
    const ProfileRouteArgs args = profileRouteArgs(*state);
    selected_ = args.tab;
    purchaseId_ = args.purchaseId;
  }
  // Remembers that the address named the page, so that the first layout does not replace it with
  // the sidebar's row.
  wideFromRoute_ = tab.has_value();
  // Both selections are prepared here because the width, which decides between them, is not known
  // yet.
  wideIndex_ = tab ? profileWidePageFromQuery(tab) : container_.read(sidebarStateProvider).profileSubIndex;

  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  header_.set_margin_start(16);
  header_.set_margin_end(16);
  header_.set_margin_top(16);
  column->pack_start(header_, Gtk::PACK_SHRINK);
  tabSlot_.set_margin_start(16);
  tabSlot_.set_margin_end(16);
  tabSlot_.set_margin_top(12);
  tabSlot_.set_margin_bottom(8);
  column->pack_start(tabSlot_, Gtk::PACK_SHRINK);
  pages_.set_transition_type(Gtk::STACK_TRANSITION_TYPE_NONE);
  pages_.set_vexpand(true);
  column->pack_start(pages_, Gtk::PACK_EXPAND_WIDGET);
  // The error area stays out of the show_all() below; renderProfile() shows it when there is
  // nothing else to show.
  bodyError_.set_no_show_all(true);
  bodyError_.set_valign(Gtk::ALIGN_CENTER);
  column->pack_start(bodyError_, Gtk::PACK_EXPAND_WIDGET);
  pack_start(*Gtk::make_managed<widgets::GradientBackground>(*column), Gtk::PACK_EXPAND_WIDGET);

  engine::watchWidget(ref_, profileProvider, GTK_WIDGET(gobj()),
                      [this](const engine::AsyncValue<BasicProfile>& value) { renderProfile(value); });
  sidebar_ = container_.listen(sidebarStateProvider,
                               [this](const std::optional<SidebarState>& before, const SidebarState& now) {
                                 if (before && before->profileSubIndex == now.profileSubIndex) return;
                                 // Before the first layout the page does not know its width yet: the
                                 // rail's row is kept for it, so that a page built while the tab starts
                                 // over opens where the rail says.
                                 if (!laidOut_) {
                                   wideIndex_ = std::clamp(now.profileSubIndex, 0, kWidePageCount - 1);
                                   return;
                                 }
                                 // A compact page does not follow the sidebar, and a row already
                                 // on show needs no second reload.
                                 if (compact_ || now.profileSubIndex == wideIndex_) return;
                                 showIndex(std::clamp(now.profileSubIndex, 0, kWidePageCount - 1));
                                 refreshTabData(wideIndex_);
                               });
  // An edit goes on when its sheet is closed; its failure is then told here, where the name is shown.
  nameSaves_ = container_.listen(profileEditsProvider, [this](const std::optional<ProfileEditsState>& before,
                                                              const ProfileEditsState& now) {
    // The avatar's spinner is read when the header is built, so a change in the number of running
    // picture saves has to rebuild it.
    if (before && before->avatarSaving != now.avatarSaving) renderHeader();
    // failures is compared as a count, so a new value means a new failure even if its error looks
    // the same. Going from 0 to 1 with no sheet open is told here; with a sheet open it is not.
    // Without an earlier state there is nothing to compare, and nothing is told.
    if (!before || now.failures == before->failures || editSheets_ > 0) return;
    widgets::showApiErrorNotification(*this, *texts_, now.failure);
  });
  // The screen can stay up while the address changes beneath it, so a new "tab" on the same path
  // is applied to the standing page. An address without one leaves the selection alone.
  locations_ = context_.router().locationChanges().listen([this](const std::string&) {
    const engine::RouterState& state = context_.router().state();
    if (state.path() != routes::profile.str()) return;
    const std::optional<std::string> query = state.queryParameter("tab");
    if (!query) return;
    if (compact_) {
      goToTab(profileTabFromQuery(query));
    } else {
      // Written to the sidebar state instead of shown directly, which keeps the rail and the page
      // on the same row; the sidebar listener then shows the page.
      container_.read(sidebarStateProvider.notifier()).setProfileSubIndex(profileWidePageFromQuery(query));
    }
  });
  // The layout waits for the first allocation, which tells a compact window from a wider one.
  show_all();
}

ProfileScreen::~ProfileScreen() = default;

widgets::ModalContext ProfileScreen::modal() {
  return widgets::ModalContext{context_.router().rootNavigator(), texts_, *this};
}

void ProfileScreen::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  const bool compact = adaptive::isCompact(*this);
  if (compact == compact_ && laidOut_) return;
  // Widgets are rebuilt from an idle callback because replacing children during an allocation
  // would upset the layout pass under way. The screen may be gone by the time it runs, so the weak
  // token is tested before any member is read. Two allocations can queue two callbacks, and the
  // repeated comparison makes the second do nothing once the first has done the work.
  Glib::signal_idle().connect_once([this, compact, weak = alive_.weak()] {
    if (!weak.alive() || (compact == compact_ && laidOut_)) return;
    // Taken before relayout(), which sets laidOut_.
    const bool first = !laidOut_;
    compact_ = compact;
    // A tab entered anew may name its row after this page was built (the rail starts over last, and the
    // page's listener hears only the net change): the first layout shows the row the rail shows by then.
    if (first && !wideFromRoute_)
      wideIndex_ = std::clamp(container_.read(sidebarStateProvider).profileSubIndex, 0, kWidePageCount - 1);
    relayout();
    // The first page's data, once the screen is up.
    if (first) refreshTabData(currentIndex());
  });
}

void ProfileScreen::relayout() {
  laidOut_ = true;
  // tabs_ still points at the old row after this, until it is assigned below, so nothing in
  // between may use it.
  widgets::clear(tabSlot_);
  // Pages cannot be carried over, because an index means different things in the two arrangements:
  // 0 is the daily code with the dial-in numbers when compact, and the whole overview when wide.
  // The emptied slots make showIndex() build them again.
  for (Gtk::Widget*& page : built_) {
    if (page) delete page;
    page = nullptr;
  }
  const AppLocalizations& t = *texts_;
  std::vector<widgets::AppCapsuleTab> items;
  if (compact_) {
    items = {{t.profileTabAiNumbers(), "profile.tab.ai_numbers"},
             {t.profileTabPlan(), "profile.tab.plan"},
             {t.profileTabNumbers(), "profile.tab.numbers"},
             {t.profileTabHistory(), "profile.tab.history"}};
  } else {
    items = {{t.glassNavigationRailOverview(), "nav.profile.overview"},
             {t.glassNavigationRailPlan(), "nav.profile.plan"}};
  }
  // In the wide arrangement the sidebar state is set first, then the address. For page 1 the
  // sidebar listener shows and reloads the plan; the address change then sets the same row again,
  // which that listener ignores.
  tabs_ = Gtk::make_managed<widgets::AppCapsuleTabs>(std::move(items), currentIndex(), [this](int index) {
    if (compact_) {
      goToTab(index);
    } else if (index != wideIndex_) {
      container_.read(sidebarStateProvider.notifier()).setProfileSubIndex(index);
      context_.router().go(routes::profileTab(index));
    }
  });
  tabs_->set_halign(compact_ ? Gtk::ALIGN_FILL : Gtk::ALIGN_START);
  tabSlot_.pack_start(*tabs_, Gtk::PACK_SHRINK);
  tabSlot_.set_visible(!(profileFailed_ && !profile_));
  tabSlot_.show_all();
  renderHeader();
  // Builds just the selected page; the others wait until they are chosen.
  showIndex(currentIndex());
}

void ProfileScreen::goToTab(int index) {
  // The range depends on the arrangement: the history tab, 3, exists when compact and is refused
  // when wide.
  if (index < 0 || index >= (compact_ ? kCompactTabCount : kWidePageCount)) return;
  if (!compact_) {
    container_.read(sidebarStateProvider.notifier()).setProfileSubIndex(index);
    return;
  }
  // Choosing the current tab again does nothing, not even a reload; F5 is the way to ask for one.
  if (index == selected_) return;
  selected_ = index;
  if (tabs_) tabs_->setSelectedIndex(index);
  showIndex(index);
  refreshTabData(index);
}

void ProfileScreen::refreshCurrentTab() { refreshTabData(currentIndex()); }

// Selects and, if needed, builds a page, but loads no data: callers that want fresh data follow it
// with refreshTabData(). The index must fit the arrangement, since buildPage() gives its last case
// for anything else.
void ProfileScreen::showIndex(int index) {
  if (compact_) {
    selected_ = index;
  } else {
    wideIndex_ = index;
  }
  if (tabs_ && tabs_->selectedIndex() != index) tabs_->setSelectedIndex(index);
  // A reference to the slot, so that the page built below is remembered in it. at() throws for an
  // index outside the array.
  Gtk::Widget*& page = built_.at(static_cast<std::size_t>(index));
  if (!page) {
    page = buildPage(index);
    pages_.add(*page);
    // Has to come before the switch, because a Gtk::Stack does not turn to a child that is not
    // visible.
    page->show_all();
  }
  pages_.set_visible_child(*page);
}

// Wraps a section for a page of its own: limited to maxWidth, clear of the bottom bar, and
// scrolling vertically alone, so the content has to fit the width it is given.
Gtk::Widget* ProfileScreen::scrolled(Gtk::Widget& content, int maxWidth) {
  auto* frame = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  content.set_size_request(-1, -1);
  content.set_hexpand(true);
  auto* limit = Gtk::make_managed<widgets::ConstrainedContent>(content, maxWidth);
  limit->set_margin_start(16);
  limit->set_margin_end(16);
  limit->set_margin_top(4);
  widgets::keepClearOfBottomBar(*limit, 24);
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->add(*limit);
  frame->pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  return frame;
}

Gtk::Widget* ProfileScreen::buildPage(int index) {
  if (compact_) {
    switch (index) {
      case 0: {
        // The daily code (or the custom password standing in for it) above the dial-in numbers.
        auto* dialIn = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 24);
        dialIn->pack_start(*securitySection(), Gtk::PACK_SHRINK);
        dialIn->pack_start(*aiNumbersSection(), Gtk::PACK_SHRINK);
        return scrolled(*dialIn, kCompactMaxWidth);
      }
      case 1:
        return planPage();
      case 2:
        return scrolled(*registeredNumbersSection(), kCompactMaxWidth);
      default: {
        // The history page goes in without scrolled(), and so without its width limit and its
        // scroller.
        auto* page = Gtk::make_managed<UsageHistoryPage>(texts_, container_, modal());
        page->set_margin_start(8);
        page->set_margin_end(8);
        return page;
      }
    }
  }
  // Any wide index other than 1 gives the overview.
  return index == 1 ? planPage() : overviewPage();
}

Gtk::Widget* ProfileScreen::securitySection() {
  // Opening the password sheet is passed in as a callback, so that it runs through setPassword()
  // and is counted in editSheets_.
  return Gtk::make_managed<SecurityCodeSection>(texts_, container_, context_.router(),
                                                [this] { return setPassword(); });
}

engine::Task<bool> ProfileScreen::setPassword() {
  // While the count is above zero, the listener for failed edits stays quiet. A count and not a
  // flag, so that each sheet undoes its own step alone.
  ++editSheets_;
  engine::Task<bool> sheet = showSetPasswordSheet(modal(), container_);
  // settle() turns an exception into an outcome, so the count goes down after a failed sheet too;
  // the error is then thrown on to the caller.
  engine::JobOutcome<bool> closed = co_await engine::settle(std::move(sheet));
  --editSheets_;
  if (closed.failed()) std::rethrow_exception(closed.error());
  co_return closed.value();
}

Gtk::Widget* ProfileScreen::registeredScreen(ScreenKey key, engine::RouterState state,
                                             const std::string& missing) {
  // The registry may be null and may lack the key. Callers pack the result without a check, so an
  // empty box under the `missing` id stands in for the screen.
  if (registry_) {
    if (const ScreenBuilder* builder = registry_->find(key)) return (*builder)(context_.router(), state);
  }
  auto* empty = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  widgets::setAutomationId(*empty, missing);
  return empty;
}

Gtk::Widget* ProfileScreen::planPage() {
  return registeredScreen(screens::profilePlanTab, context_.router().state(), "profile.plan.unavailable");
}

Gtk::Widget* ProfileScreen::registeredNumbersSection() {
  // The section reads the rented number to show first from the state: the purchase this page keeps, alone.
  engine::RouterState state = context_.router().state();
  // The query starts empty, so "tab=2&purchase_id=p1" reaches the section as "purchase_id=p1", and
  // without a purchase it has no parameters. The path and the fragment are kept, and the state is
  // a copy, so the router's own is untouched.
  engine::QueryParameters query;
  if (purchaseId_) query.emplace_back("purchase_id", *purchaseId_);
  state.uri = engine::RouteLocation(state.uri.segments(), std::move(query), state.uri.fragment());
  return registeredScreen(screens::registeredNumbersSection, std::move(state), "profile.numbers.unavailable");
}

Gtk::Widget* ProfileScreen::aiNumbersSection() {
  return registeredScreen(screens::aiNumbersSection, context_.router().state(),
                          "profile.ai_numbers.unavailable");
}

Gtk::Widget* ProfileScreen::overviewPage() {
  Gtk::Widget* registered = registeredNumbersSection();
  Gtk::Widget* ai = aiNumbersSection();
  auto* history = Gtk::make_managed<UsageHistorySection>(texts_, container_, modal());
  auto* overview = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  widgets::setAutomationId(*overview, "profile.overview");
  // Two columns once the page is wide enough, one scrolling column below that; the sections move between
  // the two arrangements as the width changes.
  auto* numbers = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 24);
  auto* historyColumn = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 24);
  auto* columns = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  columns->set_homogeneous(true);
  numbers->set_valign(Gtk::ALIGN_START);
  historyColumn->set_valign(Gtk::ALIGN_START);
  numbers->pack_start(*registered, Gtk::PACK_SHRINK);
  numbers->pack_start(*ai, Gtk::PACK_SHRINK);
  historyColumn->pack_start(*securitySection(), Gtk::PACK_SHRINK);
  historyColumn->pack_start(*history, Gtk::PACK_SHRINK);
  columns->pack_start(*numbers, Gtk::PACK_EXPAND_WIDGET);
  columns->pack_start(*historyColumn, Gtk::PACK_EXPAND_WIDGET);
  columns->set_hexpand(true);
  // The two columns never hold the window wide: past the breakpoint the page turns to one column.
  auto* frame = Gtk::make_managed<adaptive::WideLayoutFrame>(*columns, kOverviewColumnsMinWidth);
  auto* limit = Gtk::make_managed<widgets::ConstrainedContent>(*frame, kOverviewMaxWidth);
  limit->set_margin_start(16);
  limit->set_margin_end(16);
  limit->set_margin_top(4);
  widgets::keepClearOfBottomBar(*limit, 24);
  // The history's next page loads as the end of the overview comes near.
  HistoryNotifier* notifier = &container_.read(historyProvider.notifier());
  // The refresh task ends as soon as refresh() has been called. It does not wait for the new page;
  // loading is reported through the history's state instead.
  auto* scroll = Gtk::make_managed<widgets::PaginatedScrollView>(
      std::vector<Gtk::Widget*>{limit},
      widgets::PaginatedScrollOptions{.onLoadMore = [notifier] { notifier->loadMore(); },
                                      .onRefresh = [notifier]() -> engine::Task<void> {
                                        notifier->refresh();
                                        co_return;
                                      }});
  // After an error the list reports that no more is to come, or nearing the end would ask for the
  // failing page again and again. With 40 items, more to come and an error, it passes 40 and
  // false.
  auto paging = [scroll](const HistoryState& state) {
    scroll->update(state.items().size(), state.hasMore() && !state.error(), state.isLoading());
  };
  history->onState = paging;
  // onState brings later changes, so the state the history is already in has to be passed once by
  // hand.
  paging(container_.read(historyProvider));
  overview->pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);
  overview->signal_size_allocate().connect([this, columns, numbers, ai](Gtk::Allocation& allocation) {
    const bool twoColumns = allocation.get_width() >= kOverviewColumnsMinWidth;
    // The orientation itself records the current arrangement, so work is queued just when the
    // width crosses the breakpoint and not at each pixel of a resize.
    if (twoColumns == (columns->get_orientation() == Gtk::ORIENTATION_HORIZONTAL)) return;
    // Tied to the columns themselves: the overview is rebuilt while the screen stands.
    Glib::signal_idle().connect_once(sigc::track_obj(
        [columns, numbers, ai, twoColumns] {
          columns->set_orientation(twoColumns ? Gtk::ORIENTATION_HORIZONTAL : Gtk::ORIENTATION_VERTICAL);
          // Equal shares suit two columns side by side; stacked, they would give both sections the
          // height of the taller one.
          columns->set_homogeneous(twoColumns);
          columns->set_spacing(twoColumns ? 16 : 24);
          // One column: the dial-in numbers first, then the user's own numbers, then the history.
          numbers->reorder_child(*ai, twoColumns ? 1 : 0);
        },
        *columns, *numbers, *ai));
  });
  overview->show_all();
  return overview;
}

void ProfileScreen::refreshTabData(int index) {
  // The index is read the same way in both arrangements. The registered numbers are reloaded for
  // 0, 1 and 2, since the plan page uses them too; index 3 matches no branch here.
  if (index >= 0 && index <= 2) {
    // A load already running is left to finish instead of being started over.
    if (!container_.read(registeredNumbersProvider).isLoading())
      container_.invalidate(registeredNumbersProvider);
  }
  // Index 0 is the overview when wide, which is why the history is refreshed along with the
  // dial-in numbers. The compact first tab shares the index and so refreshes it too.
  if (index == 0) {
    container_.invalidate(aiNumbersProvider);
    // A first page on its way (the history's own first load) is what a refresh would ask for.
    if (!container_.read(historyProvider).list.loadingFirstPage)
      container_.read(historyProvider.notifier()).refresh();
  }
  if (index == 1) {
    // What the plan page shows (its numbers come from the numbers pages' reload above).
    container_.invalidate(subscriptionsProvider);
    container_.invalidate(bundlesProvider);
    container_.invalidate(creditRatesProvider);
    container_.invalidate(creditPacksProvider);
  }
}

void ProfileScreen::renderProfile(const engine::AsyncValue<BasicProfile>& value) {
  if (const BasicProfile* loaded = value.valueOrNull()) {
    // Just the time zone and the user count as a change here, so a new name or picture does not
    // start a time zone check. The comparison needs the old profile and must come before the
    // assignment.
    const bool changed =
        !profile_ || !(profile_->timezone == loaded->timezone && profile_->userId == loaded->userId);
    profile_ = *loaded;
    // profileSeen_ is still false when the first profile arrives, so that one starts no check. A
    // later settled value with another user or time zone does.
    if (profileSeen_ && changed && !value.isLoading()) checkTimezone(*loaded);
  }
  // Set after the test above, which relies on it describing the earlier values. A failed load
  // counts as well, since it has settled.
  if (!value.isLoading()) profileSeen_ = true;
  profileFailed_ = value.hasError();
  renderHeader();
  widgets::clear(bodyError_);
  // The error takes over the body just when there is no profile to show; a failed reload keeps the
  // pages and the last known header. Its retry invalidates the provider, and the new result comes
  // back through this method.
  if (profileFailed_ && !profile_) {
    auto* error = Gtk::make_managed<widgets::RecoveryErrorView>(
        value.error(), [this] { container_.invalidate(profileProvider); }, *texts_,
        widgets::RecoveryErrorOptions{.padding = widgets::Insets::all(24)});
    bodyError_.pack_start(*error, Gtk::PACK_SHRINK);
    error->show_all();
    bodyError_.show();
    pages_.hide();
    tabSlot_.hide();
  } else {
    bodyError_.hide();
    pages_.show();
    tabSlot_.show();
  }
}

void ProfileScreen::renderHeader() {
  // The header is rebuilt from nothing each time, from profile_, profileFailed_ and the count of
  // picture saves.
  widgets::clear(header_);
  const AppLocalizations& t = *texts_;
  if (!profile_) {
    // The body shows the error in this case, so the header stays empty and no skeleton suggests
    // that loading goes on.
    if (profileFailed_) return;
    auto* skeleton = Gtk::make_managed<widgets::ListRowSkeleton>(1, true);
    header_.pack_start(*skeleton, Gtk::PACK_SHRINK);
    skeleton->show_all();
    return;
  }
  const ProfileHeaderTexts texts = profileHeaderTexts(*profile_);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  auto* avatar = Gtk::make_managed<widgets::ProfileAvatar>(
      container_.read(remoteImageLoaderProvider),
      widgets::ProfileAvatarOptions{.initial = texts.initial,
                                    .avatarUrl = profile_->avatarUrl,
                                    .size = kAvatarSize,
                                    .busy = avatarBusy(),
                                    .pictureAutomationId = "profile.avatar.picture"});
  avatar->set_valign(Gtk::ALIGN_CENTER);
  widgets::setAutomationId(*avatar, "profile.avatar");
  // The picture repeats what the name beside it says, so screen readers skip it.
  widgets::hideFromAssistiveTechnology(*avatar);
  row->pack_start(*avatar, Gtk::PACK_SHRINK);
  auto* names = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  names->set_valign(Gtk::ALIGN_CENTER);
  auto* title = line(texts.title, theme::TextRole::titleLarge);
  widgets::markHeading(*title);
  widgets::setAutomationId(*title, "profile.name");
  names->pack_start(*title, Gtk::PACK_SHRINK);
  if (texts.subtitle)
    names->pack_start(*line(*texts.subtitle, theme::TextRole::bodyMedium, theme::css::kTextSecondary),
                      Gtk::PACK_SHRINK);
  row->pack_start(*names, Gtk::PACK_EXPAND_WIDGET);
  // pack_end() fills from the far edge inwards: settings, packed first, sits outermost, and the
  // edit button beside it.
  auto* settings = iconButton(widgets::Glyph::gear, t.settingsTitle(), "profile.settings");
  settings->signal_clicked().connect([this] { context_.router().push(routes::settings.str()); });
  row->pack_end(*settings, Gtk::PACK_SHRINK);
  auto* edit = iconButton(widgets::Glyph::pencilSimple, t.profileEditTitle(), "profile.edit");
  edit->signal_clicked().connect([this] { openEditProfile(); });
  row->pack_end(*edit, Gtk::PACK_SHRINK);
  header_.pack_start(*row, Gtk::PACK_SHRINK);
  row->show_all();
}

void ProfileScreen::openEditProfile() {
  if (!profile_) return;
  // The coroutine takes the profile by value, so the sheet's starting texts hold even if a reload
  // replaces profile_ while it is open.
  engine::spawn(editProfile(*profile_), alive_, "edit profile");
}

engine::Task<void> ProfileScreen::editProfile(BasicProfile profile) {
  ++editSheets_;
  // The sheet hangs on the root navigator and not on this screen, so its picture callbacks test
  // the weak token before they use `this`.
  engine::Task<bool> sheet = showEditProfileSheet(modal(), container_, context_.router(),
                                                  EditProfileSheetOptions{
                                                      .name = profile.name,
                                                      .email = profile.email,
                                                      .avatarUrl = profile.avatarUrl,
                                                      .onAvatarUpload =
                                                          [this, weak = alive_.weak()](std::string path) {
                                                            if (weak.alive()) uploadAvatar(std::move(path));
                                                          },
                                                      .onAvatarRemove =
                                                          [this, weak = alive_.weak()] {
                                                            if (weak.alive()) removeAvatar();
                                                          },
                                                  });
  engine::JobOutcome<bool> closed = co_await engine::settle(std::move(sheet));
  // Reached after a failure as well, because settle() does not throw; from here on a failed edit
  // is told by the screen again.
  --editSheets_;
  if (closed.failed()) std::rethrow_exception(closed.error());
}

// avatarSaving is a count, so with two changes running the spinner stays until both have ended.
bool ProfileScreen::avatarBusy() const { return container_.read(profileEditsProvider).avatarSaving > 0; }

void ProfileScreen::uploadAvatar(std::string path) {
  // A path means a new picture; removeAvatar() passes none to the same coroutine, so both share
  // the error message below.
  engine::spawn(runAvatar(std::move(path)), alive_, "avatar");
}
void ProfileScreen::removeAvatar() { engine::spawn(runAvatar(std::nullopt), alive_, "avatar"); }

engine::Task<void> ProfileScreen::runAvatar(std::optional<std::string> path) {
  // The change is the session's: it lands when this screen has gone; the spinner follows its state.
  engine::Task<void> changing =
      container_.read(profileEditsProvider.notifier()).changeAvatar(std::move(path));
  const engine::JobOutcome<void> changed = co_await engine::settle(std::move(changing));
  // This uses the screen after a wait, which is why both callers start the coroutine through
  // spawn() with alive_.
  if (changed.failed()) widgets::showApiErrorNotification(*this, *texts_, changed.error());
}

void ProfileScreen::checkTimezone(const BasicProfile& profile) {
  const std::shared_ptr<engine::platform::LocalTimeZone> zone = container_.read(localTimeZoneProvider);
  // Without a time zone source there is nothing to compare, and the profile keeps its own.
  if (!zone) return;
  std::string desktop = zone->ianaName();
  // This also ends the round: adopting the desktop's zone changes the profile, which brings
  // renderProfile() back here, and now the two names are equal.
  if (desktop == profile.timezone) return;
  engine::spawn(updateTimezone(std::move(desktop)), alive_, "profile time zone");
}

engine::Task<void> ProfileScreen::updateTimezone(std::string name) {
  // Logged by the edits' notifier; nothing to tell the user.
  engine::Task<void> adopting =
      container_.read(profileEditsProvider.notifier()).adoptTimeZone(std::move(name));
  (void)co_await engine::settle(std::move(adopting));
}

}  // namespace velmora::profile
