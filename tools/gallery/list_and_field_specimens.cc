/*
 * Builds sample pages for the app's list, field, search, card, header and chip widgets, with fixed
 * data and callbacks that do nothing. Each page function creates a new tree of managed widgets,
 * and most hand their filled column to scrolledPage, which adds the title, margins and scrolling.
 * addListAndFieldSpecimens stores the page functions without calling them. Two entries also carry
 * a function that takes the Stage and works on the page already built: one moves the focus to a
 * row, the other fills the menu panel. Both find their widgets by walking the tree, so they depend
 * on its order and names.
 */
#include "tools/gallery/list_and_field_specimens.h"

#include <gtkmm/flowbox.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>

#include <memory>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/contact_avatar.h"
#include "clientcore/core/widgets/accessible_action.h"
#include "clientcore/core/widgets/app_back_button.h"
#include "clientcore/core/widgets/app_capsule_tabs.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_chip.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_page.h"
#include "clientcore/core/widgets/app_page_header.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/app_status_badge.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/autofill_field.h"
#include "clientcore/core/widgets/column_start_button.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/markdown_text.h"
#include "clientcore/core/widgets/phone_number_text.h"
#include "clientcore/core/widgets/provider_glyph.h"
#include "clientcore/core/widgets/qr_code_view.h"
#include "clientcore/core/widgets/remote_picture.h"
#include "clientcore/core/widgets/search/search_bar_widget.h"
#include "engine/router/view/gtk_screen.h"
#include "tools/gallery/specimen_parts.h"

namespace velmora::gallery {
namespace {

using theme::TextRole;
using widgets::ThemeColor;

// The static pointer keeps the catalogue alive until the program ends. Pages rely on this when
// they bind a plain reference to *texts(): the returned pointer is a temporary copy, but the
// object it points to stays.
std::shared_ptr<const AppLocalizations> texts() {
  static const std::shared_ptr<const AppLocalizations> english =
      i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  return english;
}

// Puts a small caption 12 px above the body and returns the pair as one box. The body must not
// have a parent yet, since a GTK widget can sit in only one container.
Gtk::Box* section(const std::string& title, Gtk::Widget* body) {
  auto* box = column(12);
  box->pack_start(*text(title, TextRole::labelMedium, theme::css::kTextTertiary), Gtk::PACK_SHRINK);
  box->pack_start(*body, Gtk::PACK_SHRINK);
  return box;
}

// Call this last, with the body already filled. The spacing of 28 and the four margins set here
// replace those the body came with. The returned scroller is what the specimen shows; the body
// lives inside it.
Gtk::Widget* scrolledPage(const std::string& title, Gtk::Box* body, int padding = 32) {
  body->set_spacing(28);
  body->pack_start(*text(title, TextRole::headlineLarge), Gtk::PACK_SHRINK);
  // The body already has its sections, so pack_start has just put the title at the end. It is the
  // last child, and moving it to position 0 brings it above them.
  body->reorder_child(*body->get_children().back(), 0);
  body->set_margin_start(padding);
  body->set_margin_end(padding);
  body->set_margin_top(padding);
  body->set_margin_bottom(padding);
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  // There is no horizontal scrollbar, so the page's minimum width becomes the scroller's own. Only
  // the height can overflow and scroll.
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->add(*body);
  return scroller;
}

// A contacts cache of one: Maria Gómez at +1 415 555 0134.
ContactLookupResult sampleLookup(std::string_view number) {
  // The match is exact, on the number without blanks or dashes: "+14155550134" finds Maria, while
  // "+1 415 555 0134" falls through. Whatever does not match is resolved as if there were no
  // contacts, with the localized word for an unknown caller.
  if (number == "+14155550134")
    return {.displayName = "Maria Gómez", .phone = "+1 415-555-0134", .contactId = "c-1", .unknown = false};
  return resolveWithoutContacts(number, texts()->commonUnknown());
}

// Sets an avatar over a caption with the text it was made from, so input and result can be
// compared. The cell is at least 96 px wide whatever the avatar's size, which keeps small avatars
// from crowding their captions. The icon is optional and empty by default.
Gtk::Widget* avatar(const std::string& nameOrNumber, double size, std::optional<widgets::Glyph> icon = {}) {
  auto* cell = column(8);
  cell->set_size_request(96, -1);
  cell->pack_start(*Gtk::make_managed<widgets::ContactAvatar>(widgets::ContactAvatar::Options{
                       .nameOrNumber = nameOrNumber, .icon = icon, .size = size, .resolver = sampleLookup}),
                   Gtk::PACK_SHRINK);
  // The caption shows "(empty)" for an empty name, as a blank label would leave nothing to read
  // under the avatar.
  auto* caption =
      text(nameOrNumber.empty() ? "(empty)" : nameOrNumber, TextRole::bodySmall, theme::css::kTextTertiary);
  caption->set_xalign(0.5);
  caption->set_justify(Gtk::JUSTIFY_CENTER);
  // Caps the width the caption asks for at about 12 characters, so a long name such as "Northwind
  // Dental Care" does not set the width of its cell.
  caption->set_max_width_chars(12);
  cell->pack_start(*caption, Gtk::PACK_SHRINK);
  return cell;
}

Gtk::Widget* peoplePage() {
  auto* page = column();
  auto* avatars = row(12);
  // The inputs differ in kind: a number that sampleLookup knows, one it does not, names of several
  // words and of one, a name that opens with a bracket, one whose first letter takes more than one
  // byte in UTF-8, and one given with an icon.
  avatars->pack_start(*avatar("+14155550134", 36), Gtk::PACK_SHRINK);
  avatars->pack_start(*avatar("+14155559999", 36), Gtk::PACK_SHRINK);
  avatars->pack_start(*avatar("Northwind Dental Care", 36), Gtk::PACK_SHRINK);
  avatars->pack_start(*avatar("Sam", 36), Gtk::PACK_SHRINK);
  avatars->pack_start(*avatar("[Ops] team", 36), Gtk::PACK_SHRINK);
  avatars->pack_start(*avatar("Ōkubo Hiro", 28), Gtk::PACK_SHRINK);
  avatars->pack_start(*avatar("Agent", 20, widgets::Glyph::magnifyingGlass), Gtk::PACK_SHRINK);
  page->pack_start(*section("CONTACT AVATARS", avatars), Gtk::PACK_SHRINK);

  auto* numbers = column(10);
  auto* ltr = row(16);
  ltr->pack_start(*text("Start, left to right", TextRole::bodyMedium, theme::css::kTextSecondary),
                  Gtk::PACK_SHRINK);
  auto* ltrNumber = Gtk::make_managed<widgets::PhoneNumberText>("+1 (415) 555-0134");
  theme::applyTextRole(*ltrNumber, TextRole::bodyLarge);
  theme::setCssClass(*ltrNumber, theme::kTabularClass);
  ltr->pack_start(*ltrNumber, Gtk::PACK_EXPAND_WIDGET);
  numbers->pack_start(*ltr, Gtk::PACK_SHRINK);
  auto* rtl = row(16);
  // A right-to-left box packs its start children from the right edge, so the caption lands on the
  // right and the number to its left. The direction is set on the box itself; GTK children do not
  // inherit it.
  rtl->set_direction(Gtk::TEXT_DIR_RTL);
  rtl->pack_start(*text("بداية، من اليمين", TextRole::bodyMedium, theme::css::kTextSecondary),
                  Gtk::PACK_SHRINK);
  auto* rtlNumber = Gtk::make_managed<widgets::PhoneNumberText>("+1 (415) 555-0134");
  theme::applyTextRole(*rtlNumber, TextRole::bodyLarge);
  theme::setCssClass(*rtlNumber, theme::kTabularClass);
  // The number takes the rest of the row, as in the left-to-right row above, so its place inside
  // that space shows how it aligns.
  rtl->pack_start(*rtlNumber, Gtk::PACK_EXPAND_WIDGET);
  numbers->pack_start(*rtl, Gtk::PACK_SHRINK);
  // A name and a number go through the same function, which is given only the string and the 1,
  // and not which of the two it holds.
  for (const char* value : {"Dr. Patel’s office", "+44 20 7946 0958"}) {
    Gtk::Label* label = widgets::makeNameOrNumberText(value, 1);
    theme::applyTextRole(*label, TextRole::titleSmall);
    numbers->pack_start(*label, Gtk::PACK_SHRINK);
  }
  page->pack_start(*section("PHONE NUMBERS AND NAMES", numbers), Gtk::PACK_SHRINK);

  auto* providers = row(24);
  // The ids are passed on as written, including one with a capital letter and blanks around it.
  // The caption prints the same string as the glyph receives.
  for (const char* id : {"google_calendar", " Outlook ", "notion", "apple", "zapier"}) {
    auto* cell = column(8);
    cell->pack_start(*Gtk::make_managed<widgets::ProviderGlyph>(id), Gtk::PACK_SHRINK);
    cell->pack_start(*text(id, TextRole::bodySmall, theme::css::kTextTertiary), Gtk::PACK_SHRINK);
    providers->pack_start(*cell, Gtk::PACK_SHRINK);
  }
  page->pack_start(*section("PROVIDER GLYPHS", providers), Gtk::PACK_SHRINK);

  // Web pictures over their fallbacks: one of the application's own pictures (the tray icon), round and
  // fitted on a rounded square, and one without a picture, which keeps its initials.
  static const auto pictures = std::make_shared<images::RemoteImageLoader>();
  // The static loader above is made on the first visit and shared by the three pictures here and
  // by each later build of the page.
  auto* webPictures = row(24);
  // Inside this function the local struct hides the gallery's own Specimen, the type that
  // addListAndFieldSpecimens pushes.
  struct Specimen {
    const char* caption;
    std::string source;
    int size;
    widgets::RemotePicture::Fit fit;
  };
  for (const Specimen& one :
       {Specimen{"round", "asset://icons/tray_icon.png", 56, widgets::RemotePicture::Fit::cover},
        Specimen{"fitted", "asset://icons/tray_icon.png", 24, widgets::RemotePicture::Fit::contain},
        Specimen{"no picture", "", 56, widgets::RemotePicture::Fit::cover}}) {
    auto* cell = column(8);
    // A new label is made on each round, because each picture takes its own fallback widget and a
    // widget cannot have two parents.
    auto* initials = text("AL", TextRole::titleMedium, theme::css::kTextPrimary);
    initials->set_xalign(0.5);
    // Width and height both come from one.size, so the frames are square: 56 by 56 for the two
    // that cover and 24 by 24 for the one that contains.
    auto* picture = Gtk::make_managed<widgets::RemotePicture>(
        pictures,
        widgets::RemotePicture::Options{
            .source = one.source, .width = one.size, .height = one.size, .fit = one.fit},
        *initials);
    // add_class leaves in place the classes the picture already has.
    picture->get_style_context()->add_class(std::string(theme::css::kAvatar));
    cell->pack_start(*picture, Gtk::PACK_SHRINK);
    cell->pack_start(*text(one.caption, TextRole::bodySmall, theme::css::kTextTertiary), Gtk::PACK_SHRINK);
    webPictures->pack_start(*cell, Gtk::PACK_SHRINK);
  }
  page->pack_start(*section("WEB PICTURES", webPictures), Gtk::PACK_SHRINK);
  return scrolledPage("People and numbers", page);
}

// Gives the search bar a state that never changes. read returns the captured copy, listen drops
// the listener and returns an empty subscription, and the setters ignore their input, so nothing
// done in the bar reaches the state. The capture has to be by value: the callbacks outlive the
// sample in searchPage's loop from which the state was taken.
widgets::SearchBarBinding fixedSearch(widgets::SearchBarState state) {
  return {
      .read = [state] { return state; },
      .listen = [](std::function<void(const widgets::SearchBarState&)>) { return engine::Subscription{}; },
      .setFullTextQuery = [](const std::string&) {},
      .clearSearch = [] {},
      .setExpanded = [](bool) {}};
}

Gtk::Widget* searchPage() {
  auto* page = column();
  struct Sample {
    const char* title;
    widgets::SearchType type;
    widgets::SearchBarState state;
  };
  // The samples cross two things, a query and a nonzero filter count, to give all four
  // combinations: neither, the query alone, 3 filters alone, and a query with 2 filters. The last
  // value of the state is true in all four.
  for (const Sample& sample :
       {Sample{"EMPTY", widgets::SearchType::conversations, {"", 0, true}},
        Sample{"WITH A QUERY", widgets::SearchType::conversations, {"invoice from maria", 0, true}},
        Sample{"WITH FILTERS", widgets::SearchType::actions, {"", 3, true}},
        Sample{"QUERY AND FILTERS", widgets::SearchType::actions, {"call back", 2, true}}}) {
    auto* bar =
        Gtk::make_managed<widgets::SearchBarWidget>(texts(), sample.type, fixedSearch(sample.state), [] {});
    bar->set_margin_start(12);
    auto* card = Gtk::make_managed<widgets::AppCard>(*bar, widgets::AppCardOptions{.padding = {0, 4, 4, 4}});
    // The card is at least 560 px wide, and start alignment keeps it from stretching over the
    // page. The -1 leaves the height to the content.
    card->set_size_request(560, -1);
    card->set_halign(Gtk::ALIGN_START);
    page->pack_start(*section(sample.title, card), Gtk::PACK_SHRINK);
  }
  return scrolledPage("Search bar", page);
}

Gtk::Widget* markdownPage() {
  auto* page = column();
  // Adjacent literals join into one string, so the line breaks in the Markdown are only those
  // written as \n. The second sample mixes raw tags, a script link, an entity and the byte 0xFF,
  // which never occurs in valid UTF-8. Keep that byte at the end of its literal: a hex escape
  // takes in any hex digits that follow it.
  const struct {
    const char* title;
    const char* source;
  } samples[] = {
      {"AN ANSWER",
       "## Your week\n\nYou have **three** calls booked and one *tentative*. Read [the "
       "guide](https://example.com).\n\n"
       "- Call the dentist back\n- Confirm `Thursday 3 pm`\n\n> Sam asked about parking.\n\n```\ncurl -s "
       "api/v1\n```"},
      {"HOSTILE INPUT AS TEXT",
       "<b>not bold</b> <script>alert(1)</script> [link](javascript:alert(1)) &amp; \xFF"},
  };
  for (const auto& sample : samples) {
    // Within this loop the name text means this widget and hides the helper text(); section()
    // still makes the caption through the helper.
    auto* text = Gtk::make_managed<widgets::MarkdownText>(sample.source);
    auto* card = Gtk::make_managed<widgets::AppCard>(*text);
    card->set_size_request(560, -1);
    card->set_halign(Gtk::ALIGN_START);
    page->pack_start(*section(sample.title, card), Gtk::PACK_SHRINK);
  }
  // The payload is a fixed sample in the otpauth form that authenticator apps scan.
  auto* qr = Gtk::make_managed<widgets::QrCodeView>(
      "otpauth://totp/Velmora:ada@example.com?secret=JBFHX9CSUMMI2IFV", "QR code", 200);
  // Start alignment keeps the code at its own width at the page's edge, where it would otherwise
  // be given the full width.
  qr->set_halign(Gtk::ALIGN_START);
  page->pack_start(*section("QR CODE", qr), Gtk::PACK_SHRINK);
  return scrolledPage("Markdown and QR code", page);
}

Gtk::Widget* fieldsPage() {
  auto* page = column();
  auto t = texts();
  // Lays its items side by side in equal widths. With three items on the 1180 px page, 1180 - 64
  // of margins - 40 of gaps leaves 1076 px, or about 358 px for each field.
  auto grid = [](std::initializer_list<Gtk::Widget*> items) {
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 20);
    box->set_homogeneous(true);
    for (Gtk::Widget* item : items) box->pack_start(*item, Gtk::PACK_EXPAND_WIDGET);
    return box;
  };
  using Options = widgets::AppTextFieldOptions;
  // Each call makes a new controller with its own text, so no two fields on the page edit the same
  // value. The field's options hold it by shared pointer, and no local variable has to keep it.
  auto filled = [](const char* value) { return std::make_shared<widgets::TextController>(value); };
  // The first field has no controller and so shows its hint and helper; the second has text and a
  // clear button; the third has an incomplete number together with the error message for it.
  page->pack_start(
      *section(
          "TEXT FIELDS",
          grid({Gtk::make_managed<widgets::AppTextField>(t, Options{.label = "Business name",
                                                                    .hint = "Northwind Dental",
                                                                    .helper = "Shown to callers"}),
                Gtk::make_managed<widgets::AppTextField>(
                    t, Options{.label = "Calendar name", .controller = filled("Work"), .clearButton = true}),
                Gtk::make_managed<widgets::AppTextField>(
                    t, Options{.label = "Phone number",
                               .controller = filled("+1 555 01"),
                               .error = "Enter a full number with its country code.",
                               .keyboardType = widgets::KeyboardType::phone})})),
      Gtk::PACK_SHRINK);
  // This row is packed without a caption, so it reads as a second line of the section above. It
  // holds a disabled field, a password field and a greeting that is given between three and four
  // lines.
  page->pack_start(
      *grid({Gtk::make_managed<widgets::AppTextField>(
                 t, Options{.label = "Caller ID", .controller = filled("+1 415 555 0134"), .enabled = false}),
             Gtk::make_managed<widgets::AppTextField>(
                 t, Options{.label = "Password", .controller = filled("correct horse"), .password = true}),
             Gtk::make_managed<widgets::AppTextField>(
                 t, Options{.label = "Greeting",
                            .controller =
                                filled("Thanks for calling Northwind Dental. How can I help you today?"),
                            .maxLines = 4,
                            .minLines = 3})}),
      Gtk::PACK_SHRINK);
  // The three sign-in widgets are made first and placed afterwards; their order on the page, login
  // then code then wrong, is set by the grid call below and not by the order here.
  auto* code = Gtk::make_managed<widgets::AutofillField>(
      t, widgets::AutofillFieldOptions{.controller = filled("482913"),
                                       .contentType = widgets::NativeTextContentType::oneTimeCode,
                                       .label = "Verification code"});
  auto* login = Gtk::make_managed<widgets::NativeLoginFields>(
      t, widgets::NativeLoginFieldsOptions{.email = filled("sam@northwind.example"),
                                           .password = filled("secret"),
                                           .onSubmit = [] {},
                                           .emailLabel = "Email",
                                           .passwordLabel = "Password"});
  // The error text is passed in as a fixed string. The address has no dot in its domain to go with
  // it, but nothing on this page checks it.
  auto* wrong = Gtk::make_managed<widgets::AutofillField>(
      t, widgets::AutofillFieldOptions{.controller = filled("sam@northwind"),
                                       .contentType = widgets::NativeTextContentType::username,
                                       .label = "Email",
                                       .prefixIcon = widgets::Glyph::envelopeSimple,
                                       .errorText = "Enter a valid email address."});
  page->pack_start(*section("SIGN-IN FIELDS", grid({login, code, wrong})), Gtk::PACK_SHRINK);
  return scrolledPage("Text fields", page);
}

// The same login fields as on the wide page, here with empty controllers, so they appear as before
// any typing. The padding is 24 and not 32, which leaves 420 - 48 = 372 px for the fields.
Gtk::Widget* signInFieldsPage() {
  auto* page = column();
  auto* login = Gtk::make_managed<widgets::NativeLoginFields>(
      texts(), widgets::NativeLoginFieldsOptions{.email = std::make_shared<widgets::TextController>(),
                                                 .password = std::make_shared<widgets::TextController>(),
                                                 .onSubmit = [] {},
                                                 .emailLabel = "Email",
                                                 .passwordLabel = "Password"});
  page->pack_start(*login, Gtk::PACK_SHRINK);
  return scrolledPage("Sign in", page, 24);
}

// The grouped rows and the plain ones under their headers, the card page's left column.
Gtk::Box* listRowsColumn() {
  // A reference is enough here, as the static pointer in texts() keeps the object alive.
  auto& t = *texts();
  using Tile = widgets::AppListTileOptions;
  // The badge is handed to the "Plan" row by pointer as its trailing widget. It may go into that
  // one row only, since it can have a single parent.
  auto* badge = Gtk::make_managed<widgets::AppStatusBadge>(widgets::AppStatusBadgeOptions{
      .label = "Active", .color = ThemeColor::role(&theme::AppColors::success)});
  // The rows cover different states: a chevron, a switch that is on, a disabled switch that is
  // off, an external link, a row still loading its subtitle, and a selected row with a badge.
  // Order matters for the first one: focusFirstRow takes the first tile it meets, which is
  // "Account", so a tile placed before it would get the focus instead.
  std::vector<Gtk::Widget*> rows{
      Gtk::make_managed<widgets::AppListTile>(t, Tile{.icon = widgets::Glyph::user,
                                                      .title = "Account",
                                                      .subtitle = "sam@northwind.example",
                                                      .chevron = true,
                                                      .onTap = [] {}}),
      Gtk::make_managed<widgets::AppListTile>(t, Tile{.icon = widgets::Glyph::lock,
                                                      .title = "Record calls",
                                                      .subtitle = "Callers hear a short notice",
                                                      .switchValue = true,
                                                      .onSwitchChanged = [](bool) {}}),
      Gtk::make_managed<widgets::AppListTile>(t, Tile{.icon = widgets::Glyph::envelopeSimple,
                                                      .title = "Email summaries",
                                                      .switchValue = false,
                                                      .onSwitchChanged = [](bool) {},
                                                      .enabled = false}),
      Gtk::make_managed<widgets::AppListTile>(
          t, Tile{.icon = widgets::Glyph::link, .title = "Help centre", .onTap = [] {}, .external = true}),
      Gtk::make_managed<widgets::AppListTile>(t, Tile{.icon = widgets::Glyph::magnifyingGlass,
                                                      .title = "AI model",
                                                      .chevron = true,
                                                      .onTap = [] {},
                                                      .pendingSubtitle = "Loading the AI model"}),
      Gtk::make_managed<widgets::AppListTile>(t, Tile{.icon = widgets::Glyph::checkCircle,
                                                      .title = "Plan",
                                                      .trailing = badge,
                                                      .onTap = [] {},
                                                      .selected = true}),
  };
  auto* grouped = Gtk::make_managed<widgets::AppGroupedCard>(rows);
  auto* left = column();
  // A minimum of 460 px; cardsPage packs this column without expansion, so the spare width goes to
  // the column beside it.
  left->set_size_request(460, -1);
  left->pack_start(*Gtk::make_managed<widgets::AppSectionHeader>("Account and calls"), Gtk::PACK_SHRINK);
  left->pack_start(*grouped, Gtk::PACK_SHRINK);
  left->pack_start(*Gtk::make_managed<widgets::AppSectionFooter>(
                       "Recordings stay in your account for 30 days. You can delete them at any time."),
                   Gtk::PACK_SHRINK);
  // These rows have no icon, so their card is given the plain divider indent, where the card above
  // leaves that argument out.
  std::vector<Gtk::Widget*> plain{
      Gtk::make_managed<widgets::AppListTile>(t,
                                              Tile{.title = "Monday to Friday", .subtitle = "9:00 – 17:00"}),
      Gtk::make_managed<widgets::AppListTile>(t, Tile{.title = "Saturday", .subtitle = "Closed"})};
  left->pack_start(*Gtk::make_managed<widgets::AppSectionHeader>("Opening hours"), Gtk::PACK_SHRINK);
  left->pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(plain, widgets::kDividerIndentPlain),
                   Gtk::PACK_SHRINK);
  // A text button alone under the card starts at the column's edge with the header and the card.
  auto* addHours = Gtk::make_managed<Gtk::Button>();
  widgets::setGlyphAndLabel(*addHours, widgets::Glyph::plus, 16, "Add opening hours");
  theme::setCssClass(*addHours, theme::css::kTextButton);
  left->pack_start(*Gtk::make_managed<widgets::ColumnStartButton>(*addHours), Gtk::PACK_SHRINK);
  return left;
}

// The cards and the feature list, the card page's right column.
Gtk::Box* cardsColumn() {
  auto* right = column(16);
  right->set_margin_top(24);
  auto* cardBody = column(4);
  cardBody->pack_start(*text("Booked a cleaning for Thursday", TextRole::titleMedium), Gtk::PACK_SHRINK);
  cardBody->pack_start(*text("Dr. Patel’s office · 9:41", TextRole::bodyMedium, theme::css::kTextTertiary),
                       Gtk::PACK_SHRINK);
  // The whole card reacts to a tap, so it carries one short name for assistive technology. The
  // tinted card below has neither a tap action nor a name.
  right->pack_start(
      *Gtk::make_managed<widgets::AppCard>(
          *cardBody, widgets::AppCardOptions{.onTap = [] {}, .accessibleName = "Booked a cleaning"}),
      Gtk::PACK_SHRINK);
  auto* tinted =
      text("A tinted card with a strong border.", TextRole::bodyMedium, theme::css::kTextSecondary);
  // Both colours are named by a member of AppColors and not by a fixed value.
  right->pack_start(
      *Gtk::make_managed<widgets::AppCard>(
          *tinted,
          widgets::AppCardOptions{
              .color = ThemeColor::role(&theme::AppColors::surfaceTinted),
              .border = widgets::CardBorder{ThemeColor::role(&theme::AppColors::borderStrong), 1}}),
      Gtk::PACK_SHRINK);
  // The third text is much longer than the other two, so the list also shows how an item deals
  // with a line that needs more room.
  auto* features = column(10);
  for (const char* feature : {"Answers calls around the clock", "Books appointments into your calendar",
                              "Sends you a summary after every call, with the action items it found"}) {
    features->pack_start(
        *Gtk::make_managed<widgets::FeatureListItem>(widgets::Glyph::checkCircle, feature,
                                                     ThemeColor::role(&theme::AppColors::successText)),
        Gtk::PACK_SHRINK);
  }
  right->pack_start(*section("FEATURE LIST", features), Gtk::PACK_SHRINK);
  return right;
}

Gtk::Widget* cardsPage() {
  auto* page = column();
  page->set_spacing(0);
  auto* columns = row(32);
  columns->pack_start(*listRowsColumn(), Gtk::PACK_SHRINK);
  // Only the right column expands. On the 1100 px page it gets what is left after the margins, the
  // gap and the left column: 1100 - 64 - 32 - 460 = 544 px, provided the left column needs no more
  // than its minimum.
  columns->pack_start(*cardsColumn(), Gtk::PACK_EXPAND_WIDGET);
  page->pack_start(*columns, Gtk::PACK_SHRINK);
  return scrolledPage("Cards and rows", page);
}

// Builds the header with a line of metadata below it. Three specimens use it: the compact one, the
// wide one, and the menu one, which lays an overlay over it. It returns the page without a
// scroller, so the header sits at the top edge with no margin around it.
Gtk::Widget* headerPage() {
  auto& t = *texts();
  auto* title = Gtk::make_managed<Gtk::Label>("Receptionist");
  auto* action = Gtk::make_managed<Gtk::Button>();
  // The button shows only a glyph, so the tooltip set below is the only text that tells its
  // purpose.
  action->set_image(*widgets::makeGlyph(widgets::Glyph::magnifyingGlass, 24));
  action->set_tooltip_text("Search");
  theme::setCssClass(*action, theme::css::kIconButton);
  // The title and the search button are passed in as finished widgets, while the overflow entries
  // are plain data that the header turns into its menu. The middle entry has nullptr where the
  // others have a callback, and the last one alone sets the final flag.
  auto* header = Gtk::make_managed<widgets::AppPageHeader>(
      t, widgets::AppPageHeaderOptions{
             .title = title,
             .actions = {action},
             .overflowActions = {{"Duplicate", widgets::Glyph::link, [] {}, false},
                                 {"Share test call", widgets::Glyph::arrowSquareOut, nullptr, false},
                                 {"Delete receptionist", widgets::Glyph::close, [] {}, true}}});
  auto* page = column();
  page->pack_start(*header, Gtk::PACK_SHRINK);
  auto* body = column(12);
  // The metadata lines up with the title, which moves when the back button comes and goes.
  header->signal_size_allocate().connect(
      [header, body](Gtk::Allocation&) {
        // The inset is read again at every allocation, because it is known only once the header
        // has been laid out and may change later. Both captured pointers refer to widgets of the
        // same page, so they are destroyed together with it.
        const int inset = widgets::AppPageHeader::metadataStartInset(*header);
        // Setting a margin asks for a new layout, which allocates the header and runs this again.
        // The comparison ends that cycle: a first pass may move the margin from 0 to the inset,
        // and the next finds them equal and stops.
        if (body->get_margin_start() != inset) body->set_margin_start(inset);
      },
      false);
  body->set_margin_end(16);
  body->set_margin_top(8);
  body->pack_start(*text("Answers +1 415 555 0134 · Ring me first, then AI", TextRole::bodyMedium,
                         theme::css::kTextTertiary),
                   Gtk::PACK_SHRINK);
  page->pack_start(*body, Gtk::PACK_SHRINK);
  return page;
}

// The router behind the page frame's back action in the gallery: one page, nowhere to go back to.
engine::Router& frameRouter() {
  // The lambda runs once, on the first call. The static pointer then owns the router until the
  // program ends, so the returned reference stays valid for each page that was given it.
  static const std::unique_ptr<engine::Router> router = [] {
    engine::RouterConfig config;
    config.routes.emplace_back(engine::GoRoute{
        .path = "/",
        .screen = engine::gtkScreen([](engine::Router&, const engine::RouterState&) -> Gtk::Widget* {
          // The route needs a screen, and an empty label is enough: the specimen shows the AppPage
          // itself and uses the router only through its RouteContext.
          return Gtk::make_managed<Gtk::Label>();
        })});
    config.initialLocation = "/";
    return std::make_unique<engine::Router>(std::move(config));
  }();
  return *router;
}

// The kit's page frame: its header with refresh, a page button and the overflow menu, a section of the
// column and the bar under it.
Gtk::Widget* appPagePage() {
  auto& t = *texts();
  // The header's title, refresh, button and menu go in through the options. The content is added
  // afterwards through column() and footer(), which return boxes the page already holds, so
  // neither has to be packed by the caller.
  auto* page = Gtk::make_managed<widgets::AppPage>(
      t, RouteContext(frameRouter()),
      widgets::AppPageOptions{
          .title = "Developer",
          .automationId = "gallery.page",
          .onRefresh = [] {},
          .actions = {{.label = "New key", .icon = widgets::Glyph::plus, .onPressed = [] {}}},
          .overflow = {{"Revoked keys", widgets::Glyph::clock, [] {}}},
          .spacing = 8});
  page->column().pack_start(*Gtk::make_managed<widgets::AppSectionHeader>("API keys"), Gtk::PACK_SHRINK);
  auto* key = Gtk::make_managed<widgets::AppListTile>(
      t,
      widgets::AppListTileOptions{
          .icon = widgets::Glyph::key, .title = "Nightly export", .subtitle = "vk_live_3f9a… · Read only"});
  page->column().pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(std::vector<Gtk::Widget*>{key}),
                            Gtk::PACK_SHRINK);
  page->column().pack_start(
      *Gtk::make_managed<widgets::AppSectionFooter>("Keys act as you; keep them secret."), Gtk::PACK_SHRINK);
  auto* create = Gtk::make_managed<Gtk::Button>("Create key");
  theme::setCssClass(*create, theme::css::kFilledButton);
  // The button takes all the spare room in the footer.
  page->footer().pack_start(*create, Gtk::PACK_EXPAND_WIDGET);
  return page;
}

// The header with its overflow menu open. An offscreen window lays out no popovers, so the menu's own items
// are shown in a panel of the popover's look where the popover opens.
Gtk::Widget* headerMenuPage() {
  // The normal header page is the main child, and an empty box lies over it as the place for the
  // menu. The box stays empty until openOverflow fills it, since the menu's items belong to the
  // header and are fetched from the built page.
  auto* overlay = Gtk::make_managed<Gtk::Overlay>();
  overlay->add(*headerPage());
  auto* slot = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  // openOverflow finds the box by this exact name; change it in both places or the menu stays
  // closed without any message.
  slot->set_name("gallery-menu-slot");
  slot->set_halign(Gtk::ALIGN_END);
  slot->set_valign(Gtk::ALIGN_START);
  // End and start alignment put the box in the upper end corner, and the margins move it 52 px
  // down and 8 px in from the edge.
  slot->set_margin_top(52);
  slot->set_margin_end(8);
  // A show_all on the whole page skips this box, so the empty panel stays hidden until
  // openOverflow shows it.
  slot->set_no_show_all(true);
  overlay->add_overlay(*slot);
  return overlay;
}

// Turns the page from headerMenuPage into its open state. It looks up the header and the named
// slot in the built tree, then moves the header's own list of items into the slot and shows it. It
// must run after the page exists, and it leaves the page as it is if any of the three is missing.
void openOverflow(Stage& stage) {
  // The lambda calls itself through the std::function that holds it, so the capture must be by
  // reference. The walk is depth first and ends at the first header found; a widget that is not a
  // container ends its branch with nullptr.
  std::function<widgets::AppPageHeader*(Gtk::Widget&)> find = [&](Gtk::Widget& w) -> widgets::AppPageHeader* {
    if (auto* h = dynamic_cast<widgets::AppPageHeader*>(&w)) return h;
    if (auto* c = dynamic_cast<Gtk::Container*>(&w)) {
      for (Gtk::Widget* child : c->get_children()) {
        if (auto* h = find(*child)) return h;
      }
    }
    return nullptr;
  };
  widgets::AppPageHeader* header = find(stage.page());
  Gtk::Widget* slot = nullptr;
  // This walk does not stop at a match, so the last widget with the name would win; headerMenuPage
  // gives it to one box only. GTK returns the type's name for a widget without one, so the
  // comparison works on each widget.
  std::function<void(Gtk::Widget&)> findSlot = [&](Gtk::Widget& w) {
    if (w.get_name() == "gallery-menu-slot") slot = &w;
    if (auto* c = dynamic_cast<Gtk::Container*>(&w)) {
      for (Gtk::Widget* child : c->get_children()) findSlot(*child);
    }
  };
  findSlot(stage.page());
  // The header is tested before its list is asked for, so the order of these tests matters.
  if (!header || !header->overflowList() || !slot) return;
  // The slot is made as a Gtk::Box, and the name must stay on a box for this cast to give a usable
  // pointer.
  auto* panel = dynamic_cast<Gtk::Box*>(slot);
  // The list is the header's own widget and not a copy, so the panel shows the entries that
  // headerPage passed in.
  panel->pack_start(*header->overflowList(), Gtk::PACK_SHRINK);
  theme::setCssClass(*panel, "menu");
  panel->set_size_request(220, -1);
  // The flag must be cleared before show_all, which would otherwise skip the panel and leave it
  // hidden.
  panel->set_no_show_all(false);
  panel->show_all();
}

Gtk::Widget* chipsPage() {
  auto& t = *texts();
  auto* page = column();
  auto* chips = Gtk::make_managed<Gtk::FlowBox>();
  // A FlowBox selects the clicked child by default and would mark the chip's cell; here the chips
  // alone show what is selected.
  chips->set_selection_mode(Gtk::SELECTION_NONE);
  chips->set_column_spacing(8);
  chips->set_row_spacing(4);
  // A FlowBox puts at most seven children on a line by default. With 12 the eight chips can share
  // one line where the width allows it.
  chips->set_max_children_per_line(12);
  using Chip = widgets::AppChipOptions;
  // The chips combine the options: with and without a tap action, an icon, a colour, the selected
  // state and a delete action. The "{first_name}" chip has a spoken label of its own, so that a
  // screen reader gets words and not the braces. The last one can be both tapped and deleted.
  for (Chip chip : {Chip{.label = "All"}, Chip{.label = "Unread", .selected = true, .onTap = [] {}},
                    Chip{.label = "Missed", .onTap = [] {}},
                    Chip{.label = "Follow-up",
                    .icon = widgets::Glyph::checkCircle,
                    .color = ThemeColor::tone(AppIconTone::violet),
                    .onTap = [] {}},
                    Chip{.label = "Urgent",
                    .color = ThemeColor::role(&theme::AppColors::danger),
                    .selected = true,
                    .onTap = [] {}},
                    Chip{.label = "Pending",
                    .color = ThemeColor::role(&theme::AppColors::warning),
                    .selected = true,
                    .onTap = [] {}},
                    Chip{.label = "{first_name}", .onDeleted = [] {}, .semanticLabel = "first name"},
                    Chip{.label = "Weekly",
                    .icon = widgets::Glyph::checkCircle,
                    .selected = true,
                    .onTap = [] {},
                    .onDeleted = [] {}}}) {
    chips->add(*Gtk::make_managed<widgets::AppChip>(t, chip));
  }
  page->pack_start(*section("CHIPS", chips), Gtk::PACK_SHRINK);

  auto* tabs = Gtk::make_managed<widgets::AppCapsuleTabs>(
      std::vector<widgets::AppCapsuleTab>{{"Monthly", "billing.cadence.monthly"},
                                          {"Yearly · save 20%", "billing.cadence.yearly"}},
      1, [](int) {});
  // As with the cards, a minimum width and start alignment keep the tabs from spreading over the
  // page.
  tabs->set_size_request(360, -1);
  tabs->set_halign(Gtk::ALIGN_START);
  page->pack_start(*section("CAPSULE TABS", tabs), Gtk::PACK_SHRINK);

  auto* badges = row(10);
  using Badge = widgets::AppStatusBadgeOptions;
  // The colours come in two ways, by a role of the theme's colours and by one of the icon tones.
  // "Draft" uses neither and sets neutral instead, and "Failed" is the one badge with an icon.
  for (const Badge& badge :
       {Badge{.label = "Draft", .neutral = true},
        Badge{.label = "Completed", .color = ThemeColor::role(&theme::AppColors::success)},
        Badge{.label = "Calling", .color = ThemeColor::role(&theme::AppColors::tint)},
        Badge{.label = "Needs review", .color = ThemeColor::role(&theme::AppColors::warning)},
        Badge{.label = "Failed",
        .color = ThemeColor::role(&theme::AppColors::danger),
        .icon = widgets::Glyph::warningCircle},
        Badge{.label = "Booked", .color = ThemeColor::tone(AppIconTone::violet)}}) {
    badges->pack_start(*Gtk::make_managed<widgets::AppStatusBadge>(badge), Gtk::PACK_SHRINK);
  }
  page->pack_start(*section("STATUS BADGES", badges), Gtk::PACK_SHRINK);

  auto* buttons = row(16);
  buttons->pack_start(
      *Gtk::make_managed<widgets::AppBackButton>(t, widgets::AppBackButtonOptions{.onPressed = [] {}}),
      Gtk::PACK_SHRINK);
  // The second button is disabled and has no callback, next to an enabled one for comparison.
  buttons->pack_start(
      *Gtk::make_managed<widgets::AppBackButton>(t, widgets::AppBackButtonOptions{.enabled = false}),
      Gtk::PACK_SHRINK);
  // The row is only a glyph and a label and has no behaviour of its own. The AccessibleAction
  // around it supplies the tap, the spoken label and the expanded state, here set to false.
  auto* actionBody = row(10);
  actionBody->set_margin_start(12);
  actionBody->set_margin_end(12);
  actionBody->pack_start(*widgets::makeGlyph(widgets::Glyph::dotsThree, 20), Gtk::PACK_SHRINK);
  actionBody->pack_start(*text("Quick actions", TextRole::labelLarge), Gtk::PACK_SHRINK);
  buttons->pack_start(*Gtk::make_managed<widgets::AccessibleAction>(
                          *actionBody,
                          widgets::AccessibleActionOptions{
                              .semanticLabel = "Quick actions", .onTap = [] {}, .expanded = false}),
                      Gtk::PACK_SHRINK);
  page->pack_start(*section("BACK BUTTONS AND ACCESSIBLE ACTION", buttons), Gtk::PACK_SHRINK);
  return scrolledPage("Chips, tabs and badges", page);
}

}  // namespace

// Gives the keyboard focus to the first row of the page, with the focus ring shown.
void focusFirstRow(Stage& stage) {
  // Depth first and in child order, so the first tile found is the first in the page's order. On
  // the cards page the search passes the title and the section header and stops at "Account". A
  // page without tiles gives nullptr, and then the focus stays where it was.
  std::function<widgets::AppListTile*(Gtk::Widget&)> find = [&](Gtk::Widget& w) -> widgets::AppListTile* {
    if (auto* tile = dynamic_cast<widgets::AppListTile*>(&w)) return tile;
    if (auto* c = dynamic_cast<Gtk::Container*>(&w)) {
      for (Gtk::Widget* child : c->get_children()) {
        if (auto* tile = find(*child)) return tile;
      }
    }
    return nullptr;
  };
  if (widgets::AppListTile* tile = find(stage.page())) {
    // GTK draws the focus ring only while the window's focus-visible flag is on, which normally
    // follows keyboard use, so it is turned on by hand. get_toplevel returns the topmost ancestor
    // even when that is no window, hence the cast and the test.
    if (auto* window = dynamic_cast<Gtk::Window*>(tile->get_toplevel())) window->set_focus_visible(true);
    // The focus goes to the widget that target() names, not to the tile around it.
    tile->target().grab_focus();
  }
}

// Appends the specimens in this order and leaves what out already holds. The page functions are
// stored, not called, and one function can serve several entries: headerPage and appPagePage each
// appear at 420 and at 1024 px, so the same content is seen in both widths. An entry with nullptr
// last has no further step after its page is built.
void addListAndFieldSpecimens(std::vector<Specimen>& out) {
  out.push_back({"people-and-numbers", "People and numbers", 1024, 640, peoplePage, nullptr});
  out.push_back({"search-bar", "Search bar", 1024, 640, searchPage, nullptr});
  out.push_back({"markdown", "Markdown", 1024, 720, markdownPage, nullptr});
  out.push_back({"text-fields", "Text fields", 1180, 820, fieldsPage, nullptr});
  out.push_back({"sign-in-fields-compact", "Sign-in fields, compact", 420, 480, signInFieldsPage, nullptr});
  // The last value runs on the built page and gives the "Account" row the focus.
  out.push_back({"cards-and-rows", "Cards and rows", 1100, 900, cardsPage, focusFirstRow});
  out.push_back({"page-header-compact", "Page header, compact", 420, 320, headerPage, nullptr});
  out.push_back({"page-header-wide", "Page header, wide", 1024, 320, headerPage, nullptr});
  // The page and the step belong together: headerMenuPage makes the slot that openOverflow looks
  // for.
  out.push_back({"page-header-menu", "Page header menu", 420, 420, headerMenuPage, openOverflow});
  out.push_back({"app-page-compact", "Page frame, compact", 420, 560, appPagePage, nullptr});
  out.push_back({"app-page-wide", "Page frame, wide", 1024, 560, appPagePage, nullptr});
  out.push_back({"chips-tabs-badges", "Chips, tabs and badges", 1024, 720, chipsPage, nullptr});
}

}  // namespace velmora::gallery
