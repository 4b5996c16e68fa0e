/*
 * Builds the brief in one pass in the constructor: a caption line with an edit button, then the
 * objective as a flow of word labels and chips. goalBriefPieces cuts the objective into plain text
 * and keyed pieces; text is split again at blanks so that it can wrap among the chips. The widget
 * keeps no state, so the handlers carry their own copies of what they need.
 */
#include "clientcore/features/jobs/widgets/job_goal_brief.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_chip.h"
#include "clientcore/core/widgets/text_label.h"
#include "clientcore/core/widgets/wrap_box.h"
#include "clientcore/features/jobs/state/template_variables.h"

namespace velmora::jobs {
namespace {

Gtk::Label* word(const std::string& text) {
  Gtk::Label* label = widgets::makeTextLabel(text, {.role = theme::TextRole::titleMedium});
  label->set_valign(Gtk::ALIGN_CENTER);
  return label;
}

}  // namespace

JobGoalBrief::JobGoalBrief(std::shared_ptr<const AppLocalizations> texts, JobGoalBriefOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8) {
  const AppLocalizations& t = *texts;
  widgets::setAutomationId(*this, "create_job.brief");
  auto* top = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* caption = Gtk::make_managed<Gtk::Label>(t.jobsCreateJobObjective());
  caption->set_xalign(0);
  caption->set_hexpand(true);
  theme::applyTextRole(*caption, theme::TextRole::labelSmall);
  theme::setCssClass(*caption, theme::css::kTextSecondary);
  top->pack_start(*caption, Gtk::PACK_EXPAND_WIDGET);
  auto* edit = Gtk::make_managed<Gtk::Button>(t.commonEdit());
  edit->get_style_context()->add_class(std::string(theme::css::kTextButton));
  widgets::setAutomationId(*edit, "create_job.brief.edit");
  // The callback is copied into the handler because options goes out of scope when the constructor
  // returns, while the button can be clicked long after. An empty callback makes the click do
  // nothing.
  edit->signal_clicked().connect([onEdit = options.onEdit] {
    if (onEdit) onEdit();
  });
  top->pack_start(*edit, Gtk::PACK_SHRINK);
  pack_start(*top, Gtk::PACK_SHRINK);

  // The words flow with the chips; a run without spaces (Japanese, say) wraps inside its own label.
  auto* flow = Gtk::make_managed<widgets::WrapBox>(5, 6);
  widgets::setAutomationId(*flow, "create_job.brief.text");
  for (const GoalBriefPiece& piece : goalBriefPieces(options.objective, options.values, options.labelOf)) {
    if (!piece.key) {
      std::string current;
      // Splits at blanks and drops them, so "Call  Ana\nnow" gives the three labels "Call", "Ana"
      // and "now", and the gaps come from the WrapBox alone. Going byte by byte keeps UTF-8
      // intact, as these three ASCII values never occur inside a longer character.
      for (const char c : piece.text) {
        if (c == ' ' || c == '\n' || c == '\t') {
          if (!current.empty()) flow->append(*word(current));
          current.clear();
        } else {
          current.push_back(c);
        }
      }
      if (!current.empty()) flow->append(*word(current));
      continue;
    }
    // The key is copied out of the piece, since the tap handler outlives this loop.
    const std::string key = *piece.key;
    auto* chip = Gtk::make_managed<widgets::AppChip>(
        t, widgets::AppChipOptions{
               .label = piece.text,
               .color = piece.filled ? std::nullopt
                                     : std::optional(widgets::ThemeColor::role(&theme::AppColors::tint)),
               .onTap = [onChip = options.onChip, key] {
                 if (onChip) onChip(key);
               }});
    chip->set_tooltip_text(piece.filled ? piece.label : t.jobsCreateJobFillDynamicInfo(piece.label));
    widgets::setAutomationId(*chip, "create_job.brief.chip." + key);
    flow->append(*chip);
  }
  pack_start(*flow, Gtk::PACK_SHRINK);
  show_all();
}

}  // namespace velmora::jobs
