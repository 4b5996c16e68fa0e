/*
 * Builds the list of specimens that the gallery can show. Each entry pairs an id, a title and a
 * size with a function that builds a page and, for modals and notices, a second function that acts
 * on the Stage once there is a page to open over. The builders are stored and not called here, so
 * a page's widgets come into being when its entry is used, and GTK must be running by then.
 * Widgets are made as managed ones and handed on as raw pointers: whichever container receives one
 * owns it. English texts and one provider container live in function statics, made on first use
 * and kept until exit.
 */
#include "tools/gallery/specimens.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/entry.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/label.h>
#include <gtkmm/listbox.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/radiobutton.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/spinner.h>
#include <gtkmm/switch.h>

#include "clientcore/core/adaptive/master_detail_layout.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/theme/app_icon_tone.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/legal_links_footer.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/dialog_field.h"
#include "clientcore/core/widgets/empty_state.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/page_frame.h"
#include "clientcore/core/widgets/paginated_list_view.h"
#include "clientcore/core/widgets/pending_text_line.h"
#include "clientcore/core/widgets/pickers/glass_pickers.h"
#include "clientcore/core/widgets/settings_placeholders.h"
#include "clientcore/core/widgets/skeletons/layout_ghost.h"
#include "clientcore/core/widgets/skeletons/screen_skeletons.h"
#include "clientcore/core/widgets/velmora_logo.h"
#include "clientcore/features/auth/widgets/auth_layouts.h"
#include "engine/async/errors.h"
#include "engine/async/spawn.h"
#include "engine/state/provider_container.h"
#include "tools/gallery/domain_specimens.h"
#include "tools/gallery/glass_specimens.h"
#include "tools/gallery/icon_specimens.h"
#include "tools/gallery/list_and_field_specimens.h"
#include "tools/gallery/specimen_parts.h"

namespace velmora::gallery {
namespace {

using theme::TextRole;

// Starts a modal whose answer nobody reads. The openers below return tasks with different result
// types, so this is a template that reduces each of them to a plain Task<void> for spawn. Control
// comes back to the caller without waiting for the modal to close.
template <typename T>
void openAndForget(engine::Task<T> task) {
  // The lambda captures nothing and gets the task as a parameter. Parameters are moved into the
  // coroutine's own frame and live until it ends, whereas a capture would sit in the lambda
  // object, which is gone at the end of this statement while the modal may still be open.
  engine::spawn(
      [](engine::Task<T> inner) -> engine::Task<void> { (void)co_await std::move(inner); }(std::move(task)),
      "gallery modal");
}

// Sets the margins on the widget itself and adds no wrapper, then returns the same pointer so that
// the call can be nested in another one. Margins set earlier on that widget are overwritten.
Gtk::Widget* padded(Gtk::Widget* content, int padding = 32) {
  content->set_margin_start(padding);
  content->set_margin_end(padding);
  content->set_margin_top(padding);
  content->set_margin_bottom(padding);
  return content;
}

// Stacks a small caption over the body with 12 pixels between them. The body must not have a
// parent yet, because packing it here gives it one. Both parts shrink, so spare height in the page
// does not stretch them.
Gtk::Box* section(const std::string& title, Gtk::Widget* body) {
  auto* box = column(12);
  box->pack_start(*text(title, TextRole::labelMedium, theme::css::kTextTertiary), Gtk::PACK_SHRINK);
  box->pack_start(*body, Gtk::PACK_SHRINK);
  return box;
}

// A swatch of one palette role, drawn from the current theme.
class Swatch : public Gtk::Box {
 public:
  // The draw handler captures this without any later disconnect. That holds because area_ is a
  // member: its signal ends together with the swatch, so the handler has no chance to run on a
  // swatch that is gone.
  explicit Swatch(const theme::ColorRole& role) : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 6), role_(role) {
    area_.set_size_request(112, 56);
    area_.signal_draw().connect([this](const Cairo::RefPtr<Cairo::Context>& cr) {
      // The colours are looked up on each draw and not stored in the constructor, so a redraw
      // after a theme change shows the new palette.
      const theme::AppColors& colors = theme::AppTheme::colorsOf(area_);
      // role_.member is a pointer to a field of AppColors, and this picks that field out of the
      // palette just looked up. One class can therefore draw any role.
      const theme::Argb c = colors.*(role_.member);
      // The size is the one GTK has allocated, which can be larger than the 112 by 56 requested.
      // The half pixel in the arcs below centres the 1 pixel outline on a pixel row: with a height
      // of 56 the top edge runs at 0.5 and covers 0 to 1, and the bottom edge runs at 55.5 and
      // covers 55 to 56.
      const double w = area_.get_allocated_width(), h = area_.get_allocated_height(), r = 12;
      // Starts without a current point, so that the first arc is not joined to an earlier
      // position. The arcs then go clockwise from the top right corner; cairo draws the straight
      // right, bottom and left sides between them, and close_path adds the top one.
      cr->begin_new_sub_path();
      cr->arc(w - r - 0.5, r + 0.5, r, -M_PI / 2, 0);
      cr->arc(w - r - 0.5, h - r - 0.5, r, 0, M_PI / 2);
      cr->arc(r + 0.5, h - r - 0.5, r, M_PI / 2, M_PI);
      cr->arc(r + 0.5, r + 0.5, r, M_PI, 3 * M_PI / 2);
      cr->close_path();
      cr->set_source_rgba(c.r(), c.g(), c.b(), c.a());
      // Keeps the path after filling, since the stroke below draws its outline along the same one.
      // A plain fill would clear it and leave nothing to stroke.
      cr->fill_preserve();
      cr->set_source_rgba(colors.borderStrong.r(), colors.borderStrong.g(), colors.borderStrong.b(),
                          colors.borderStrong.a());
      cr->set_line_width(1);
      cr->stroke();
      // True tells GTK that the drawing is done, so no further handler runs for this draw.
      return true;
    });
    pack_start(area_, Gtk::PACK_SHRINK);
    pack_start(*text(std::string(role.cssName), TextRole::labelSmall, theme::css::kTextSecondary),
               Gtk::PACK_SHRINK);
  }

 private:
  // Held by value, because the draw handler reads it long after the constructor's reference
  // argument has gone out of use.
  theme::ColorRole role_;
  Gtk::DrawingArea area_;
};

// Shows the palette first and the type scale after it. The swatches come from theme::colorRoles(),
// so a role added there appears without a change here, while the text roles are listed by hand and
// a new one needs its own line.
Gtk::Widget* tokensPage() {
  auto* page = column(28);
  page->pack_start(*text("Design tokens", TextRole::headlineLarge), Gtk::PACK_SHRINK);
  auto* swatches = Gtk::make_managed<Gtk::FlowBox>();
  // Swatches are only for looking at; without this a click would mark one as selected.
  swatches->set_selection_mode(Gtk::SELECTION_NONE);
  // This is an upper limit, and the box breaks the line sooner when space is short. Eight swatches
  // of 112 with seven gaps of 12 need at least 980, but the 1024 listed for this page leaves 960
  // after 32 of padding on each side, so fewer fit there.
  swatches->set_max_children_per_line(8);
  swatches->set_column_spacing(12);
  swatches->set_row_spacing(12);
  for (const theme::ColorRole& role : theme::colorRoles()) swatches->add(*Gtk::make_managed<Swatch>(role));
  page->pack_start(*section("PALETTE", swatches), Gtk::PACK_SHRINK);
  auto* type = column(6);
  const std::pair<TextRole, const char*> samples[] = {
      {TextRole::displayMedium, "Display medium"},
      {TextRole::headlineLarge, "Headline large"},
      {TextRole::headlineSmall, "Headline small"},
      {TextRole::titleLarge, "Title large"},
      {TextRole::titleMedium, "Title medium"},
      {TextRole::bodyLarge, "Body large: calls answered while you work"},
      {TextRole::bodyMedium, "Body medium: transcripts and summaries of recorded calls"},
      {TextRole::labelLarge, "Label large"},
      {TextRole::labelMedium, "Label medium"},
      {TextRole::labelSmall, "LABEL SMALL"}};
  for (const auto& [role, sample] : samples) type->pack_start(*text(sample, role), Gtk::PACK_SHRINK);
  // The sample mixes runs of the narrow digit 1 with wider digits, which is where equal digit
  // widths can be seen. The class is set on the label after text() has applied the role and the
  // colour.
  auto* figures = text("Tabular 1,111.00  8:08  10:51", TextRole::bodyLarge, theme::css::kTextSecondary);
  theme::setCssClass(*figures, theme::kTabularClass);
  type->pack_start(*figures, Gtk::PACK_SHRINK);
  page->pack_start(*section("TYPE SCALE", type), Gtk::PACK_SHRINK);
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  // With no horizontal scrolling the page is held to the width of the window, which is what makes
  // the labels wrap and the swatches break into lines. Only the height scrolls.
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->add(*padded(page));
  return scroller;
}

// Makes a button for show: no click handler is connected, so a press changes nothing. The style
// comes from the class alone, and enabled is applied as GTK sensitivity, the same state the app's
// stylesheet can match on.
Gtk::Button* styledButton(const std::string& label, std::string_view css, bool enabled = true) {
  auto* b = Gtk::make_managed<Gtk::Button>(label);
  theme::setCssClass(*b, css);
  b->set_sensitive(enabled);
  return b;
}

// The button kinds, enabled and disabled.
void addButtonSections(Gtk::Box& page) {
  auto* buttons = row(12);
  buttons->pack_start(*styledButton("Save changes", theme::css::kFilledButton), Gtk::PACK_SHRINK);
  buttons->pack_start(*styledButton("Add number", theme::css::kOutlinedButton), Gtk::PACK_SHRINK);
  buttons->pack_start(*styledButton("Learn more", theme::css::kTextButton), Gtk::PACK_SHRINK);
  buttons->pack_start(*styledButton("Delete", theme::css::kDestructiveButton), Gtk::PACK_SHRINK);
  buttons->pack_start(*styledButton("Unavailable", theme::css::kFilledButton, false), Gtk::PACK_SHRINK);
  // Built by hand because styledButton makes a text label and this button has only an image. The
  // tooltip is the one place where its meaning appears in words.
  auto* icon = Gtk::make_managed<Gtk::Button>();
  icon->set_image(*widgets::makeGlyph(widgets::Glyph::close, 24));
  icon->set_tooltip_text("Close");
  theme::setCssClass(*icon, theme::css::kIconButton);
  buttons->pack_start(*icon, Gtk::PACK_SHRINK);
  page.pack_start(*section("BUTTONS", buttons), Gtk::PACK_SHRINK);

  // The same kinds disabled: the fills give way to a neutral one, text and icons take the disabled colour.
  auto* unavailable = row(12);
  unavailable->pack_start(*styledButton("Delete", theme::css::kDestructiveButton, false), Gtk::PACK_SHRINK);
  unavailable->pack_start(*styledButton("Add number", theme::css::kOutlinedButton, false), Gtk::PACK_SHRINK);
  unavailable->pack_start(*styledButton("Learn more", theme::css::kTextButton, false), Gtk::PACK_SHRINK);
  auto* more = Gtk::make_managed<Gtk::Button>();
  more->set_image(*widgets::makeGlyph(widgets::Glyph::dotsThree, 24));
  more->set_tooltip_text("More");
  theme::setCssClass(*more, theme::css::kIconButton);
  // Insensitivity set on the button reaches the image inside it too, so the glyph needs no call of
  // its own.
  more->set_sensitive(false);
  unavailable->pack_start(*more, Gtk::PACK_SHRINK);
  page.pack_start(*section("DISABLED BUTTONS", unavailable), Gtk::PACK_SHRINK);
}

// The fields, the switches and choices, and the progress shown in each state.
void addInputSections(Gtk::Box& page) {
  auto* fields = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  // Gives the four fields the same width, whatever the length of their labels and values.
  fields->set_homogeneous(true);
  auto* empty = Gtk::make_managed<widgets::DialogField>("Calendar name", "");
  empty->entry().set_placeholder_text("Work");
  auto* filled = Gtk::make_managed<widgets::DialogField>("Business name", "Northwind Dental");
  auto* invalid = Gtk::make_managed<widgets::DialogField>("Phone number", "+1 555 01");
  // The class goes on the inner entry and not on the field around it. No validation runs here: the
  // failed state is set by hand, and it stays even if the number is edited.
  theme::setCssClass(invalid->entry(), "error");
  auto* disabled = Gtk::make_managed<widgets::DialogField>("Caller ID", "+1 415 555 0134");
  // Set on the whole field, so the label is disabled along with the entry.
  disabled->set_sensitive(false);
  // Packed with the default expand and fill, unlike the other rows of this page, so that the
  // fields share the full width.
  for (auto* f : {empty, filled, invalid, disabled}) fields->pack_start(*f);
  page.pack_start(*section("FIELDS", fields), Gtk::PACK_SHRINK);

  auto* toggles = row(24);
  auto* on = Gtk::make_managed<Gtk::Switch>();
  on->set_active(true);
  // A switch would otherwise be stretched to the height of the tallest control in the row.
  on->set_valign(Gtk::ALIGN_CENTER);
  auto* off = Gtk::make_managed<Gtk::Switch>();
  off->set_valign(Gtk::ALIGN_CENTER);
  auto* check = Gtk::make_managed<Gtk::CheckButton>("Record calls");
  check->set_active(true);
  auto* uncheck = Gtk::make_managed<Gtk::CheckButton>("Transcribe voicemail");
  auto* radioA = Gtk::make_managed<Gtk::RadioButton>("Monthly");
  auto* radioB = Gtk::make_managed<Gtk::RadioButton>("Yearly");
  // A radio button starts active while it is alone in its group and is switched off on joining
  // another. So Monthly is chosen and Yearly is not, with no set_active call. Weekly and Daily
  // form a second group, which lets the disabled pair show one of each state as well.
  radioB->join_group(*radioA);
  auto* radioC = Gtk::make_managed<Gtk::RadioButton>("Weekly");
  auto* radioD = Gtk::make_managed<Gtk::RadioButton>("Daily");
  radioD->join_group(*radioC);
  radioC->set_sensitive(false);
  radioD->set_sensitive(false);
  // The controls have different classes, so the list type is spelled out; a plain braced list
  // could not be deduced. The order here is the order on screen.
  for (Gtk::Widget* w :
       std::initializer_list<Gtk::Widget*>{on, off, check, uncheck, radioA, radioB, radioC, radioD})
    toggles->pack_start(*w, Gtk::PACK_SHRINK);
  page.pack_start(*section("SWITCHES AND CHOICES", toggles), Gtk::PACK_SHRINK);

  auto* progress = row(24);
  auto* bar = Gtk::make_managed<Gtk::ProgressBar>();
  // The fraction runs from 0 to 1, so the bar is filled to 62 percent. Nothing updates it later.
  bar->set_fraction(0.62);
  // A minimum width of 320; -1 leaves the height to the theme.
  bar->set_size_request(320, -1);
  bar->set_valign(Gtk::ALIGN_CENTER);
  auto* spinner = Gtk::make_managed<Gtk::Spinner>();
  // A spinner stands still until it is started. It is not stopped anywhere on this page, so it
  // turns for as long as it is shown.
  spinner->start();
  progress->pack_start(*bar, Gtk::PACK_SHRINK);
  progress->pack_start(*spinner, Gtk::PACK_SHRINK);
  page.pack_start(*section("PROGRESS", progress), Gtk::PACK_SHRINK);
}

// A list with a selected row inside a card.
Gtk::Widget* listInACard() {
  auto* list = Gtk::make_managed<Gtk::ListBox>();
  const std::pair<const char*, const char*> rows[] = {
      {"Dr. Patel’s office", "Appointment confirmed for Tuesday"},
      {"Unknown caller", "Asked about opening hours"},
      {"Maria Gómez", "Left a voicemail about the invoice"}};
  for (const auto& [title, subtitle] : rows) {
    auto* content = column(2);
    content->set_margin_start(16);
    content->set_margin_end(16);
    content->set_margin_top(10);
    content->set_margin_bottom(10);
    content->pack_start(*text(title, TextRole::titleSmall), Gtk::PACK_SHRINK);
    content->pack_start(*text(subtitle, TextRole::bodyMedium, theme::css::kTextSecondary), Gtk::PACK_SHRINK);
    // The list box wraps each box in a row of its own, and selection works on that row, not on the
    // content added here.
    list->append(*content);
  }
  // Index 1 is the second entry, "Unknown caller". This has to follow the loop: the lookup gives
  // null for a row that does not exist, and the result is dereferenced, so the table must keep at
  // least two entries.
  list->select_row(*list->get_row_at_index(1));
  auto* card = column();
  theme::setCssClass(*card, theme::css::kCard);
  // Insets the list inside the card, so the background of the selected row ends 6 pixels short of
  // the card's edge.
  list->set_margin_start(6);
  list->set_margin_end(6);
  list->set_margin_top(6);
  list->set_margin_bottom(6);
  card->pack_start(*list, Gtk::PACK_SHRINK);
  card->set_size_request(460, -1);
  // Without this the page column would stretch the card to its full width, and the 460 above would
  // act only as a minimum.
  card->set_halign(Gtk::ALIGN_START);
  return card;
}

// The order of the calls is the order of the sections on the page, because each helper packs its
// sections straight into the box it is given.
Gtk::Widget* controlsPage() {
  auto* page = column(28);
  page->pack_start(*text("Controls", TextRole::headlineLarge), Gtk::PACK_SHRINK);
  addButtonSections(*page);
  addInputSections(*page);
  page->pack_start(*section("LIST IN A CARD", listInACard()), Gtk::PACK_SHRINK);

  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  // Asks for the vertical bar even when the content fits, where the other scrolled pages show it
  // only when needed. The bar is thus part of what this page displays.
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_ALWAYS);
  scroller->add(*padded(page));
  return scroller;
}

// A screen of the app as it may look behind a modal: a header and a few conversation cards.
Gtk::Widget* samplePage() {
  // Builds a new set of widgets on each call. The dialog entries all share this builder, and a
  // widget can have only one parent, so a page kept and reused could not serve two of them at
  // once.
  auto* page = column(16);
  page->pack_start(*text("Conversations", TextRole::headlineLarge), Gtk::PACK_SHRINK);
  page->pack_start(
      *text("What your AI receptionist handled today", TextRole::bodyMedium, theme::css::kTextSecondary),
      Gtk::PACK_SHRINK);
  const std::pair<const char*, const char*> items[] = {
      {"Booked a cleaning for Thursday", "Dr. Patel’s office · 9:41"},
      {"Answered a question about parking", "Unknown caller · 9:12"},
      {"Took a message for Sam", "Maria Gómez · Yesterday"},
      {"Rescheduled the 3 pm meeting", "Northwind Dental · Monday"}};
  for (const auto& [title, meta] : items) {
    auto* card = column(4);
    theme::setCssClass(*card, theme::css::kCard);
    // The space around the texts is set on an inner box, because a margin on the card itself would
    // lie outside its background and push the cards apart instead.
    auto* inner = column(4);
    inner->set_margin_start(20);
    inner->set_margin_end(20);
    inner->set_margin_top(16);
    inner->set_margin_bottom(16);
    inner->pack_start(*text(title, TextRole::titleMedium), Gtk::PACK_SHRINK);
    inner->pack_start(*text(meta, TextRole::bodyMedium, theme::css::kTextTertiary), Gtk::PACK_SHRINK);
    card->pack_start(*inner, Gtk::PACK_SHRINK);
    page->pack_start(*card, Gtk::PACK_SHRINK);
  }
  return padded(page, 28);
}

// A list screen with its selected item beside it (or over it in a narrow window).
Gtk::Widget* masterDetailPage(bool withDetail) {
  // Builds the same list in both cases, and withDetail decides whether the layout also gets
  // something to show beside it. The cards have no handlers, so pressing another item does not
  // change the detail.
  auto* list = column(8);
  list->pack_start(*text("Action items", TextRole::headlineSmall), Gtk::PACK_SHRINK);
  for (const char* item :
       {"Call back Dr. Patel’s office", "Send the invoice to Maria", "Confirm Thursday’s cleaning"}) {
    auto* card = column();
    theme::setCssClass(*card, theme::css::kCard);
    auto* label = text(item, TextRole::titleSmall);
    label->set_margin_start(16);
    label->set_margin_end(16);
    label->set_margin_top(14);
    label->set_margin_bottom(14);
    card->pack_start(*label, Gtk::PACK_SHRINK);
    list->pack_start(*card, Gtk::PACK_SHRINK);
  }
  // Looked up once, on the first call, and kept until exit, so later pages reuse it.
  static const std::unique_ptr<AppLocalizations> texts =
      i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  auto* layout = Gtk::make_managed<adaptive::MasterDetailLayout>(
      *padded(list, 24), texts->masterDetailLayoutSelectAnItemToViewDetails(), texts->commonClose());
  if (withDetail) {
    auto* detail = column(8);
    detail->pack_start(*text("Call back Dr. Patel’s office", TextRole::headlineSmall), Gtk::PACK_SHRINK);
    detail->pack_start(
        *text("From the call at 9:41 · Due tomorrow", TextRole::bodyMedium, theme::css::kTextTertiary),
        Gtk::PACK_SHRINK);
    detail->pack_start(
        *text("They asked to move the appointment to next week and need a confirmation by phone.",
              TextRole::bodyLarge, theme::css::kTextSecondary),
        Gtk::PACK_SHRINK);
    // The handler is stored in the layout it points to, so the raw pointer is good for as long as
    // the handler exists. Passing nullptr takes the detail away, and nothing here puts it back; a
    // newly built page starts with it again. It is set before the detail, so closing works as soon
    // as there is something to close.
    layout->setOnClose([layout] { layout->setDetail(nullptr); });
    layout->setDetail(padded(detail, 24));
  }
  return layout;
}

// A fixed moment, 31 March 2025 at 14:30, keeps the pickers looking the same on every run. Both
// neighbouring months are shorter, so stepping to April, with its 30 days, starts from a day that
// month does not have.
widgets::CivilDateTime sampleDate() { return {2025, 3, 31, 14, 30}; }

// Builds the content of the bottom sheet. The sheet passes in the handle through which a choice
// closes it, so the buttons need no knowledge of the sheet itself.
Gtk::Widget* sheetChoices(engine::DialogHandle handle) {
  auto* list = column(4);
  for (const char* choice : {"Newest first", "Oldest first", "Unread first", "By caller"}) {
    auto* b = Gtk::make_managed<Gtk::Button>(choice);
    theme::setCssClass(*b, theme::css::kTextButton);
    theme::setCssClass(*b, theme::css::kSecondary);
    b->set_halign(Gtk::ALIGN_FILL);
    // The button fills the width while its label moves to the start, so the whole line can be
    // pressed and the texts line up. get_child is not null here because the button was made with a
    // label.
    b->get_child()->set_halign(Gtk::ALIGN_START);
    // The handle is copied into the handler, which runs after this function has returned. Every
    // choice answers 1, since the opener throws the result away; the value must stay an int to
    // match showAppBottomSheet<int>.
    b->signal_clicked().connect([handle] { handle.close(1); });
    list->pack_start(*b, Gtk::PACK_SHRINK);
  }
  list->set_margin_start(12);
  list->set_margin_end(12);
  return list;
}

// Page frames, states and skeletons.
const AppLocalizations& englishTexts() {
  // The static keeps the texts until exit, so a widget may hold on to the reference returned here.
  // The lookup yields a unique pointer, which turns into a shared one on assignment.
  static const std::shared_ptr<const AppLocalizations> texts =
      i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  return *texts;
}

// Adds no padding of its own, so callers pad the content first. Only the height scrolls, and the
// bar appears only when the content does not fit.
Gtk::Widget* scrolling(Gtk::Widget* content) {
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->add(*content);
  return scroller;
}

// Puts the page background behind the content. Used as the outermost step, after any scrolling or
// width limit, so that the background fills the window and does not scroll away.
Gtk::Widget* onPage(Gtk::Widget* content) { return Gtk::make_managed<widgets::GradientBackground>(*content); }

// Nests the parts from the inside out: the body gets a width limit, then a scrollable centring
// frame, then the background. One builder serves the wide and the compact entry, so the difference
// between them comes from the window size alone. The buttons are for show and delete nothing.
Gtk::Widget* pageFramePage() {
  auto* body = column(16);
  body->pack_start(*Gtk::make_managed<widgets::VelmoraLogo>(64), Gtk::PACK_SHRINK);
  body->pack_start(*text("Delete your account", TextRole::headlineMedium), Gtk::PACK_SHRINK);
  body->pack_start(
      *text("Your numbers are released, recordings and transcripts are deleted, and your plan ends "
            "at the end of the billing period. This can’t be undone.",
            TextRole::bodyLarge, theme::css::kTextSecondary),
      Gtk::PACK_SHRINK);
  auto* actions = row(12);
  actions->pack_start(*styledButton("Delete account", theme::css::kDestructiveButton), Gtk::PACK_SHRINK);
  actions->pack_start(*styledButton("Keep my account", theme::css::kOutlinedButton), Gtk::PACK_SHRINK);
  body->pack_start(*actions, Gtk::PACK_SHRINK);
  auto* content =
      Gtk::make_managed<widgets::ConstrainedContent>(*body, widgets::ConstrainedContent::kPageWidth);
  return onPage(Gtk::make_managed<widgets::ScrollableCenter>(*content));
}

Gtk::Widget* logosPage() {
  auto* logos = row(48);
  logos->set_valign(Gtk::ALIGN_CENTER);
  logos->set_halign(Gtk::ALIGN_CENTER);
  for (int width : {132, 92, 64, 32}) {
    auto* logo = Gtk::make_managed<widgets::VelmoraLogo>(width);
    // Logos of different widths also differ in height; aligning each to the end makes them stand
    // on one lower edge. The centring above applies to the row as a whole.
    logo->set_valign(Gtk::ALIGN_END);
    logos->pack_start(*logo, Gtk::PACK_SHRINK);
  }
  return onPage(logos);
}

// Shows four forms of the empty state: with an icon, with a second action, outlined with an icon
// on the action, and with texts alone. The options use designated initialisers, so fields left out
// keep their defaults, and those given must follow the order in which the struct declares them.
Gtk::Widget* emptyStatesPage() {
  auto* page = column(40);
  // The status page: an icon above the texts, all centred.
  page->pack_start(*Gtk::make_managed<widgets::EmptyState>(widgets::EmptyStateOptions{
                       .icon = widgets::Glyph::bell,
                       .title = "No upcoming reminders",
                       .message = "Reminders you set on calendar events show up here.",
                       .actionLabel = "Add reminder",
                       .onAction = [] {}}),
                   Gtk::PACK_SHRINK);
  page->pack_start(*Gtk::make_managed<widgets::EmptyState>(widgets::EmptyStateOptions{
                       .title = "No conversations yet",
                       .message = "Calls your AI receptionist answers show up here with a summary.",
                       .actionLabel = "Set up receptionist",
                       .onAction = [] {},
                       .secondaryActionLabel = "Learn more",
                       .onSecondaryAction = [] {}}),
                   Gtk::PACK_SHRINK);
  page->pack_start(*Gtk::make_managed<widgets::EmptyState>(
                       widgets::EmptyStateOptions{.title = "No phone numbers",
                                                  .message = "Add a number so your AI can take calls.",
                                                  .actionLabel = "Add number",
                                                  .onAction = [] {},
                                                  .actionIcon = widgets::Glyph::arrowClockwise,
                                                  .outlined = true}),
                   Gtk::PACK_SHRINK);
  // Neither a label nor a callback is given, which is the form for a page where the user has
  // nothing to do.
  page->pack_start(*Gtk::make_managed<widgets::EmptyState>(widgets::EmptyStateOptions{
                       .title = "Nothing due today", .message = "Action items from your calls appear here."}),
                   Gtk::PACK_SHRINK);
  // The page is padded before it is wrapped, so the margins come out of the 600 given to the
  // wrapper: 600 less 24 on each side leaves 552 for the content.
  auto* content = Gtk::make_managed<widgets::ConstrainedContent>(*padded(page, 24), 600);
  return onPage(scrolling(content));
}

Gtk::Widget* recoveryPage() {
  const AppLocalizations& t = englishTexts();
  auto* page = column(24);
  // The exception is wrapped directly and not thrown, as the view takes an exception_ptr. This one
  // is an error type of the engine; the next is a plain runtime_error with a title supplied by the
  // page. Retrying calls an empty function, so the failure stays on screen.
  page->pack_start(*Gtk::make_managed<widgets::RecoveryErrorView>(
                       std::make_exception_ptr(engine::TimeoutError()), [] {}, t),
                   Gtk::PACK_SHRINK);
  page->pack_start(*Gtk::make_managed<widgets::RecoveryErrorView>(
                       std::make_exception_ptr(std::runtime_error("not shown")), [] {}, t,
                       widgets::RecoveryErrorOptions{.errorTitle = "Couldn’t load your call tasks"}),
                   Gtk::PACK_SHRINK);
  auto* card = column();
  theme::setCssClass(*card, theme::css::kCard);
  for (const char* item : {"Follow up with new leads", "Confirm appointments"}) {
    auto* label = text(item, TextRole::titleSmall);
    label->set_margin_start(16);
    label->set_margin_top(14);
    label->set_margin_bottom(14);
    card->pack_start(*label, Gtk::PACK_SHRINK);
  }
  auto* kept = Gtk::make_managed<widgets::RecoverableContent>(
      *card, [] {}, i18n::lookupAppLocalizations(i18n::parseLocaleTag("en")), std::string("Couldn’t refresh"),
      true);
  // The error is set once the card is already inside, which is the case on display: content that
  // had loaded before a refresh failed. The retry callback is empty, so nothing clears it.
  kept->setError(std::make_exception_ptr(engine::TimeoutError()));
  page->pack_start(*section("KEPT UNDER A FAILURE", kept), Gtk::PACK_SHRINK);
  auto* pending = column(12);
  // The same text is used twice, first in a heading role with the minimum width for headings, then
  // in a body role with the default width, so the two can be compared.
  pending->pack_start(
      *Gtk::make_managed<widgets::PendingTextLine>(t.workflowChecking(), TextRole::titleMedium,
                                                   widgets::PendingTextLine::kHeadingMinimumWidth),
      Gtk::PACK_SHRINK);
  pending->pack_start(
      *Gtk::make_managed<widgets::PendingTextLine>(t.workflowChecking(), TextRole::bodyMedium),
      Gtk::PACK_SHRINK);
  page->pack_start(*section("PENDING LINES", pending), Gtk::PACK_SHRINK);
  auto* content = Gtk::make_managed<widgets::ConstrainedContent>(*padded(page, 24), 600);
  return onPage(scrolling(content));
}

Gtk::Widget* rowSkeletonsPage() {
  auto* page = column(24);
  page->pack_start(*section("LIST ROWS", Gtk::make_managed<widgets::ListRowSkeleton>(4)), Gtk::PACK_SHRINK);
  // rowsPerCard holds one number for each card, so {2, 3} asks for two cards, the first with two
  // rows and the second with three.
  page->pack_start(*section("GROUPED ROWS", Gtk::make_managed<widgets::GroupedRowsSkeleton>(
                                                widgets::GroupedRowsOptions{.rowsPerCard = {2, 3},
                                                                            .withTitles = true,
                                                                            .leadingSize = 40,
                                                                            .trailingSize = 24,
                                                                            .dividerIndent = 72})),
                   Gtk::PACK_SHRINK);
  auto* ghosts = row(16);
  // Each ghost is handed a real widget, here a button and below a line of text, built the same way
  // as on a live page. The two also differ in their options: a corner radius for the button, a
  // line height and a width factor for the text.
  ghosts->pack_start(
      *Gtk::make_managed<widgets::LayoutGhost>(*styledButton("Download export", theme::css::kFilledButton),
                                               widgets::LayoutGhostOptions{.radius = 12}),
      Gtk::PACK_SHRINK);
  ghosts->pack_start(*Gtk::make_managed<widgets::LayoutGhost>(
                         *text("Daily code 482 913", TextRole::titleLarge),
                         widgets::LayoutGhostOptions{.lineHeight = 16, .widthFactor = 0.8}),
                     Gtk::PACK_SHRINK);
  page->pack_start(*section("LAYOUT GHOSTS", ghosts), Gtk::PACK_SHRINK);
  auto* content = Gtk::make_managed<widgets::ConstrainedContent>(*padded(page, 24), 600);
  return onPage(scrolling(content));
}

Gtk::Widget* actionsSkeletonsPage() {
  auto* columns = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  // Equal columns for the three layouts. At the listed width of 1280, 32 goes to the outer margins
  // and 32 to the two gaps, which leaves 1216, or about 405 for each.
  columns->set_homogeneous(true);
  for (auto layout : {widgets::ActionsSkeletonLayout::search, widgets::ActionsSkeletonLayout::timeline,
                      widgets::ActionsSkeletonLayout::sections})
    columns->pack_start(*Gtk::make_managed<widgets::ActionsScreenSkeleton>(layout), Gtk::PACK_EXPAND_WIDGET);
  return onPage(padded(columns, 16));
}

Gtk::Widget* settingsPlaceholderPage() {
  auto* page = column();
  page->pack_start(*Gtk::make_managed<widgets::PlaceholderSectionHeader>(), Gtk::PACK_SHRINK);
  // The rows cover a title with a subtitle, a title alone, and a title long enough to need more
  // than one line in a narrow window. Each has its own switch slot, as a widget cannot sit in two
  // rows.
  page->pack_start(
      *Gtk::make_managed<widgets::PlaceholderGroup>(std::vector<Gtk::Widget*>{
          Gtk::make_managed<widgets::TextRowPlaceholder>(
              "Record calls automatically", std::string("Only where both people have agreed to it"),
              Gtk::make_managed<widgets::PlaceholderSwitchSlot>()),
          Gtk::make_managed<widgets::TextRowPlaceholder>("Transcribe voicemail", std::nullopt,
                                                         Gtk::make_managed<widgets::PlaceholderSwitchSlot>()),
          Gtk::make_managed<widgets::TextRowPlaceholder>(
              "Send me a summary after every call that my AI receptionist answers for me", std::nullopt,
              Gtk::make_managed<widgets::PlaceholderSwitchSlot>())}),
      Gtk::PACK_SHRINK);
  auto* second = Gtk::make_managed<widgets::PlaceholderSectionHeader>();
  second->set_margin_top(24);
  page->pack_start(*second, Gtk::PACK_SHRINK);
  std::vector<Gtk::Widget*> devices;
  // Three rows alike, yet each pass makes new widgets, because one row cannot be added to the
  // group three times.
  for (int i = 0; i < 3; ++i) {
    devices.push_back(Gtk::make_managed<widgets::PlaceholderListRow>(
        Gtk::make_managed<widgets::SkeletonCircle>(40), true,
        Gtk::make_managed<widgets::PlaceholderSlot>(*styledButton("Remove", theme::css::kOutlinedButton), 12,
                                                    true)));
  }
  page->pack_start(*Gtk::make_managed<widgets::PlaceholderGroup>(devices, 72), Gtk::PACK_SHRINK);
  auto* content = Gtk::make_managed<widgets::ConstrainedContent>(*padded(page, 24), 600);
  // The whole column is wrapped as one placeholder and goes into the scroller after that, so the
  // placeholder covers the part scrolled out of view as well.
  return onPage(scrolling(Gtk::make_managed<widgets::SettingsPlaceholder>(*content)));
}

// A conversation row of the sample feed.
Gtk::Widget* feedRow(std::size_t index) {
  // Builds one row on request from the list. The table is static, so repeated calls do not set it
  // up again.
  static const std::pair<const char*, const char*> calls[] = {
      {"Booked a cleaning for Thursday", "Dr. Patel’s office · 9:41"},
      {"Answered a question about parking", "Unknown caller · 9:12"},
      {"Took a message for Sam", "Maria Gómez · Yesterday"},
      {"Rescheduled the 3 pm meeting", "Northwind Dental · Monday"},
      {"Confirmed the delivery window", "Harbor Freight · Monday"}};
  // The index wraps around the five entries, so the list can ask for any number of rows: index 5
  // shows entry 0 again and index 6 entry 1. The 5 must change with the table; a larger value
  // would read past its end.
  const auto& [title, meta] = calls[index % 5];
  auto* button = Gtk::make_managed<Gtk::Button>();
  theme::setCssClass(*button, theme::css::kTextButton);
  theme::setCssClass(*button, theme::css::kSecondary);
  auto* content = column(2);
  content->set_margin_top(10);
  content->set_margin_bottom(10);
  content->pack_start(*text(title, TextRole::titleSmall), Gtk::PACK_SHRINK);
  content->pack_start(*text(meta, TextRole::bodyMedium, theme::css::kTextTertiary), Gtk::PACK_SHRINK);
  button->add(*content);
  button->set_margin_start(12);
  button->set_margin_end(12);
  button->set_margin_bottom(4);
  // GTK 3 widgets start hidden, and a show_all on the page reaches only the widgets that exist at
  // that time. A row built later by the list has to show itself and its labels.
  button->show_all();
  return button;
}

// One builder for the three states of a paginated list. The options stay the same throughout, and
// the arguments alone decide whether rows, the loading skeleton or the empty state comes up.
Gtk::Widget* paginatedListPage(std::size_t rows, bool hasMore, bool loading) {
  auto* list = Gtk::make_managed<widgets::PaginatedListView>(widgets::PaginatedListOptions{
      .itemBuilder = feedRow,
      .onLoadMore = [] {},
      .padding = {0, 12, 0, 12},
      .loadingBuilder =
          [] { return Gtk::make_managed<widgets::ListRowSkeleton>(5, true, widgets::Insets::all(16)); },
      .emptyBuilder =
          [] {
            return Gtk::make_managed<widgets::EmptyState>(
                widgets::EmptyStateOptions{.title = "No conversations yet",
                                           .message = "Calls your AI receptionist answers show up here.",
                                           .padding = widgets::Insets::all(24)});
          }});
  // Sets the state once, after the list is built. With 7 rows, more to come and loading, it shows
  // rows while the next page is awaited; 0 rows with loading is the first page; 0 rows with
  // nothing more is the empty list. onLoadMore does nothing, so the state does not move on.
  list->update(rows, hasMore, loading);
  return onPage(list);
}

// The container the gallery's legal links read (no URL launcher: a press shows the failure notification).
engine::ProviderContainer& galleryContainer() {
  // Made on the first call and kept until exit, so it outlives the footers that are given a Ref to
  // it. Every legal links footer in the gallery shares this one container.
  static engine::ProviderContainer container;
  return container;
}

// Returns the shared pointer itself, for widgets that take part in owning the texts; englishTexts
// serves those that take a reference. Each function keeps its own static.
std::shared_ptr<const AppLocalizations> sharedTexts() {
  static const std::shared_ptr<const AppLocalizations> texts =
      i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  return texts;
}

// Builds only the form; signInPage puts the frame around it. The buttons have no handlers, so
// nothing is sent, but the legal links at the bottom are live widgets that read the gallery's
// container.
Gtk::Widget* signInForm() {
  auto* form = column(16);
  auto* logo = Gtk::make_managed<widgets::VelmoraLogo>(64);
  form->pack_start(*logo, Gtk::PACK_SHRINK);
  form->pack_start(*text("Sign in", TextRole::headlineMedium), Gtk::PACK_SHRINK);
  form->pack_start(*Gtk::make_managed<widgets::DialogField>("Email", "sam@northwind.dental"),
                   Gtk::PACK_SHRINK);
  auto* password = Gtk::make_managed<widgets::DialogField>("Password", "correct horse");
  // Shows a mask character for each letter, while the entry still holds the sample text.
  password->entry().set_visibility(false);
  form->pack_start(*password, Gtk::PACK_SHRINK);
  form->pack_start(*styledButton("Continue", theme::css::kFilledButton), Gtk::PACK_SHRINK);
  form->pack_start(*styledButton("Create an account", theme::css::kTextButton), Gtk::PACK_SHRINK);
  form->pack_start(*Gtk::make_managed<widgets::LegalLinksFooter>(engine::Ref(galleryContainer()),
                                                                 sharedTexts(), widgets::LegalLinksOptions{}),
                   Gtk::PACK_SHRINK);
  return form;
}

Gtk::Widget* signInPage() {
  // The form goes into the split layout and that into the shell. The same builder serves the wide
  // and the compact entry, so the arrangement has to follow from the width it is given.
  auto* layout = Gtk::make_managed<auth::AuthSplitLayout>(*signInForm());
  return Gtk::make_managed<auth::AuthShell>(*layout, sharedTexts());
}

Gtk::Widget* legalLinksPage() {
  auto* page = column(24);
  // Goes through the default links, then the ones with the licence, then the licence with short
  // labels. Each footer gets a copy of its options, because the elements of the braced list are
  // gone after the loop.
  for (widgets::LegalLinksOptions options :
       {widgets::LegalLinksOptions{}, widgets::LegalLinksOptions{.includeLicence = true},
        widgets::LegalLinksOptions{.includeLicence = true, .shortLabels = true}}) {
    page->pack_start(*Gtk::make_managed<widgets::LegalLinksFooter>(engine::Ref(galleryContainer()),
                                                                   sharedTexts(), options),
                     Gtk::PACK_SHRINK);
  }
  return onPage(padded(page, 24));
}

Gtk::Widget* dashboardSkeletonPage() { return onPage(Gtk::make_managed<widgets::DashboardSkeleton>(8)); }

// The dialogs, sheets, pickers and notices, each opened over a sample page.
void addDialogSpecimens(std::vector<Specimen>& out) {
  // Returns an opener and does not open anything itself. The flag is copied into the inner lambda,
  // which runs much later, and it switches the title, the message, the button label and the style
  // together, so a "Delete" button cannot end up under the question about leaving.
  auto confirm = [](bool destructive) {
    return [destructive](Stage& stage) {
      openAndForget(widgets::showAppConfirmDialog(
          stage.context(),
          {.title = destructive ? "Delete this template?" : "Leave without saving?",
           .message = destructive ? "Call tasks that use it keep running. This can’t be undone."
                                  : "Your changes to the greeting will be lost.",
           .confirmLabel = destructive ? "Delete" : "Leave",
           .destructive = destructive}));
    };
  };
  // The two entries at this size differ only in the flag; the compact one repeats the destructive
  // form in a narrow window.
  out.push_back({"confirm-dialog", "Confirm dialog", 1024, 720, samplePage, confirm(false)});
  out.push_back({"confirm-dialog-destructive", "Destructive confirm", 1024, 720, samplePage, confirm(true)});
  out.push_back({"confirm-dialog-compact", "Confirm dialog, compact", 420, 820, samplePage, confirm(true)});
  out.push_back({"text-input-dialog", "Text input dialog", 1024, 720, samplePage, [](Stage& stage) {
                   openAndForget(widgets::showAppTextInputDialog(stage.context(), {.title = "Rename calendar",
                                                                                   .label = "Calendar name",
                                                                                   .submitLabel = "Save",
                                                                                   .initialValue = "Work"}));
                 }});
  out.push_back({"permission-dialog", "Permission settings dialog", 1024, 720, samplePage, [](Stage& stage) {
                   openAndForget(widgets::showPermissionSettingsDialog(
                       stage.context(), "Notifications are off",
                       "Turn on notifications in your system settings to hear about missed calls."));
                 }});
  // Captures nothing, so the two entries below can each hold a copy of it. They differ only in
  // window size, which is what separates the compact sheet from the wide one.
  auto sheet = [](Stage& stage) {
    openAndForget(
        widgets::showAppBottomSheet<int>(stage.context(), sheetChoices, {.title = "Sort conversations"}));
  };
  out.push_back({"bottom-sheet-compact", "Sheet, compact", 420, 820, samplePage, sheet});
  out.push_back({"bottom-sheet-wide", "Sheet, wide", 1024, 720, samplePage, sheet});
  auto date = [](Stage& stage) {
    openAndForget(widgets::showGlassDatePicker(stage.context(), sampleDate(), {.localeTag = "en-US"}));
  };
  out.push_back({"date-picker-compact", "Date picker, compact", 420, 960, samplePage, date});
  out.push_back({"date-picker-wide", "Date picker, wide", 1024, 900, samplePage, date});
  out.push_back(
      {"time-picker-12h", "Time picker, 12 hours", 1024, 900, samplePage, [](Stage& stage) {
         // The hours are given as 14 in both time picker entries, and the argument after the time
         // is left empty in both. Only the locale tag differs: "en-US" gives the 12 hour clock,
         // where 14:30 reads 2:30 PM, and "de" the 24 hour one.
         openAndForget(widgets::showGlassTimePicker(stage.context(), {14, 30}, std::nullopt, "en-US"));
       }});
  out.push_back({"time-picker-24h", "Time picker, 24 hours", 420, 960, samplePage, [](Stage& stage) {
                   openAndForget(widgets::showGlassTimePicker(stage.context(), {14, 30}, std::nullopt, "de"));
                 }});
  out.push_back({"month-picker", "Month picker", 1024, 900, samplePage, [](Stage& stage) {
                   openAndForget(widgets::showGlassMonthYearPicker(stage.context(), sampleDate(), "en-US"));
                 }});
  out.push_back({"date-time-picker", "Date and time picker", 1024, 900, samplePage, [](Stage& stage) {
                   // The two dates after the sample are the limits of the range, from the first
                   // minute of 2025 to its last. The sample, 31 March 2025 at 14:30, lies inside
                   // them; if it is ever moved to another year, the limits have to move with it.
                   openAndForget(widgets::showGlassDateTimePicker(stage.context(), sampleDate(),
                                                                  {2025, 1, 1, 0, 0}, {2025, 12, 31, 23, 59},
                                                                  "Call at", "en-US"));
                 }});
  // Three notices are raised one after another on the same page, so their stacking can be seen.
  // They are plain calls on the page and not tasks, which is why openAndForget is not needed here.
  out.push_back({"toasts-wide", "Toasts", 1024, 720, samplePage, [](Stage& stage) {
                   widgets::AppNotificationOverlay::show(stage.page(), "Greeting saved", false, true);
                   widgets::AppNotificationOverlay::show(stage.page(),
                                                         "Couldn’t delete the template. Try again.", true);
                   widgets::AppNotificationOverlay::show(stage.page(), "Copied to the clipboard");
                 }});
  out.push_back({"snack-bar-compact", "Snack bar", 420, 820, samplePage, [](Stage& stage) {
                   widgets::AppNotificationOverlay::show(stage.page(), "Check your connection and try again.",
                                                         true);
                 }});
}

// Page frames, states and skeletons.
void addPageSpecimens(std::vector<Specimen>& out) {
  // The page is itself the specimen in this group, so the opener is nullptr throughout. Where two
  // entries name the same builder, they show one page at two sizes.
  out.push_back({"page-frame-wide", "Page frame", 1024, 720, pageFramePage, nullptr});
  out.push_back({"page-frame-compact", "Page frame, compact", 420, 820, pageFramePage, nullptr});
  out.push_back({"logo", "Logo", 720, 260, logosPage, nullptr});
  out.push_back({"empty-states", "Empty states", 720, 640, emptyStatesPage, nullptr});
  out.push_back({"recovery-states", "Failure and pending states", 720, 820, recoveryPage, nullptr});
  out.push_back({"skeletons-rows", "Row skeletons and ghosts", 720, 900, rowSkeletonsPage, nullptr});
  out.push_back({"skeletons-actions", "Actions screen skeletons", 1280, 720, actionsSkeletonsPage, nullptr});
  out.push_back({"skeletons-dashboard", "Conversations skeleton", 420, 820, dashboardSkeletonPage, nullptr});
  out.push_back({"settings-placeholder", "Settings placeholder", 720, 720, settingsPlaceholderPage, nullptr});
  out.push_back({"sign-in-wide", "Sign-in frame", 1280, 800, signInPage, nullptr});
  out.push_back({"sign-in-compact", "Sign-in frame, compact", 420, 820, signInPage, nullptr});
  out.push_back({"legal-links", "Legal links", 720, 320, legalLinksPage, nullptr});
  // An entry's builder takes no arguments, so a small lambda fixes the row count and the two
  // flags. Seven rows is more than the five sample calls, so the first two appear again at the
  // end.
  out.push_back({"paginated-list-loading-more", "Paginated list, loading more", 420, 820,
                 [] { return paginatedListPage(7, true, true); }, nullptr});
  out.push_back({"paginated-list-first-page", "Paginated list, first page", 720, 640,
                 [] { return paginatedListPage(0, true, true); }, nullptr});
  out.push_back({"paginated-list-empty", "Paginated list, empty", 720, 480,
                 [] { return paginatedListPage(0, false, false); }, nullptr});
  out.push_back({"settings-placeholder-compact", "Settings placeholder, compact", 360, 820,
                 settingsPlaceholderPage, nullptr});
}
}  // namespace

// Returns the entries in the order they are added, tokens and controls first and page frames and
// states last. Each add function appends to the same vector, so moving a call moves its whole
// group. The result is a new list on every call.
std::vector<Specimen> allSpecimens() {
  std::vector<Specimen> out;
  out.push_back({"tokens", "Tokens", 1024, 900, tokensPage, nullptr});
  out.push_back({"controls", "Controls", 1100, 820, controlsPage, nullptr});
  addIconSpecimens(out);
  // The lambdas bind the flag that masterDetailPage needs, so the two entries show the same list
  // at the same size, once with a detail and once without.
  out.push_back(
      {"master-detail-wide", "Master and detail", 1280, 640, [] { return masterDetailPage(true); }, nullptr});
  out.push_back({"master-detail-empty", "Master, no detail", 1280, 640,
                 [] { return masterDetailPage(false); }, nullptr});
  addDialogSpecimens(out);
  addListAndFieldSpecimens(out);
  addDomainSpecimens(out);
  addGlassSpecimens(out);
  addPageSpecimens(out);
  return out;
}

}  // namespace velmora::gallery
