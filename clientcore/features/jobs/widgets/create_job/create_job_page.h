#pragma once

// What every page of the create-job wizard stands on (CreateJobScreen builds one page at a time, each a
// widget of this folder): the texts, the screen's route context and container, the draft the pages edit in
// place, the marks of the wizard's form that outlive a page (which field takes the focus, which one shows an
// error, what a paste of numbers gave), and the screen's two moves: open another section, render again.
// The screen owns all of it and outlives its pages. Also the small parts the pages share.
//
//   auto* page = Gtk::make_managed<CreateJobTimingPage>(wizard);
//   Gtk::Widget* row = wizardSectionRow(wizard, title, subtitle, widgets::Glyph::clock, TaskSection::timing,
//                                       "timing");

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/navigation/route_context.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/text_controller.h"
#include "clientcore/features/jobs/state/bulk_numbers_preview.h"
#include "clientcore/features/jobs/state/create_job_draft.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::jobs {

// The wizard's form marks, kept by the screen across the pages it builds.
struct CreateJobMarks {
  std::shared_ptr<widgets::TextController> objective = std::make_shared<widgets::TextController>();
  std::shared_ptr<widgets::TextController> context = std::make_shared<widgets::TextController>();
  std::shared_ptr<widgets::TextController> number = std::make_shared<widgets::TextController>();
  std::shared_ptr<widgets::TextController> bulk = std::make_shared<widgets::TextController>();
  std::optional<std::string> objectiveError;
  std::optional<std::string> recipientError;
  // The details page's field that takes the focus, and the one that lacks a value.
  std::optional<std::string> focusKey;
  std::optional<std::string> missingKey;
  bool editingObjective = false;
  bool contextOpen = false;
  // What the last look at the pasted numbers gave; none until the user asks.
  std::optional<BulkNumbersPreview> preview;
  // The user asked for the cost estimate (it spends a quote).
  bool quoteRequested = false;
  // The control that takes the focus once the page is rendered.
  std::optional<std::string> focusAfterRender;
};

struct CreateJobPage {
  std::shared_ptr<const AppLocalizations> texts;
  const RouteContext& context;
  engine::ProviderContainer& container;
  engine::Ref& ref;
  CreateJobDraft& draft;
  CreateJobMarks& marks;
  // Opens a section, on the details field `focusKey` when one is given.
  std::function<void(TaskSection section, std::optional<std::string> focusKey)> open;
  // Builds the page again, once the handler that asked has returned.
  std::function<void()> render;
};

// A wrapping label of the text role (and colour class).
Gtk::Label* wizardText(const std::string& value, theme::TextRole role, std::string_view colour = {});
// The small label over a group of the form.
Gtk::Label* wizardFormLabel(const std::string& value);
// A text button with an optional glyph before its label.
Gtk::Button* wizardTextButton(const std::string& label, std::optional<widgets::Glyph> icon,
                              const std::string& id);
// A row that opens `section` (automation id "create_job.row.<id>").
Gtk::Widget* wizardSectionRow(const CreateJobPage& wizard, const std::string& title,
                              std::optional<std::string> subtitle, widgets::Glyph icon, TaskSection section,
                              const std::string& id);
// "Name · number", or the number alone.
std::string wizardRecipientLabel(const CreateJobTarget& target);
std::chrono::system_clock::time_point wallTime(utils::UtcInstant instant);

}  // namespace velmora::jobs
