/*
 * Builds the wizard's two bars from the current section, the draft and the flags in the options.
 * Both functions read state once and keep none, so a change shows when they are called again.
 * Navigation goes through wizard.open, and the other actions go through callbacks in the options.
 * Handlers copy the callbacks they need, because the buttons outlive the call that made them.
 */
#include "clientcore/features/jobs/widgets/create_job/create_job_bars.h"

#include <string>
#include <utility>
#include <vector>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_back_button.h"
#include "clientcore/core/widgets/busy_button.h"
#include "clientcore/core/widgets/page_frame.h"

namespace velmora::jobs {

// Takes the options by value, as the save callback is moved out of them further down.
widgets::AppPageHeader* makeCreateJobHeader(const CreateJobPage& wizard, CreateJobHeaderOptions options) {
  const AppLocalizations& t = *wizard.texts;
  auto* backButton = Gtk::make_managed<widgets::AppBackButton>(
      t, widgets::AppBackButtonOptions{.onPressed = options.onBack, .hideUnderTitleBar = true});
  widgets::setAutomationId(*backButton, "create_job.back");
  auto* title = Gtk::make_managed<Gtk::Label>(sectionTitle(t, options.section));
  title->set_xalign(0);
  title->set_ellipsize(Pango::ELLIPSIZE_END);
  widgets::markHeading(*title);
  widgets::setAutomationId(*title, "create_job.title");
  std::vector<Gtk::Widget*> actions;
  std::vector<widgets::AppHeaderAction> overflow;
  // In other sections, or while blocked, both lists stay empty and the header has just the back
  // button and the title.
  if (options.section == TaskSection::draft && !options.blocked) {
    auto* templates = Gtk::make_managed<Gtk::Button>(t.jobsTemplatesTitle());
    templates->get_style_context()->add_class(std::string(theme::css::kTextButton));
    // Repeats the label in full for when the button is too narrow and the text is cut with an
    // ellipsis.
    templates->set_tooltip_text(t.jobsTemplatesTitle());
    // A button made from a string holds a Gtk::Label; the cast guards against another kind of
    // child.
    if (auto* label = dynamic_cast<Gtk::Label*>(templates->get_child()))
      label->set_ellipsize(Pango::ELLIPSIZE_END);
    widgets::setAutomationId(*templates, "create_job.templates");
    templates->signal_clicked().connect([open = wizard.open] { open(TaskSection::templates, std::nullopt); });
    actions.push_back(templates);
    overflow.push_back(widgets::AppHeaderAction{
        .label = t.jobsTemplateEditorDynamicInfoLabel(),
        .icon = widgets::Glyph::listBullets,
        .onPressed = [open = wizard.open] { open(TaskSection::details, std::nullopt); }});
    // The entry is listed in either case; an empty callback marks that the draft cannot be saved
    // now.
    overflow.push_back(widgets::AppHeaderAction{
        .label = t.jobsSaveAsTemplate(),
        .icon = widgets::Glyph::copy,
        .onPressed = options.canSave ? std::move(options.onSave) : std::function<void()>()});
  }
  auto* header = Gtk::make_managed<widgets::AppPageHeader>(
      t, widgets::AppPageHeaderOptions{.title = title,
                                       .leading = backButton,
                                       .actions = std::move(actions),
                                       .overflowActions = std::move(overflow),
                                       .maxWidth = widgets::ConstrainedContent::kPageWidth});
  widgets::setAutomationId(*header, "create_job.header");
  return header;
}

// Starts from the default, an enabled "Done" that opens the parent section, and lets each branch
// replace label, state and action. Sections without a branch keep the default.
void fillCreateJobFooter(Gtk::Box& footer, const CreateJobPage& wizard, CreateJobFooterOptions options) {
  const AppLocalizations& t = *wizard.texts;
  const CreateJobDraft& draft = wizard.draft;
  const std::optional<BulkNumbersPreview>& preview = wizard.marks.preview;
  std::string label = t.commonDone();
  bool enabled = true;
  std::function<void()> action = [open = wizard.open, section = options.section] {
    open(parentSection(section), std::nullopt);
  };
  if (options.section == TaskSection::draft) {
    auto* test = wizardTextButton(t.jobsTestCallTooltip(), widgets::Glyph::phoneCall, "create_job.test_call");
    test->set_tooltip_text(t.jobsTestCallTooltip());
    test->set_halign(Gtk::ALIGN_CENTER);
    // The rehearsal call needs the service and must not overlap a submit or another test call.
    test->set_sensitive(!options.submitting && !options.testCalling && options.available);
    test->signal_clicked().connect([call = options.onTestCall] { call(); });
    footer.pack_start(*test, Gtk::PACK_SHRINK);
    label = t.jobsReviewTask();
    // `available` is not asked here, as this button leads to the review; the launch on the review
    // page does check it.
    enabled = !options.submitting;
    action = options.onSubmit;
  } else if (options.section == TaskSection::review) {
    label = launchLabel(t, draft);
    enabled = !options.submitting && options.available;
    action = options.onSubmit;
  } else if (options.section == TaskSection::people && !utils::trimmedCopy(draft.bulkNumbers).empty()) {
    // Reached when the pasted text is more than spaces. The button has two stages: without a
    // preview it asks for one and is enabled; with a preview it adds the numbers and is enabled
    // only if addable() says so. Blank text leaves "Done" in place.
    label = preview ? t.jobsBulkImportAddButton() : t.jobsPreviewNumbers();
    enabled = !preview || preview->addable();
    action = options.onPreviewOrAdd;
  }
  auto* primary = Gtk::make_managed<widgets::BusyButton>(label, theme::css::kFilledButton);
  primary->set_hexpand(true);
  // The busy state applies in every section, while `enabled` takes submitting into account just on
  // the hub and the review.
  primary->setBusy(options.submitting);
  primary->set_sensitive(enabled);
  widgets::setAutomationId(*primary, "create_job.primary");
  // Copies `action`, a local that is gone when the click comes.
  primary->signal_clicked().connect([action] { action(); });
  footer.pack_start(*primary, Gtk::PACK_SHRINK);
}

}  // namespace velmora::jobs
