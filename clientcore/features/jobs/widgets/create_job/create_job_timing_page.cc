/*
 * Builds the timing step once, in the constructor, from the wizard's draft: first the choice of
 * when to call, then the caller id. The chips reflect the draft's scheduled time, and the caller
 * id area reflects a block worked out from the registered numbers and the draft's choice. The page
 * keeps no selection of its own and updates no widget in place. A handler either changes the
 * shared draft and asks the wizard to render, or hands over to a callback from the options.
 */
#include "clientcore/features/jobs/widgets/create_job/create_job_timing_page.h"

#include <glibmm/main.h>
#include <gtkmm/spinner.h>

#include <utility>
#include <vector>

#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_chip.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/wrap_box.h"

namespace velmora::jobs {

// The sections are packed as they are called, so the call order is the order on screen. `options_`
// must be filled before they run, because they copy its callbacks into their handlers.
CreateJobTimingPage::CreateJobTimingPage(const CreateJobPage& wizard, CreateJobTimingPageOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), wizard_(wizard), options_(std::move(options)) {
  whenToCall();
  // The caller id: automatic, or one of the numbers that may be shown.
  auto* gap = Gtk::make_managed<Gtk::Box>();
  // The box's own spacing of 12 falls on both sides of this spacer, so the sections stand 12 + 12
  // + 12 = 36 pixels apart.
  gap->set_size_request(-1, 12);
  pack_start(*gap, Gtk::PACK_SHRINK);
  callerIdSelector();
}

// Both chips take their selected state from `scheduledAt` alone: no time means now, a time means
// scheduled. They can therefore not both be selected, and no second flag has to be kept in step.
void CreateJobTimingPage::whenToCall() {
  const AppLocalizations& t = *wizard_.texts;
  const CreateJobDraft& draft = wizard_.draft;
  pack_start(*wizardFormLabel(t.jobsCreatejobscreenWhenToCallLabel()), Gtk::PACK_SHRINK);
  auto* choice = Gtk::make_managed<widgets::WrapBox>(8, 8);
  widgets::setAutomationId(*choice, "create_job.timing.when");
  // The handler carries its own copy of the wizard, but the draft behind it is the shared one, so
  // the reset is what the next render reads. The render comes last because it has to see the
  // cleared time.
  auto* now =
      Gtk::make_managed<widgets::AppChip>(t, widgets::AppChipOptions{.label = t.jobsCreatejobscreenCallNow(),
                                                                     .selected = !draft.scheduledAt,
                                                                     .onTap = [wizard = wizard_] {
                                                                       wizard.draft.scheduledAt.reset();
                                                                       wizard.render();
                                                                     }});
  widgets::setAutomationId(*now, "create_job.timing.now");
  choice->append(*now);
  // This chip leaves the draft alone and only opens the picker. Tapping it while it is already
  // selected opens the picker again, just as the change button below does.
  auto* later = Gtk::make_managed<widgets::AppChip>(
      t, widgets::AppChipOptions{.label = t.jobsCreateJobScheduleCall(),
                                 .selected = draft.scheduledAt.has_value(),
                                 .onTap = options_.pickSchedule});
  widgets::setAutomationId(*later, "create_job.timing.schedule");
  choice->append(*later);
  pack_start(*choice, Gtk::PACK_SHRINK);
  // Everything below dereferences the scheduled time, so a call for now has to leave here.
  if (!draft.scheduledAt) return;
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  line->pack_start(*widgets::makeGlyph(widgets::Glyph::calendarBlank, 16), Gtk::PACK_SHRINK);
  auto* when = wizardText(i18n::formatDateTime(widgets::formatScopeOf(t), wallTime(*draft.scheduledAt)),
                          theme::TextRole::bodyMedium);
  when->set_hexpand(true);
  line->pack_start(*when, Gtk::PACK_EXPAND_WIDGET);
  auto* change = wizardTextButton(t.jobsScheduleChangeTime(), std::nullopt, "create_job.timing.change");
  // The callback is called without a check, so `pickSchedule` must be set whenever a time can be
  // scheduled.
  change->signal_clicked().connect([pick = options_.pickSchedule] { pick(); });
  line->pack_start(*change, Gtk::PACK_SHRINK);
  pack_start(*line, Gtk::PACK_SHRINK);
}

// Without `leading` the field gets the phone glyph. An empty `onTap` gives a field without a
// chevron, which is how the loading and failed states show it.
Gtk::Widget* CreateJobTimingPage::callerIdField(const std::string& text, Gtk::Widget* leading,
                                                std::function<void()> onTap) {
  const AppLocalizations& t = *wizard_.texts;
  auto* field = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  Gtk::Widget* icon = leading ? leading : widgets::makeGlyph(widgets::Glyph::phoneOutgoing, 20);
  icon->set_valign(Gtk::ALIGN_CENTER);
  field->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* words = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  auto* label = wizardText(t.jobsCreatejobscreenCallerIdLabel(), theme::TextRole::labelSmall,
                           theme::css::kTextSecondary);
  label->set_line_wrap(false);
  words->pack_start(*label, Gtk::PACK_SHRINK);
  auto* value = Gtk::make_managed<Gtk::Label>(text);
  value->set_xalign(0);
  // A long number or name is cut at the end on screen; the card's accessible name below still
  // carries the whole text.
  value->set_ellipsize(Pango::ELLIPSIZE_END);
  theme::applyTextRole(*value, theme::TextRole::bodyLarge);
  widgets::setAutomationId(*value, "create_job.caller.text");
  words->pack_start(*value, Gtk::PACK_SHRINK);
  field->pack_start(*words, Gtk::PACK_EXPAND_WIDGET);
  // This test has to come before `onTap` is moved into the card's options, as a moved-from
  // function no longer tells whether one was given.
  if (onTap) {
    auto* chevron = widgets::makeGlyph(widgets::Glyph::caretRight, 18);
    chevron->set_valign(Gtk::ALIGN_CENTER);
    field->pack_start(*chevron, Gtk::PACK_SHRINK);
  }
  auto* card = Gtk::make_managed<widgets::AppCard>(
      *field, widgets::AppCardOptions{.padding = widgets::Insets::symmetric(16, 10),
                                      .radius = 12,
                                      .onTap = std::move(onTap),
                                      .accessibleName = t.jobsCreatejobscreenCallerIdLabel() + ", " + text});
  widgets::setAutomationId(*card, "create_job.caller.field");
  return card;
}

// Works out one block from the numbers and the draft's choice, then draws exactly one of its four
// kinds. A stale choice is handled first and does not stop the drawing, so the page is complete
// even before the reset runs.
void CreateJobTimingPage::callerIdSelector() {
  const AppLocalizations& t = *wizard_.texts;
  const CallerIdBlock block =
      callerIdBlock(wizard_.ref.read(registeredNumbersProvider), wizard_.draft.callerId);
  // This runs inside the constructor, where a render would start replacing the page while it is
  // still being built, so the reset waits for the main loop to be idle. Tracking the page drops
  // the callback if the page is destroyed first.
  if (block.resetChoice) {
    // A choice that can no longer be shown falls back to automatic once this frame is drawn.
    Glib::signal_idle().connect_once(sigc::track_obj(
        [wizard = wizard_] {
          wizard.draft.callerId.reset();
          wizard.render();
        },
        *this));
  }
  switch (block.kind) {
    // While the numbers load, the field reads automatic whatever the draft holds, and the empty
    // handler keeps the choice from being opened without a list.
    case CallerIdBlockKind::loading: {
      auto* ring = Gtk::make_managed<Gtk::Spinner>();
      ring->set_size_request(20, 20);
      ring->start();
      pack_start(*callerIdField(t.jobsCreatejobscreenCallerIdAuto(), ring, {}), Gtk::PACK_SHRINK);
      return;
    }
    case CallerIdBlockKind::failed: {
      pack_start(*callerIdField(t.jobsCreatejobscreenCallerIdAuto(), nullptr, {}), Gtk::PACK_SHRINK);
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      auto* failed =
          wizardText(t.jobsCallerIdLoadFailed(), theme::TextRole::bodySmall, theme::css::kDangerText);
      failed->set_hexpand(true);
      widgets::setAutomationId(*failed, "create_job.caller.failed");
      row->pack_start(*failed, Gtk::PACK_EXPAND_WIDGET);
      auto* retry =
          wizardTextButton(t.commonRetry(), widgets::Glyph::arrowClockwise, "create_job.caller.retry");
      // The container is captured by reference and so must outlive the button. Retry only
      // invalidates the provider; it neither touches the draft nor renders from here.
      retry->signal_clicked().connect(
          [&container = wizard_.container] { container.invalidate(registeredNumbersProvider); });
      row->pack_start(*retry, Gtk::PACK_SHRINK);
      pack_start(*row, Gtk::PACK_SHRINK);
      return;
    }
    // The handler holds a copy of the block, since the local one is gone by the time of the tap.
    // The choice thus opens with the same numbers this field was drawn from.
    case CallerIdBlockKind::choose:
      pack_start(*callerIdField(callerIdFieldText(t, block, wizard_.draft.callerId), nullptr,
                                [choose = options_.chooseCallerId, block] { choose(block); }),
                 Gtk::PACK_SHRINK);
      return;
    // With no number to show there is nothing to choose, so a warning tile that leads to the
    // profile takes the field's place.
    case CallerIdBlockKind::none: {
      auto* tile = Gtk::make_managed<widgets::AppListTile>(
          t, widgets::AppListTileOptions{
                 .icon = widgets::Glyph::warningCircle,
                 .iconColor = widgets::ThemeColor::role(&theme::AppColors::warning),
                 .title = noCallerIdTitle(t, block),
                 .subtitle = noCallerIdHint(t, block),
                 .chevron = true,
                 .onTap = [&context = wizard_.context] { context.router().push(routes::profileTab(2)); },
                 .subtitleMaxLines = 2});
      widgets::setAutomationId(*tile, "create_job.caller.none");
      pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(std::vector<Gtk::Widget*>{tile}),
                 Gtk::PACK_SHRINK);
      return;
    }
  }
}

}  // namespace velmora::jobs
