/*
 * Builds the two sheet panels and keeps a modal's action row out of the part that scrolls. Each
 * constructor packs its fixed top first and then hands the content to scrollContent, which
 * detaches the action row, puts the rest in the scroller and packs the row below it. The row is
 * found by a mark stored on the widget or by its shape and style classes, so both must be in place
 * before the panel is built. detachModalActions takes a reference that packModalActions releases,
 * so the two calls belong together.
 */
#include "clientcore/core/widgets/app_sheet_panels.h"

#include <gtkmm/adjustment.h>
#include <gtkmm/button.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::widgets {
namespace {

Gtk::Label* makeTitle(const std::string& text) {
  auto* title = Gtk::make_managed<Gtk::Label>(text);
  title->set_xalign(0);
  title->set_line_wrap(true);
  title->set_hexpand(true);
  theme::applyTextRole(*title, theme::TextRole::titleLarge);
  theme::setCssClass(*title, theme::css::kTextPrimary);
  markHeading(*title);
  return title;
}

// The content scrolls in the panel; its action row, when it has one, stays below it.
void scrollContent(Gtk::Box& panel, Gtk::ScrolledWindow& scroller, Gtk::Widget& content) {
  scroller.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  // Never a stop of Tab itself: the content's controls are, and its action row below.
  scroller.set_can_focus(false);
  // The panel asks for the content's full natural height and scrolls only when it is given less.
  scroller.set_propagate_natural_height(true);
  scroller.set_vexpand(true);
  // Comes before content.show(): shown() counts children that are not visible yet only while their
  // parent is hidden too.
  Gtk::Widget* actions = detachModalActions(content, 16);
  // The 16 px at the bottom belong to whichever part comes last: the action row, which got them
  // when detached, or else the content.
  content.set_margin_bottom(actions ? 0 : 16);
  scroller.add(content);
  content.show();
  scroller.show();
  panel.pack_start(scroller, Gtk::PACK_EXPAND_WIDGET);
  if (actions) packModalActions(panel, scroller, *actions);
}

// Object data key written by markModalActions; the searches below test only that its value is not
// null.
constexpr const char* kModalActionsKey = "velmora-modal-actions";

// Goes by style class, so a button counts only once its filled or destructive class is set.
bool isMainButton(Gtk::Widget& widget) {
  if (!dynamic_cast<Gtk::Button*>(&widget)) return false;
  auto style = widget.get_style_context();
  return style->has_class(std::string(theme::css::kFilledButton)) ||
         style->has_class(std::string(theme::css::kDestructiveButton));
}

// A main button, or a row of buttons (rows of rows too) with a main button among them.
// Whether `child` of `parent` is or will be shown: a content not shown yet is shown whole with its panel.
bool shown(Gtk::Widget& parent, Gtk::Widget& child) {
  return child.get_visible() || (!parent.get_visible() && !child.get_no_show_all());
}

// One shown child that is neither a button nor a box rules the row out. Cancel beside a filled
// Save passes, a label beside Save does not, and neither does Cancel alone.
bool isActionRow(Gtk::Widget& widget) {
  if (g_object_get_data(G_OBJECT(widget.gobj()), kModalActionsKey)) return true;
  if (isMainButton(widget)) return true;
  auto* box = dynamic_cast<Gtk::Box*>(&widget);
  if (!box || box->get_orientation() != Gtk::ORIENTATION_HORIZONTAL) return false;
  bool main = false;
  for (Gtk::Widget* child : box->get_children()) {
    if (!shown(*box, *child)) continue;
    if (!dynamic_cast<Gtk::Button*>(child) && !dynamic_cast<Gtk::Box*>(child)) return false;
    if (dynamic_cast<Gtk::Box*>(child) && !isActionRow(*child)) return false;
    // A nested box that gets this far has passed isActionRow itself, so it counts as a main
    // button.
    main = main || isMainButton(*child) || dynamic_cast<Gtk::Box*>(child);
  }
  return main;
}

// Looks for a mark among the direct children first, then goes by layout. It descends only through
// containers with a single child that are not boxes, so a marked row deeper inside a nested box is
// not found. The content itself is never returned, only something within it.
Gtk::Widget* findActions(Gtk::Widget& content) {
  auto* container = dynamic_cast<Gtk::Container*>(&content);
  if (!container) return nullptr;
  std::vector<Gtk::Widget*> children = container->get_children();
  for (Gtk::Widget* child : children)
    if (g_object_get_data(G_OBJECT(child->gobj()), kModalActionsKey)) return child;
  auto* box = dynamic_cast<Gtk::Box*>(&content);
  if (!box) {
    // A frame around the content (one child): its child's action row.
    return children.size() == 1 ? findActions(*children.front()) : nullptr;
  }
  if (box->get_orientation() != Gtk::ORIENTATION_VERTICAL) return nullptr;
  // The first shown child from the end decides: if it is no action row, earlier children are not
  // tried.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (!shown(*box, **it)) continue;
    // The last child that is packed at the start and shown.
    gboolean expand = FALSE, fill = FALSE;
    guint padding = 0;
    GtkPackType type = GTK_PACK_START;
    gtk_box_query_child_packing(box->gobj(), (*it)->gobj(), &expand, &fill, &padding, &type);
    if (type != GTK_PACK_START) return nullptr;
    return isActionRow(**it) ? *it : nullptr;
  }
  return nullptr;
}

}  // namespace

void markModalActions(Gtk::Widget& row) {
  // Any non-null pointer would do as the mark; it owns nothing and needs no destroy function.
  g_object_set_data(G_OBJECT(row.gobj()), kModalActionsKey, GINT_TO_POINTER(1));
}

// The row comes back without a parent and with a reference held for the caller, which
// packModalActions gives up after packing.
Gtk::Widget* detachModalActions(Gtk::Widget& content, int bottom) {
  Gtk::Widget* row = findActions(content);
  if (!row) return nullptr;
  auto* parent = row->get_parent();
  int start = 0, end = 0;
  // Adds up the side margins of every container from the row's parent to content inclusive, since
  // the row loses them on leaving. With 24 on content and 4 on an inner box, the row's start
  // margin grows by 28.
  for (Gtk::Widget* w = row->get_parent(); w; w = w->get_parent()) {
    start += w->get_margin_start();
    end += w->get_margin_end();
    if (w == &content) break;
  }
  int gap = row->get_margin_top();
  if (auto* box = dynamic_cast<Gtk::Box*>(parent)) gap += box->get_spacing();
  // Removal drops the container's hold on the row, which could destroy a managed widget without
  // this reference.
  row->reference();
  parent->remove(*row);
  row->set_margin_start(row->get_margin_start() + start);
  row->set_margin_end(row->get_margin_end() + end);
  // At least 16 px stay above the row: a margin of 8 and a spacing of 12 give 20, while 4 and 0
  // give 16.
  row->set_margin_top(std::max(gap, 16));
  row->set_margin_bottom(row->get_margin_bottom() + bottom);
  return row;
}

void packModalActions(Gtk::Box& panel, Gtk::ScrolledWindow& scroller, Gtk::Widget& actions) {
  auto* line = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
  theme::setCssClass(*line, theme::css::kRowDivider);
  panel.pack_start(*line, Gtk::PACK_SHRINK);
  panel.pack_start(actions, Gtk::PACK_SHRINK);
  // Only after packing, when the panel holds the row itself; this releases the reference taken in
  // detachModalActions.
  actions.unreference();
  actions.show();
  line->show();
  // The hairline shows while part of the content lies below the visible part; it keeps its place when it
  // does not, so that the panel's layout never changes with the scrolling.
  auto adjustment = scroller.get_vadjustment();
  auto follow = [line, adjustment] {
    // The 1 px of slack keeps fractional positions at the end from counting as more content. With
    // an upper of 600 and a page of 400, the line shows at value 0 and is hidden at 200.
    const bool below = adjustment->get_value() + adjustment->get_page_size() < adjustment->get_upper() - 1;
    line->set_opacity(below ? 1 : 0);
  };
  follow();
  // This signal reports a new content or page size, the next one scrolling; either can change
  // whether something lies below.
  adjustment->signal_changed().connect(follow);
  adjustment->signal_value_changed().connect(follow);
}

void setCornerRadius(Gtk::Widget& widget, int radius, bool topOnly) {
  // The stylesheet already gives 20, so no provider is needed.
  if (radius == 20) return;
  auto provider = Gtk::CssProvider::create();
  const std::string r = std::to_string(radius) + "px";
  // CSS lists corners clockwise from the top left, so a top-only radius of 12 becomes "12px 12px 0
  // 0".
  provider->load_from_data("* { border-radius: " + (topOnly ? r + " " + r + " 0 0" : r) + "; }");
  // A provider on one style context styles that widget and not its children; the priority one step
  // higher wins over rules at application level.
  widget.get_style_context()->add_provider(provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
}

AppBottomSheet::AppBottomSheet(Gtk::Widget& content, const SheetPanelOptions& options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  theme::setCssClass(*this, theme::css::kSheetPanel);
  setCornerRadius(*this, options.borderRadius, true);
  markDialog(*this, options.title.value_or(""));

  theme::setCssClass(handle_, theme::css::kSheetHandle);
  handle_.set_size_request(40, 4);
  handle_.set_halign(Gtk::ALIGN_CENTER);
  handle_.set_margin_top(8);
  handle_.set_margin_bottom(16);
  top_.pack_start(handle_, Gtk::PACK_SHRINK);
  if (options.title) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->set_margin_start(24);
    row->set_margin_end(24);
    row->set_margin_bottom(16);
    row->pack_start(*makeTitle(*options.title), Gtk::PACK_EXPAND_WIDGET);
    if (options.trailing) row->pack_end(*options.trailing, Gtk::PACK_SHRINK);
    top_.pack_start(*row, Gtk::PACK_SHRINK);
  }
  // Without a visible window the box takes pointer events but paints nothing, so the panel's
  // background shows through.
  dragArea_.set_visible_window(false);
  dragArea_.add(top_);
  pack_start(dragArea_, Gtk::PACK_SHRINK);
  scrollContent(*this, scroller_, content);
  show_all();
}

AppDialogSheet::AppDialogSheet(Gtk::Widget& content, const SheetPanelOptions& options, bool showCloseButton,
                               const AppLocalizations& texts, engine::DialogHandle handle)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  theme::setCssClass(*this, theme::css::kDialogPanel);
  setCornerRadius(*this, options.borderRadius, false);
  markDialog(*this, options.title.value_or(""));
  set_margin_top(0);
  // A child rather than a top margin, because a margin would lie outside the panel's painted
  // background.
  auto* spacer = Gtk::make_managed<Gtk::Box>();
  spacer->set_size_request(-1, 16);
  pack_start(*spacer, Gtk::PACK_SHRINK);
  // Without a title the header exists only to carry the close button, and the expanding gap below
  // pushes that to the end.
  const bool header = options.title || (!options.trailing && showCloseButton);
  if (header) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->set_margin_start(24);
    row->set_margin_end(12);
    row->set_margin_bottom(8);
    if (options.title) {
      row->pack_start(*makeTitle(*options.title), Gtk::PACK_EXPAND_WIDGET);
    } else {
      auto* gap = Gtk::make_managed<Gtk::Box>();
      gap->set_hexpand(true);
      row->pack_start(*gap, Gtk::PACK_EXPAND_WIDGET);
    }
    // A trailing view takes the close button's place, and close_ then stays null.
    if (options.trailing) {
      row->pack_end(*options.trailing, Gtk::PACK_SHRINK);
    } else if (showCloseButton) {
      auto* close = Gtk::make_managed<Gtk::Button>();
      close->set_image(*makeGlyph(Glyph::close, 24));
      close->set_always_show_image(true);
      close->set_relief(Gtk::RELIEF_NONE);
      close->set_tooltip_text(texts.commonClose());
      close->set_valign(Gtk::ALIGN_START);
      setAccessibleName(*close, texts.commonClose());
      theme::setCssClass(*close, theme::css::kIconButton);
      // The handle is captured by value, so the button does not depend on the constructor's
      // parameter.
      close->signal_clicked().connect([handle] { handle.dismiss(); });
      row->pack_end(*close, Gtk::PACK_SHRINK);
      close_ = close;
    }
    pack_start(*row, Gtk::PACK_SHRINK);
  }
  scrollContent(*this, scroller_, content);
  show_all();
}

}  // namespace velmora::widgets
