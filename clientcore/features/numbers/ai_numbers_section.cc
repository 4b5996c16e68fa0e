/*
 * Shows the AI numbers in two sections, one per capability, and rebuilds itself whole on each
 * change. The provider watch and a change of the window's size class both lead to render, which
 * clears the box and picks the content, the skeleton or the error view. content splits the data
 * into a default number and others for each capability. In a compact window the others fold out
 * under their section; in a wider one a single button opens them in a bottom sheet. Both ways
 * build their rows through rowsCard and numberRow.
 */
#include "clientcore/features/numbers/ai_numbers_section.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/expander.h>
#include <gtkmm/label.h>

#include "clientcore/core/adaptive/window_size_class.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/theme/app_icon_tone.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/column_start_button.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/phone_number_text.h"
#include "clientcore/core/widgets/skeletons/shimmer_loading.h"
#include "clientcore/core/widgets/widget_css.h"
#include "clientcore/features/numbers/records/countries.h"
#include "clientcore/features/numbers/widgets/numbers_skeletons.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::numbers {

namespace {

namespace css = theme::css;

std::string toneClass(AppIconTone tone) { return std::string(css::kTonePrefix) + theme::iconToneName(tone); }

// Every value other than aiAssistant is treated as the recorder, here as well as in typeSection
// and numberRow, so a further capability needs its own case in all three.
std::string capabilityTitle(const AppLocalizations& t, AINumberCapability capability) {
  return capability == AINumberCapability::aiAssistant ? t.profileSpeakWithAi()
                                                       : t.profileNumbersMeetingRecorder();
}

// Keeps only 0 to 9, for use in automation ids: "+1 555-0100" becomes "15550100", and a string
// without digits becomes an empty one.
std::string digitsOf(const std::string& number) {
  std::string digits;
  for (const char c : number) {
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  return digits;
}

}  // namespace

AINumbersSection::AINumbersSection(std::shared_ptr<const AppLocalizations> texts, engine::Router& router,
                                   engine::ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), texts_(std::move(texts)), router_(router), ref_(container) {
  widgets::setAutomationId(*this, "numbers.ai");
  // The callback ignores the value it is given, because render reads the provider itself and so
  // can also be run from the idle handler, where no value is at hand.
  engine::watchWidget(ref_, aiNumbersProvider, GTK_WIDGET(gobj()),
                      [this](const engine::AsyncValue<AINumbersData>&) { render(); });
}

// The base call comes first and runs on each allocation, since it gives the children their space;
// the early return below it skips only the rebuild.
void AINumbersSection::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  const bool compact = adaptive::isCompact(*this);
  if (compact_ == compact) return;
  // render also sets compact_, so a missing value means that nothing has been built yet and there
  // is no layout to replace.
  const bool first = !compact_.has_value();
  compact_ = compact;
  // The layout of the other countries follows the window's size class; rebuild outside the allocation.
  if (!first) {
    // The section may be destroyed before the idle handler runs, so the token is checked before
    // this is used. render takes compact_ as it is by then, so a second change in between is not
    // lost.
    Glib::signal_idle().connect_once([weak = alive_.weak(), this] {
      if (weak.alive()) render();
    });
  }
}

// Nothing of the old view is kept: an expander that was open comes back closed after a rebuild.
void AINumbersSection::render() {
  if (!compact_) compact_ = adaptive::isCompact(*this);
  widgets::clear(*this);
  Gtk::Widget* view = widgets::recoverableWhen<AINumbersData>(
      ref_.read(aiNumbersProvider),
      {.data = [this](const AINumbersData& data) { return content(data); },
       .loading = [this] { return skeleton(); },
       .retry = [this] { ref_.invalidate(aiNumbersProvider); }},
      *texts_);
  pack_start(*view, Gtk::PACK_SHRINK);
  show_all();
}

// Uses the real section titles in the order of the loaded view, with one placeholder row each,
// where the default number will stand.
Gtk::Widget* AINumbersSection::skeleton() {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  for (const AINumberCapability capability :
       {AINumberCapability::aiAssistant, AINumberCapability::meetingRecorder}) {
    box->pack_start(*Gtk::make_managed<widgets::AppSectionHeader>(capabilityTitle(*texts_, capability)),
                    Gtk::PACK_SHRINK);
    auto* row = Gtk::make_managed<DialInRowSkeleton>();
    box->pack_start(*row, Gtk::PACK_SHRINK);
  }
  auto* shimmer = Gtk::make_managed<widgets::ShimmerLoading>(*box);
  widgets::setAutomationId(*shimmer, "numbers.ai.skeleton");
  return shimmer;
}

Gtk::Widget* AINumbersSection::content(const AINumbersData& data) {
  const AppLocalizations& t = *texts_;
  const AINumbersSplit split = splitAINumbers(data);
  const bool compact = compact_.value_or(true);
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  box->pack_start(*typeSection(AINumberCapability::aiAssistant, split.assistant, compact), Gtk::PACK_SHRINK);
  box->pack_start(*typeSection(AINumberCapability::meetingRecorder, split.recorder, compact),
                  Gtk::PACK_SHRINK);
  // The counterpart of the expanders: typeSection got compact as withOthers, so the other
  // countries are offered either there or here, and not in both places. With none to show there is
  // no button.
  if (!compact && split.otherCount() > 0) {
    auto* others = Gtk::make_managed<Gtk::Button>();
    widgets::setGlyphAndLabel(
        *others, widgets::Glyph::globe, 20,
        t.profileScreenOtherCountriesCount(static_cast<std::int64_t>(split.otherCount())));
    others->get_style_context()->add_class(std::string(css::kTextButton));
    widgets::setAutomationId(*others, "numbers.ai.others");
    // split is local to this call, so the handler takes a copy that lasts until the click.
    others->signal_clicked().connect(
        [this, split] { engine::spawn(showOtherCountries(split), alive_, "other countries"); });
    box->pack_start(*Gtk::make_managed<widgets::ColumnStartButton>(*others), Gtk::PACK_SHRINK);
  }
  return box;
}

Gtk::Widget* AINumbersSection::typeSection(AINumberCapability capability, const AINumbersGroup& group,
                                           bool withOthers) {
  const AppLocalizations& t = *texts_;
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  const std::string kind = capability == AINumberCapability::aiAssistant ? "assistant" : "recorder";
  widgets::setAutomationId(*box, "numbers.ai." + kind);
  box->pack_start(*Gtk::make_managed<widgets::AppSectionHeader>(capabilityTitle(t, capability)),
                  Gtk::PACK_SHRINK);
  // A missing default only swaps the card for a message. The others are still offered below it, so
  // a user without a number for their country can reach the foreign ones.
  if (!group.defaultEntry) {
    Gtk::Label* none = widgets::makeDomainLabel(t.profileProfilescreenNoNumberAvailableForYourCoun(),
                                                theme::TextRole::bodyMedium, css::kTextSecondary);
    box->pack_start(*none, Gtk::PACK_SHRINK);
  } else {
    box->pack_start(*rowsCard({*group.defaultEntry}, capability), Gtk::PACK_SHRINK);
  }
  // The count in the label is that of this group alone, while the button in content shows the one
  // of the whole split.
  if (withOthers && !group.others.empty()) {
    auto* expander = Gtk::make_managed<Gtk::Expander>();
    Gtk::Label* label = widgets::makeDomainLabel(
        t.profileScreenOtherCountriesCount(static_cast<std::int64_t>(group.others.size())),
        theme::TextRole::bodyMedium, css::kTextSecondary);
    expander->set_label_widget(*label);
    auto* holder = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    holder->set_margin_top(8);
    Gtk::Widget* card = rowsCard(group.others, capability);
    holder->pack_start(*card, Gtk::PACK_SHRINK);
    expander->add(*holder);
    widgets::setAutomationId(*expander, "numbers.ai." + kind + ".others");
    box->pack_start(*expander, Gtk::PACK_SHRINK);
  }
  return box;
}

// Serves the single default number as well as the longer lists, so both look and behave alike. The
// entries are only read during the call; what a row needs later it has to copy.
Gtk::Widget* AINumbersSection::rowsCard(const std::vector<AINumberEntry>& entries,
                                        AINumberCapability capability) {
  std::vector<Gtk::Widget*> rows;
  for (const AINumberEntry& entry : entries) rows.push_back(numberRow(entry, capability));
  return Gtk::make_managed<widgets::AppGroupedCard>(rows, widgets::kDividerIndentWithIcons);
}

Gtk::Widget* AINumbersSection::numberRow(const AINumberEntry& entry, AINumberCapability capability) {
  const AppLocalizations& t = *texts_;
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  row->set_margin_start(16);
  row->set_margin_end(8);
  row->set_margin_top(10);
  row->set_margin_bottom(10);
  widgets::setAutomationId(*row, "numbers.ai.row." + digitsOf(entry.number));
  // The capability's glyph in its tone: the assistant's own one, the recorder's record mark.
  const bool assistant = capability == AINumberCapability::aiAssistant;
  Gtk::Image* icon = widgets::makeGlyph(assistant ? widgets::Glyph::waveform : widgets::Glyph::record, 24);
  // The fixed width lines up the texts of all rows: a margin of 16, an icon of 28 and a spacing of
  // 16 put them 60 px in, as long as the glyph fits its width.
  icon->set_size_request(28, -1);
  icon->get_style_context()->add_class(toneClass(assistant ? AppIconTone::violet : AppIconTone::rose));
  row->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* lines = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  lines->set_valign(Gtk::ALIGN_CENTER);
  // Only the label gets the formatted number; the ids use the digits of the raw one, so they do
  // not change with the display format.
  auto* number =
      Gtk::make_managed<widgets::PhoneNumberText>(PhoneNumberService::formatForDisplay(entry.number));
  theme::applyTextRole(*number, theme::TextRole::bodyLarge);
  // "tnum" asks the font for digits of equal width, so that numbers in neighbouring rows line up.
  widgets::setWidgetCss(*number, "font-feature-settings: \"tnum\";");
  lines->pack_start(*number, Gtk::PACK_SHRINK);
  lines->pack_start(*widgets::makeDomainLabel(countryName(t, entry.country), theme::TextRole::bodySmall,
                                              css::kTextSecondary),
                    Gtk::PACK_SHRINK);
  row->pack_start(*lines, Gtk::PACK_EXPAND_WIDGET);
  auto* copy = Gtk::make_managed<Gtk::Button>();
  widgets::setGlyphOnly(*copy, widgets::Glyph::copy, 20, t.profileNumbersCopyNumber());
  copy->get_style_context()->add_class(std::string(css::kIconButton));
  widgets::setAutomationId(*copy, "numbers.ai.copy." + digitsOf(entry.number));
  copy->set_size_request(48, 48);
  copy->set_valign(Gtk::ALIGN_CENTER);
  // Copies the raw number, as entry is a reference that may be gone by the time of the click. The
  // clipboard thus gets the number as stored and not as formatted for display.
  copy->signal_clicked().connect([this, raw = entry.number] { copyNumber(raw); });
  row->pack_start(*copy, Gtk::PACK_SHRINK);
  return row;
}

void AINumbersSection::copyNumber(const std::string& number) {
  Gtk::Clipboard::get()->set_text(number);
  widgets::AppNotificationOverlay::show(*this, texts_->profileProfilescreenNumberCopiedToClipboard(), false,
                                        true);
}

// split is taken by value because the coroutine outlasts the click: a render during the sheet
// destroys the button together with the copy in its handler. The sheet keeps showing the numbers
// it was opened with, even if the provider has newer ones.
engine::Task<void> AINumbersSection::showOtherCountries(AINumbersSplit split) {
  const widgets::ModalContext context{router_.rootNavigator(), texts_, *this};
  widgets::ModalContent content = [this, split](engine::DialogHandle) -> Gtk::Widget* {
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    widgets::setAutomationId(*box, "numbers.ai.others.sheet");
    // A capability without other countries is left out together with its header, unlike in the
    // section, where the header stays above the message.
    if (!split.assistant.others.empty()) {
      box->pack_start(*Gtk::make_managed<widgets::AppSectionHeader>(texts_->profileSpeakWithAi()),
                      Gtk::PACK_SHRINK);
      Gtk::Widget* card = rowsCard(split.assistant.others, AINumberCapability::aiAssistant);
      card->set_margin_bottom(24);
      box->pack_start(*card, Gtk::PACK_SHRINK);
    }
    if (!split.recorder.others.empty()) {
      box->pack_start(*Gtk::make_managed<widgets::AppSectionHeader>(texts_->profileNumbersMeetingRecorder()),
                      Gtk::PACK_SHRINK);
      Gtk::Widget* card = rowsCard(split.recorder.others, AINumberCapability::meetingRecorder);
      card->set_margin_bottom(16);
      box->pack_start(*card, Gtk::PACK_SHRINK);
    }
    // GTK widgets start hidden, and the show_all in render covers only the children of the
    // section, so the sheet's content has to be shown here.
    box->show_all();
    return box;
  };
  widgets::BottomSheetOptions options{.title = texts_->profileOtherCountriesTitle()};
  co_await widgets::showAppBottomSheet<bool>(context, std::move(content), std::move(options));
}

}  // namespace velmora::numbers
