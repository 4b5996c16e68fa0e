/*
 * Turns a name or phone number into what a round box shows: a given glyph, one or two initials, or
 * the person glyph. The constructor packs a glyph and a text label once; rebuild() then works out
 * the label from options_, fills the children and leaves one of the two visible. Both setters
 * store their new text in options_ and run rebuild() again, so the lookup, the label and the
 * accessible name change together. The free functions above the class code split text into words
 * and find letters by code point, and both rebuild() and contactInitials() rest on them.
 */
#include "clientcore/core/views/contact_avatar.h"

#include <glib.h>
#include <pango/pango.h>

#include <cmath>
#include <vector>

#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/widget_css.h"

namespace velmora::widgets {
namespace {

bool isWhite(gunichar c) { return g_unichar_isspace(c) || g_unichar_type(c) == G_UNICODE_SPACE_SEPARATOR; }

// The words of the text, split at runs of white space.
std::vector<std::string_view> wordsOf(std::string_view text) {
  // The words are views into the caller's text, so they must not outlive it. A null start means
  // that the scan is between words.
  std::vector<std::string_view> words;
  const char* end = text.data() + text.size();
  const char* start = nullptr;
  for (const char* p = text.data(); p < end; p = g_utf8_next_char(p)) {
    if (isWhite(g_utf8_get_char(p))) {
      // In a run of spaces start is already null after the first one, so no empty words arise:
      // "Ana  Li" gives "Ana" and "Li".
      if (start) words.emplace_back(start, static_cast<std::size_t>(p - start));
      start = nullptr;
    } else if (!start) {
      start = p;
    }
  }
  // A word that reaches the end of the text has no space after it to close it.
  if (start) words.emplace_back(start, static_cast<std::size_t>(end - start));
  return words;
}

std::optional<gunichar> firstLetter(std::string_view word) {
  // Skips leading digits and punctuation: "(Bob)" gives B, while "42" gives nothing.
  const char* end = word.data() + word.size();
  for (const char* p = word.data(); p < end; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    if (g_unichar_isalpha(c)) return c;
  }
  return std::nullopt;
}

void appendUpper(std::string& out, gunichar c) {
  char bytes[8];
  // g_unichar_to_utf8 writes no terminating null, so the append below needs the returned length.
  const gint length = g_unichar_to_utf8(g_unichar_toupper(c), bytes);
  out.append(bytes, static_cast<std::size_t>(length));
}

bool hasLetter(std::string_view text) { return firstLetter(text).has_value(); }

std::string_view trimmed(std::string_view text) {
  std::vector<std::string_view> words = wordsOf(text);
  if (words.empty()) return {};
  // Spans from the first word's start to the last word's end, which keeps the spacing between: "
  // Ana  Li " becomes "Ana  Li". The result is again a view into text.
  const char* begin = words.front().data();
  const char* end = words.back().data() + words.back().size();
  return {begin, static_cast<std::size_t>(end - begin)};
}

}  // namespace

std::string contactInitials(std::string_view label) {
  // The g_utf8 stepping used below presumes well-formed text, so a malformed label ends here with
  // no initials.
  if (!g_utf8_validate(label.data(), static_cast<gssize>(label.size()), nullptr)) return {};
  std::vector<gunichar> letters;
  for (std::string_view word : wordsOf(label)) {
    // Words without a letter leave no entry, so "Ana Li 2" collects A and L and the trailing 2
    // does not take the last place.
    if (auto letter = firstLetter(word)) letters.push_back(*letter);
  }
  std::string out;
  if (letters.empty()) return out;
  appendUpper(out, letters.front());
  // "Ana Maria Li" collects A, M, L and gives "AL". The size check keeps the single word "Ana"
  // from becoming "AA".
  if (letters.size() >= 2) appendUpper(out, letters.back());
  return out;
}

// diameter_ is computed from the member options_, which the class must therefore keep declared
// before it. A size of 0.3 rounds to 0 and is raised to 1.
ContactAvatar::ContactAvatar(Options options)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL),
      options_(std::move(options)),
      diameter_(std::max(1, static_cast<int>(std::lround(options_.size)))) {
  theme::setCssClass(*this, theme::css::kAvatar);
  set_size_request(diameter_, diameter_);
  // The letters centre inside the circle; their expansion must not spread to the row around the avatar,
  // where it would take a share of the row's spare width and push the title along.
  set_hexpand(false);
  set_vexpand(false);
  set_halign(Gtk::ALIGN_CENTER);
  set_valign(Gtk::ALIGN_CENTER);
  glyph_.set_halign(Gtk::ALIGN_CENTER);
  glyph_.set_valign(Gtk::ALIGN_CENTER);
  glyph_.set_hexpand(true);
  theme::setCssClass(glyph_, theme::css::kTextSecondary);
  letters_.set_halign(Gtk::ALIGN_CENTER);
  letters_.set_valign(Gtk::ALIGN_CENTER);
  letters_.set_hexpand(true);
  theme::setCssClass(letters_, theme::css::kTextPrimary);
  // The letters keep their size whatever the desktop's text scale: an absolute size is in device pixels.
  Pango::AttrList attributes;
  // Pango takes the size in 1/PANGO_SCALE (1/1024) of a pixel: for size 36, 0.4 * 36 * 1024 =
  // 14745.6 rounds to 14746, about 14.4 pixels.
  auto size = Pango::Attribute::create_attr_size_absolute(
      static_cast<int>(std::lround(0.4 * options_.size * PANGO_SCALE)));
  attributes.insert(size);
  auto weight = Pango::Attribute::create_attr_weight(Pango::WEIGHT_SEMIBOLD);
  attributes.insert(weight);
  letters_.set_attributes(attributes);
  pack_start(glyph_, Gtk::PACK_EXPAND_WIDGET);
  pack_start(letters_, Gtk::PACK_EXPAND_WIDGET);
  rebuild();
}

void ContactAvatar::setNameOrNumber(std::string nameOrNumber) {
  // displayName stays as it was, so one given earlier still decides the label; the overload below
  // replaces it, and clears it when given none.
  options_.nameOrNumber = std::move(nameOrNumber);
  rebuild();
}

void ContactAvatar::setNameOrNumber(std::string nameOrNumber, std::optional<std::string> displayName) {
  options_.nameOrNumber = std::move(nameOrNumber);
  options_.displayName = std::move(displayName);
  rebuild();
}

void ContactAvatar::rebuild() {
  label_ = options_.displayName.value_or(options_.nameOrNumber);
  bool unknown = false;
  // The lookup runs even when a displayName is set, because its unknown flag still rules out
  // initials further down; just the label is then left alone. An icon makes the lookup needless.
  if (!options_.icon && PhoneNumberService::isE164Like(options_.nameOrNumber)) {
    ContactLookupResult found = options_.resolver ? options_.resolver(options_.nameOrNumber)
                                                  : resolveWithoutContacts(options_.nameOrNumber, {});
    unknown = found.unknown;
    if (!options_.displayName) label_ = found.displayName;
  }
  // A view into label_, used until the last line of this method, so label_ must not be assigned
  // again after this point.
  const std::string_view shown = trimmed(label_);
  // A label that is still a number, as when the lookup found no name, gets the person glyph.
  // hasLetter turns away labels such as "42", for which contactInitials would return nothing and
  // leave the circle blank.
  const bool initials = !options_.icon && !unknown && !shown.empty() &&
                        !PhoneNumberService::isE164Like(label_) && hasLetter(label_);
  if (options_.icon) {
    shows_ = Shows::icon;
    setGlyph(glyph_, *options_.icon, static_cast<int>(std::lround(0.55 * options_.size)));
  } else if (initials) {
    shows_ = Shows::initials;
  } else {
    shows_ = Shows::person;
    setGlyph(glyph_, Glyph::user, static_cast<int>(std::lround(0.5 * options_.size)));
  }
  // Emptied in the other two cases, so that initials() does not return the letters of an earlier
  // name.
  initials_ = shows_ == Shows::initials ? contactInitials(label_) : std::string();
  letters_.set_text(initials_);
  glyph_.set_visible(shows_ != Shows::initials);
  letters_.set_visible(shows_ == Shows::initials);
  // A show_all() on a parent would otherwise bring the hidden child back beside the visible one.
  glyph_.set_no_show_all(shows_ == Shows::initials);
  letters_.set_no_show_all(shows_ != Shows::initials);
  setAccessibleName(*this, std::string(shown));
}

}  // namespace velmora::widgets
