/*
 * Shows a searchable list of countries and closes the sheet with the code of the one chosen.
 * Changes of the countries provider and edits of the search text both lead to rebuild(), which
 * throws the list away and shows rows, a skeleton or an error with a retry. For the rows,
 * matching() filters what sorted() has put in order, and submitting the search takes the first of
 * that same result. The sheet keeps no copy of the countries or of the filter, so each of these
 * steps reads the current values.
 */
#include "clientcore/features/numbers/widgets/select_number_country_sheet.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>

#include <algorithm>
#include <cmath>

#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/skeletons/screen_skeletons.h"
#include "clientcore/features/numbers/records/countries.h"
#include "clientcore/features/numbers/state/number_requirements_list.h"

namespace velmora::numbers {
namespace {

// Lowers only A to Z, which leaves the bytes of multi-byte UTF-8 characters untouched for
// foldDiacritics. Names, codes and the query all pass through here, so they are compared in the
// same form.
std::string lowerFolded(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  return foldDiacritics(text);
}

}  // namespace

int SelectNumberCountrySheet::skeletonRowCount(double height) {
  // Counts 56 px a row and rounds up, so that a partly visible last row is filled too: 800 / 56 is
  // about 14.3 and gives 15. A height of zero still gives one row.
  return std::max(1, static_cast<int>(std::ceil(height / 56)));
}

SelectNumberCountrySheet::SelectNumberCountrySheet(std::shared_ptr<const AppLocalizations> texts,
                                                   engine::ProviderContainer& container, std::string selected,
                                                   engine::DialogHandle handle)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      texts_(std::move(texts)),
      ref_(container),
      selected_(std::move(selected)),
      handle_(handle) {
  widgets::setAutomationId(*this, "numbers.countrySheet");
  // The sheet frame gives its content no inset of its own.
  set_margin_start(24);
  set_margin_end(24);
  set_margin_bottom(24);
  search_ = Gtk::make_managed<widgets::AppTextField>(
      texts_, widgets::AppTextFieldOptions{.label = texts_->selectNumberCountrySearchHint(),
                                           .hint = texts_->selectNumberCountrySearchHint(),
                                           .inputAction = widgets::InputAction::search,
                                           .capitalization = widgets::Capitalization::words,
                                           .autofocus = true,
                                           .onChanged = [this](const std::string&) { rebuild(); },
                                           .onSubmitted =
                                               [this](const std::string&) {
                                                 // Picks from the same filtered order as the rows on
                                                 // screen, so the first visible country wins. With no
                                                 // match, or before the countries are loaded, the
                                                 // sheet stays open.
                                                 const std::vector<RentalCountry> left = matching();
                                                 if (!left.empty()) handle_.close(left.front().code);
                                               }});
  widgets::setAutomationId(*search_, "numbers.countrySheet.search");
  pack_start(*search_, Gtk::PACK_SHRINK);
  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  // The list never scrolls sideways. It asks for the height of its rows, at least 280 px, and
  // scrolls once the sheet cannot give it that much.
  scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroll->set_min_content_height(280);
  scroll->set_propagate_natural_height(true);
  scroll->add(list_);
  pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);
  // Held by the sheet itself, so that it ends with the sheet; a sheet already closed (no longer on screen)
  // builds nothing more.
  countries_ = ref_.listen(
      rentalCountriesProvider,
      [this](const std::optional<engine::AsyncValue<std::vector<RentalCountry>>>&,
             const engine::AsyncValue<std::vector<RentalCountry>>&) {
        if (get_mapped()) rebuild();
      },
      false);
  // The first content is built directly: the sheet is not mapped yet, so the listener above would
  // skip it.
  rebuild();
  show_all();
}

std::vector<RentalCountry> SelectNumberCountrySheet::sorted() const {
  const engine::AsyncValue<std::vector<RentalCountry>> value = ref_.read(rentalCountriesProvider);
  const std::vector<RentalCountry>* list = value.valueOrNull();
  // Without a loaded value there is nothing to sort, and the empty result also keeps a submitted
  // search from choosing anything.
  if (!list) return {};
  std::vector<RentalCountry> countries = *list;
  std::vector<std::string> codes;
  for (const RentalCountry& country : countries) codes.push_back(country.code);
  // The sort works on codes alone, so the records are brought into its order afterwards.
  codes = sortForRental(*texts_, codes);
  std::stable_sort(
      countries.begin(), countries.end(), [&codes](const RentalCountry& a, const RentalCountry& b) {
        // Compares positions in the sorted codes: if these are DE, SE, then DE is at 0 and SE at
        // 1, so DE comes first. A code not found there would yield end() and go last, and the
        // stable sort keeps equal ones in their given order.
        return std::find(codes.begin(), codes.end(), a.code) < std::find(codes.begin(), codes.end(), b.code);
      });
  return countries;
}

std::vector<RentalCountry> SelectNumberCountrySheet::matching() const {
  // A search_ that is still null counts as an empty query, which lets every country through.
  const std::string query = lowerFolded(utils::trimmedCopy(search_ ? search_->text() : ""));
  std::vector<RentalCountry> left;
  for (const RentalCountry& country : sorted()) {
    const std::string name = lowerFolded(countryName(*texts_, country.code));
    // A name matches on any part of it, a code only as a whole: "se" finds the country with code
    // SE and also names containing "se", while "s" finds none by code.
    if (query.empty() || name.find(query) != std::string::npos || lowerFolded(country.code) == query) {
      left.push_back(country);
    }
  }
  return left;
}

void SelectNumberCountrySheet::rebuild() {
  // Only the list is emptied. The search field lies outside it, so it keeps its text and focus
  // while each keystroke rebuilds the rows.
  widgets::clear(list_);
  const AppLocalizations& t = *texts_;
  Gtk::Widget* view = widgets::recoverableWhen<std::vector<RentalCountry>>(
      ref_.read(rentalCountriesProvider),
      {.data = [this](const std::vector<RentalCountry>&) { return rows(matching()); },
       .loading =
           [] {
             // The sheet's own height is not known while it is being built, so the monitor's
             // stands in for it: 1080 px gives 20 rows. There may be no primary monitor, in which
             // case the first one is used; with none at all, the preset 800 remains.
             GdkMonitor* monitor = gdk_display_get_primary_monitor(gdk_display_get_default());
             if (!monitor) monitor = gdk_display_get_monitor(gdk_display_get_default(), 0);
             GdkRectangle area{0, 0, 0, 800};
             if (monitor) gdk_monitor_get_geometry(monitor, &area);
             auto* skeleton =
                 Gtk::make_managed<widgets::ListRowSkeleton>(skeletonRowCount(area.height), false);
             widgets::setAutomationId(*skeleton, "numbers.countrySheet.skeleton");
             return skeleton;
           },
       // The block goes with the rebuild that the new load starts, so the load starts after its click.
       .retry =
           [this] {
             // Runs once from the main loop, after the click handler has returned. track_obj drops
             // the call if the sheet is destroyed first, so the lambda cannot run with a dangling
             // this.
             Glib::signal_idle().connect_once(
                 sigc::track_obj([this] { ref_.invalidate(rentalCountriesProvider); }, *this));
           },
       .errorTitle = t.selectNumberScreenCountriesLoadFailed()},
      t);
  list_.pack_start(*view, Gtk::PACK_SHRINK);
  list_.show_all();
}

Gtk::Widget* SelectNumberCountrySheet::rows(const std::vector<RentalCountry>& left) {
  const AppLocalizations& t = *texts_;
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  if (left.empty()) {
    // Quotes the query trimmed but otherwise as typed, not in the folded form used for matching.
    auto* none = Gtk::make_managed<Gtk::Label>(
        t.selectNumberCountryNoResults(utils::trimmedCopy(search_ ? search_->text() : "")));
    none->set_line_wrap(true);
    none->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
    column->pack_start(*none, Gtk::PACK_SHRINK);
  }
  for (std::size_t i = 0; i < left.size(); ++i) {
    const RentalCountry& country = left[i];
    if (i > 0) {
      auto* divider = Gtk::make_managed<Gtk::Separator>();
      divider->set_margin_start(60);
      column->pack_start(*divider, Gtk::PACK_SHRINK);
    }
    auto* row = Gtk::make_managed<Gtk::Button>();
    row->set_relief(Gtk::RELIEF_NONE);
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    auto* flag = Gtk::make_managed<Gtk::Label>(flagForCountryCode(country.code));
    // A common minimum width keeps the names aligned when flags differ in width.
    flag->set_size_request(28, -1);
    widgets::hideFromAssistiveTechnology(*flag);
    content->pack_start(*flag, Gtk::PACK_SHRINK);
    auto* lines = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    const std::string name = countryName(t, country.code);
    auto* title = Gtk::make_managed<Gtk::Label>(name);
    title->set_xalign(0);
    lines->pack_start(*title, Gtk::PACK_SHRINK);
    std::string accessible = name;
    if (country.requiresDocuments) {
      auto* badge = Gtk::make_managed<Gtk::Label>(t.selectNumberScreenDocsRequiredBadge());
      badge->set_xalign(0);
      badge->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
      lines->pack_start(*badge, Gtk::PACK_SHRINK);
      // The name set on the button stands for the whole row, so the badge's text has to be joined
      // to it, or a screen reader user would miss that documents are needed.
      accessible += ", " + t.selectNumberScreenDocsRequiredBadge();
    }
    lines->set_hexpand(true);
    content->pack_start(*lines, Gtk::PACK_EXPAND_WIDGET);
    // selected_ only places the check mark; the marked row can be clicked like the others and
    // closes with the same code.
    if (country.code == selected_) {
      content->pack_start(*widgets::makeGlyph(widgets::Glyph::check, 16), Gtk::PACK_SHRINK);
    }
    row->add(*content);
    widgets::setAccessibleName(*row, accessible);
    widgets::setAutomationId(*row, "numbers.countrySheet.row." + country.code);
    // The code is captured by copy, because country refers into the temporary vector that
    // rebuild() passes in, which is gone before a click can happen.
    row->signal_clicked().connect([this, code = country.code] { handle_.close(code); });
    column->pack_start(*row, Gtk::PACK_SHRINK);
  }
  return column;
}

}  // namespace velmora::numbers
