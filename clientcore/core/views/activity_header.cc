#include "clientcore/core/views/activity_header.h"

#include <glibmm/main.h>
#include <gtkmm/menuitem.h>

#include <algorithm>
#include <cmath>

#include "clientcore/core/i18n/number_format_helpers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/activity_header_host.h"
#include "clientcore/core/views/state/activity_header_layout.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/chrome_top_margin.h"
#include "clientcore/core/widgets/glass_tab_slot.h"
#include "clientcore/core/widgets/widget_css.h"

namespace velmora::widgets {
namespace {

// The room kept at the header's end, besides the status band's end clearance.
constexpr int kEndGap = 16;
constexpr int kToolSize = 48;

void makeTool(Gtk::Button& button, Glyph glyph, const std::string& label, const std::string& id) {
  button.set_image(*makeGlyph(glyph, 22));
  button.set_always_show_image(true);
  button.set_relief(Gtk::RELIEF_NONE);
  button.set_size_request(kToolSize, kToolSize);
  button.set_tooltip_text(label);
  theme::setCssClass(button, theme::css::kIconButton);
  setAccessibleName(button, label);
  setAutomationId(button, id);
}

}  // namespace

ActivityHeader::ActivityHeader(const AppLocalizations& texts, ActivityHeaderOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4), texts_(texts), options_(std::move(options)) {
  set_margin_top(8);
  set_margin_bottom(8);
  setAutomationId(*this, "activity.header." + std::to_string(options_.view));
  makeTool(shortcut_, options_.shortcutIcon, options_.shortcutLabel, "activity.shortcut");
  if (options_.shortcutHint)
    shortcut_.set_tooltip_text(options_.shortcutLabel + "\n" + *options_.shortcutHint);
  shortcut_.signal_clicked().connect([this] {
    if (options_.onShortcut) options_.onShortcut();
  });
  makeTool(search_, Glyph::magnifyingGlass, texts_.activitySearch(), "activity.search");
  search_.signal_clicked().connect([this] {
    if (options_.onSearch) options_.onSearch();
  });
  makeTool(filter_, Glyph::funnelSimple, texts_.activityFilter(), "activity.filter");
  // The count of filters that are on, beside the glyph; none while no filter is on.
  if (options_.filterCount > 0) {
    const std::string count = i18n::formatCount(i18n::FormatScope{.catalog = &texts_}, options_.filterCount);
    filter_.set_label(count);
    filter_.set_image_position(Gtk::POS_LEFT);
    setAccessibleName(filter_, texts_.activityFilter() + " (" + count + ")");
  }
  filter_.signal_clicked().connect([this] {
    if (options_.onFilter) options_.onFilter();
  });
  more_.set_image(*makeGlyph(Glyph::dotsThree, 22));
  more_.set_relief(Gtk::RELIEF_NONE);
  more_.set_size_request(kToolSize, kToolSize);
  more_.set_tooltip_text(texts_.commonMore());
  theme::setCssClass(more_, theme::css::kIconButton);
  setAccessibleName(more_, texts_.commonMore());
  setAutomationId(more_, "activity.more");
  for (const ActivityMenuItem& item : options_.menuItems) {
    auto* entry = Gtk::make_managed<Gtk::MenuItem>(item.label);
    setAutomationId(*entry, "activity.more." + item.id);
    entry->signal_activate().connect([this, id = item.id] {
      if (options_.onMenuSelected) options_.onMenuSelected(id);
    });
    menu_.append(*entry);
  }
  menu_.set_size_request(200, -1);
  menu_.show_all();
  more_.set_popup(menu_);
  more_.set_sensitive(!options_.menuItems.empty());
  toolsRow_.pack_start(shortcut_, Gtk::PACK_SHRINK);
  toolsRow_.pack_start(search_, Gtk::PACK_SHRINK);
  toolsRow_.pack_start(filter_, Gtk::PACK_SHRINK);
  toolsRow_.pack_start(more_, Gtk::PACK_SHRINK);
  toolsRow_.set_halign(Gtk::ALIGN_END);
  toolsRow_.set_valign(Gtk::ALIGN_CENTER);
  toolsRow_.set_margin_end(endGap_);
  slot_.set_hexpand(true);
  slot_.set_valign(Gtk::ALIGN_CENTER);
  if (options_.searchField) {
    options_.searchField->set_hexpand(true);
    options_.searchField->set_margin_start(16);
    slot_.pack_start(*options_.searchField, Gtk::PACK_EXPAND_WIDGET);
  }
  // The switcher asks for its natural width but holds no window wider than its tools: narrower, the header
  // moves the tools above it.
  slotView_.set_policy(Gtk::POLICY_EXTERNAL, Gtk::POLICY_NEVER);
  slotView_.set_propagate_natural_width(true);
  slotView_.set_shadow_type(Gtk::SHADOW_NONE);
  slotView_.set_hexpand(true);
  slotView_.add(slot_);
  mainRow_.pack_start(slotView_, Gtk::PACK_EXPAND_WIDGET);
  trayTools_ = Gtk::make_managed<TrayActions>(toolActions(), true);
  mainRow_.pack_start(*trayTools_, Gtk::PACK_SHRINK);
  // Two rows until the first layout shows that one fits: a narrow window is never held wider by the tools.
  toolsRow_.set_margin_start(16);
  pack_start(toolsRow_, Gtk::PACK_SHRINK);
  pack_start(mainRow_, Gtk::PACK_SHRINK);
  oneRow_ = false;
  palette_ = followPalette(*this, [this](const theme::AppColors&, theme::Brightness) { restyle(); });
  // The form follows the chrome around the header: the compact layout hands it the tools scope.
  scopes_ = chrome_scopes::listenForChanges([this] { scheduleArrange(); });
  restyle();
  show_all();
}

ActivityHeader::~ActivityHeader() {
  pending_.disconnect();
  if (host_) host_->detachHeader(*this);
}

TrayActionList ActivityHeader::toolActions() const {
  TrayActionList actions;
  actions.push_back(TrayAction{.icon = options_.shortcutIcon,
                               .label = options_.shortcutLabel,
                               .id = "activity.shortcut",
                               .hint = options_.shortcutHint,
                               .onPressed = options_.onShortcut,
                               .active = options_.shortcutActive,
                               .countsAsFilter = options_.shortcutCountsAsFilter});
  actions.push_back(TrayAction{.icon = Glyph::magnifyingGlass,
                               .label = texts_.activitySearch(),
                               .id = "activity.search",
                               .onPressed = options_.onSearch,
                               .active = options_.searchActive,
                               .closesTools = true});
  actions.push_back(TrayAction{.icon = Glyph::funnelSimple,
                               .label = texts_.activityFilter(),
                               .id = "activity.filter",
                               .onPressed = options_.onFilter,
                               .active = options_.filterCount > 0,
                               .badge = options_.filterCount});
  std::vector<GlassMenuItem> items;
  for (const ActivityMenuItem& item : options_.menuItems)
    items.push_back({.id = item.id, .title = item.label});
  actions.push_back(TrayAction{.icon = Glyph::dotsThree,
                               .label = texts_.commonMore(),
                               .id = "activity.more",
                               .items = std::move(items),
                               .onSelected = options_.onMenuSelected});
  return actions;
}

bool ActivityHeader::toolsShown() const { return toolsRow_.get_visible() && toolsRow_.get_parent(); }

void ActivityHeader::restyle() {
  theme::setCssClass(shortcut_, theme::css::kAccentText, options_.shortcutActive);
  theme::setCssClass(search_, theme::css::kAccentText, options_.searchActive);
  theme::setCssClass(filter_, theme::css::kAccentText, options_.filterCount >= 1);
}

void ActivityHeader::holdSwitcher(Gtk::Widget& switcher) {
  // The view's open search field takes the switcher's place.
  if (options_.searchField) return;
  if (switcher.get_parent() == &slot_) return;
  if (Gtk::Container* parent = switcher.get_parent()) parent->remove(switcher);
  slot_.set_size_request(-1, -1);
  placeInSlot(switcher);
  slot_.pack_start(switcher, Gtk::PACK_EXPAND_WIDGET);
  switcher.show();
}

void ActivityHeader::placeInSlot(Gtk::Widget& widget) {
  // The compact form spans the header inside the glass header padding (which clears the status items unless
  // a dual-screen bar carries them); the row forms give the switcher its own width, the two-row form the end
  // gap.
  if (compact_) {
    const Insets padding = glassHeaderPadding(*this, !hasDualScreenBar(*this));
    widget.set_halign(Gtk::ALIGN_FILL);
    widget.set_margin_start(padding.start);
    widget.set_margin_end(padding.end);
    return;
  }
  widget.set_halign(Gtk::ALIGN_START);
  widget.set_margin_start(16);
  widget.set_margin_end(oneRow_ ? 16 : endGap_);
}

void ActivityHeader::releaseSwitcher(Gtk::Widget& switcher) {
  if (switcher.get_parent() == &slot_) slot_.remove(switcher);
}

void ActivityHeader::reserveSwitcherHeight(int height) {
  if (options_.searchField) return;
  slot_.set_size_request(-1, height > 0 ? height : -1);
}

void ActivityHeader::on_hierarchy_changed(Gtk::Widget* previousToplevel) {
  Gtk::Box::on_hierarchy_changed(previousToplevel);
  ActivityHeaderHost* host = ActivityHeaderHost::of(*this);
  if (host == host_) return;
  if (host_) host_->detachHeader(*this);
  host_ = host;
  if (host_) host_->attachHeader(*this);
}

void ActivityHeader::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  scheduleArrange();
}

void ActivityHeader::scheduleArrange() {
  if (pending_.connected()) return;
  // Decided and rearranged after this layout, never inside it.
  pending_ = Glib::signal_idle().connect([this] {
    // Inside a compact window's tab (or a dual-screen layout) the chrome carries the tools.
    const bool compact = hasBottomBarTools(*this) || hasDualScreenBar(*this);
    endGap_ = static_cast<int>(std::lround(StatusBand::endClearanceOf(*this))) + kEndGap;
    int switcherWidth = 0;
    for (Gtk::Widget* child : slot_.get_children()) {
      int minimum = 0, natural = 0;
      child->get_preferred_width(minimum, natural);
      switcherWidth = std::max(switcherWidth, natural);
    }
    const bool oneRow = activityHeaderFitsOneRow(switcherWidth, endGap_, get_allocated_width());
    if (!arranged_ || oneRow != oneRow_ || compact != compact_ || toolsRow_.get_margin_end() != endGap_)
      arrange(oneRow, compact);
    return false;
  });
}

void ActivityHeader::arrange(bool oneRow, bool compact) {
  arranged_ = true;
  oneRow_ = oneRow;
  compact_ = compact;
  if (Gtk::Container* parent = toolsRow_.get_parent()) parent->remove(toolsRow_);
  // The compact form's switcher spans the header; the row forms give it its own width.
  for (Gtk::Widget* child : slot_.get_children()) placeInSlot(*child);
  toolsRow_.set_margin_end(endGap_);
  if (compact) {
    // The compact window's tools live in the bottom bar's tray; the header keeps only the switcher.
    return;
  }
  if (oneRow) {
    mainRow_.pack_end(toolsRow_, Gtk::PACK_SHRINK);
  } else {
    toolsRow_.set_margin_start(16);
    pack_start(toolsRow_, Gtk::PACK_SHRINK);
    reorder_child(toolsRow_, 0);
  }
  toolsRow_.show_all();
}

}  // namespace velmora::widgets
