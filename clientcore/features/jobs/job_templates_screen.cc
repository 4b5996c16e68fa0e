/*
 * Shows the call task templates in two groups, the user's own and the system's, and lets the user
 * open, copy and delete them. render turns the state of jobTemplatesProvider into either one
 * status view in top_ or a list of entries_, from which rows_ builds widgets through entryRow. The
 * actions run as spawned coroutines that call the provider's notifier and report the outcome as a
 * notification or by opening the editor. They don't edit entries_ themselves: the list changes
 * when the watched provider changes and render runs again.
 */
#include "clientcore/features/jobs/job_templates_screen.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/popover.h>

#include <utility>

#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/views/template_icons.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/empty_state.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/skeletons/screen_skeletons.h"
#include "clientcore/features/jobs/state/job_templates_notifier.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::jobs {
namespace {

// A missing name and an empty one are treated alike: both give the untitled label, so rows,
// accessible descriptions and the delete question have a text to show.
std::string shownName(const AppLocalizations& t, const JobTemplate& one) {
  return one.name && !one.name->empty() ? *one.name : t.jobsTemplateUntitled();
}

}  // namespace

// The AppPage base is initialized before the members, so it reads texts while the pointer is still
// set; the move into texts_ comes after. Code in the body must use texts_, as texts is empty by
// then.
JobTemplatesScreen::JobTemplatesScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                                       engine::ProviderContainer& container)
    : AppPage(*texts, context,
              widgets::AppPageOptions{
                  .title = texts->jobsTemplatesTitle(),
                  .automationId = "job_templates",
                  .fallbackLocation = routes::jobs.str(),
                  .onRefresh = [this] { refresh(); },
                  .actions = {widgets::AppHeaderAction{
                      .label = texts->jobsNewTemplate(),
                      .icon = widgets::Glyph::plus,
                      .onPressed = [this] { routeContext().router().push(routes::jobTemplateNew.str()); },
                      .automationId = "job_templates.action"}},
                  .spacing = 16,
                  .footerAlign = Gtk::ALIGN_CENTER}),
      texts_(std::move(texts)),
      container_(container),
      ref_(container) {
  // Shown by render alone: an empty slot would still take the column's spacing.
  top_.set_no_show_all(true);
  column().pack_start(top_, Gtk::PACK_SHRINK);
  rows_ = Gtk::make_managed<widgets::PageRows>([this](std::size_t index) { return entryRow(index); });
  widgets::setAutomationId(*rows_, "job_templates.rows");
  // Like top_, the rows are left out of the show_all below; render decides their visibility from
  // whether there are entries.
  rows_->set_no_show_all(true);
  column().pack_start(*rows_, Gtk::PACK_SHRINK);
  engine::watchWidget(ref_, jobTemplatesProvider, GTK_WIDGET(gobj()),
                      [this](const JobTemplatesState&) { render(); });
  show_all();
  refresh();
}

// Serves the first load, the page's refresh action and the retry of the error view. The lambda
// captures nothing and takes self as an argument, because arguments are kept in the coroutine's
// frame while the captures of a temporary lambda would be gone after the first suspension.
void JobTemplatesScreen::refresh() {
  engine::spawn(
      [](JobTemplatesScreen* self) -> engine::Task<void> {
        engine::Task<void> refreshing = self->container_.read(jobTemplatesProvider.notifier()).refresh();
        co_await std::move(refreshing);
        // Until loadedOnce_ is set, render draws an empty list as loading. The flag changes no
        // provider state, so render is called by hand here; otherwise an empty result could leave
        // the skeleton on the page. Later refreshes rely on the watch alone.
        if (!self->loadedOnce_) {
          self->loadedOnce_ = true;
          self->render();
        }
      }(this),
      alive_, "job templates refresh");
}

// Rebuilds top_ from nothing but updates rows_ by difference. The branches are ordered: loading,
// error, empty, list. Only the last fills sections, so in the other three entries_ becomes empty
// and rows_ is hidden.
void JobTemplatesScreen::render() {
  const AppLocalizations& t = *texts_;
  const JobTemplatesState state = ref_.read(jobTemplatesProvider);
  widgets::clear(top_);
  std::vector<widgets::GroupedSection<JobTemplate>> sections;
  // Loading counts only while there is nothing to show: with three templates and isLoading set,
  // the three rows stay during the reload. With none, the skeleton appears on the first load and
  // on each later reload, also in place of an earlier error.
  if (state.templates.empty() && (!loadedOnce_ || state.isLoading)) {
    auto* skeleton = Gtk::make_managed<widgets::ListRowSkeleton>(5, true);
    widgets::setAutomationId(*skeleton, "job_templates.loading");
    widgets::setAccessibleName(*skeleton, t.jobsTemplatesTitle());
    top_.pack_start(*skeleton, Gtk::PACK_SHRINK);
  } else if (state.error) {
    // Checked before the list, so an error replaces templates that are already loaded, too.
    auto* error = Gtk::make_managed<widgets::RecoveryErrorView>(
        state.error, [this] { refresh(); }, t,
        widgets::RecoveryErrorOptions{.errorTitle = t.jobsTemplatesLoadErrorTitle()});
    widgets::setAutomationId(*error, "job_templates.error");
    top_.pack_start(*error, Gtk::PACK_SHRINK);
  } else if (state.templates.empty()) {
    auto* empty = Gtk::make_managed<widgets::EmptyState>(
        widgets::EmptyStateOptions{.icon = widgets::Glyph::clipboardText,
                                   .title = t.jobsTemplatesEmptyTitle(),
                                   .message = t.jobsTemplatesEmptyBody()});
    widgets::setAutomationId(*empty, "job_templates.empty");
    top_.pack_start(*empty, Gtk::PACK_SHRINK);
  } else {
    // The section keys are more than labels: entryRow compares against "system" to choose the
    // header and the kind of row, and puts the key into the header's automation id.
    sections = {{"user", state.userTemplates()}, {"system", state.systemTemplates()}};
  }
  // The rows of the templates that look as they did, in the same place of their card, stay.
  std::vector<widgets::SectionEntry<JobTemplate>> entries =
      widgets::sectionEntries(sections, [](const JobTemplate& one) { return one.templateId; });
  // The comparison needs the old entries_ and the new entries side by side, so it comes before the
  // move. The move in turn comes before apply, since entryRow reads entries_ by index and would
  // otherwise build rows from the old list.
  const widgets::RowChanges changes = widgets::rowChanges(entries_, entries, widgets::entryKey<JobTemplate>);
  entries_ = std::move(entries);
  rows_->apply(changes);
  rows_->set_visible(!entries_.empty());
  // show_all on top_ itself would do nothing because of its no_show_all flag, so its children are
  // shown one by one and top_ is then made visible only if it has any.
  for (Gtk::Widget* child : top_.get_children()) child->show_all();
  top_.set_visible(!top_.get_children().empty());
}

// Builds the widget for one position of entries_: a section header or a template's row within its
// card. An index past the end gives nullptr. The reference to the entry is used only during the
// call, as the next render replaces the list.
Gtk::Widget* JobTemplatesScreen::entryRow(std::size_t index) {
  if (index >= entries_.size()) return nullptr;
  const widgets::SectionEntry<JobTemplate>& entry = entries_[index];
  const bool system = entry.section == "system";
  Gtk::Widget* row = nullptr;
  if (entry.header()) {
    const AppLocalizations& t = *texts_;
    auto* header = Gtk::make_managed<widgets::AppSectionHeader>(
        system ? t.jobsSystemTemplates() : t.jobsMyTemplates(), nullptr, widgets::Insets{4, 8, 4, 0});
    widgets::markHeading(header->titleView());
    widgets::setAutomationId(*header, "job_templates." + entry.section);
    // The column's gap between a card and the next header, and between a header and its card.
    header->set_margin_top(entry.first ? 0 : 16);
    // The column sees rows_ as a single child, so its spacing of 16 does not apply between the
    // rows; the header brings the same 16 as margins.
    header->set_margin_bottom(16);
    row = header;
  } else {
    auto* tile = templateRow(*entry.item, system);
    row = Gtk::make_managed<widgets::GroupedCardRow>(*tile, entry.place, widgets::kDividerIndentPlain);
  }
  row->show_all();
  return row;
}

// A system template gets a button that copies it and no tap action; a user's template gets a menu
// with duplicate and delete, and a tap opens it for editing.
Gtk::Widget* JobTemplatesScreen::templateRow(const JobTemplate& jobTemplate, bool system) {
  const AppLocalizations& t = *texts_;
  const std::string id = jobTemplate.templateId;
  Gtk::Widget* trailing = nullptr;
  if (system) {
    auto* copy = Gtk::make_managed<Gtk::Button>(t.jobsCustomize());
    copy->get_style_context()->add_class(std::string(theme::css::kTextButton));
    copy->set_valign(Gtk::ALIGN_CENTER);
    widgets::setAccessibleDescription(*copy, shownName(t, jobTemplate));
    widgets::setAutomationId(*copy, "job_templates.copy." + id);
    // The handler holds its own copy of the template: jobTemplate refers into entries_, which a
    // render can replace while the button is still there.
    copy->signal_clicked().connect([this, jobTemplate] { copyAndEdit(jobTemplate); });
    trailing = copy;
  } else {
    auto* more = Gtk::make_managed<Gtk::MenuButton>();
    more->set_image(*widgets::makeGlyph(widgets::Glyph::dotsThree, 16));
    more->get_style_context()->add_class(std::string(theme::css::kIconButton));
    more->set_valign(Gtk::ALIGN_CENTER);
    more->set_tooltip_text(t.commonMore());
    widgets::setAccessibleName(*more, t.commonMore());
    widgets::setAccessibleDescription(*more, shownName(t, jobTemplate));
    widgets::setAutomationId(*more, "job_templates.more." + id);
    auto* menu = Gtk::make_managed<Gtk::Popover>(*more);
    auto* items = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    items->set_margin_top(6);
    items->set_margin_bottom(6);
    // Captures by reference because it is called only within this function. What outlives it, the
    // click handler, takes the menu pointer and run by value.
    const auto item = [&](const std::string& label, const char* action, bool danger,
                          std::function<void()> run) {
      auto* button = Gtk::make_managed<Gtk::Button>(label);
      button->get_style_context()->add_class(std::string(theme::css::kTextButton));
      button->set_size_request(-1, 48);
      // A button made from a text holds a label, centred by default; xalign 0 moves the text to
      // the start of the menu row.
      if (auto* text = dynamic_cast<Gtk::Label*>(button->get_child())) {
        text->set_xalign(0);
        if (danger) text->get_style_context()->add_class(std::string(theme::css::kDangerText));
      }
      widgets::setAutomationId(*button, std::string("job_templates.") + action + "." + id);
      // The menu is told to close before the action starts, so the delete dialog is not requested
      // over a menu still meant to be open.
      button->signal_clicked().connect([menu, run = std::move(run)] {
        menu->popdown();
        run();
      });
      items->pack_start(*button, Gtk::PACK_SHRINK);
    };
    item(t.commonDuplicate(), "duplicate", false, [this, jobTemplate] { duplicate(jobTemplate); });
    item(t.commonDelete(), "delete", true, [this, jobTemplate] { confirmDelete(jobTemplate); });
    // A popover is not among the children that the row's show_all reaches, so its content has to
    // be shown here or the menu would open empty.
    items->show_all();
    menu->add(*items);
    more->set_popover(*menu);
    trailing = more;
  }
  std::optional<std::string> subtitle;
  // An empty description is passed on as no subtitle at all, not as a blank line.
  if (jobTemplate.description && !jobTemplate.description->empty()) subtitle = *jobTemplate.description;
  auto* tile = Gtk::make_managed<widgets::AppListTile>(
      t, widgets::AppListTileOptions{
             .icon = iconForTemplate(jobTemplate.icon),
             .title = shownName(t, jobTemplate),
             .subtitle = subtitle,
             .trailing = trailing,
             .onTap = system ? std::function<void()>() : [this, jobTemplate] { openEdit(jobTemplate); },
             .subtitleMaxLines = 2});
  widgets::setAutomationId(*tile, "job_templates.row." + id);
  return tile;
}

// Does nothing for a template without an id, since the route is built from it. The template itself
// is passed along with the push.
void JobTemplatesScreen::openEdit(const JobTemplate& jobTemplate) {
  if (jobTemplate.templateId.empty()) return;
  routeContext().router().push(routes::jobTemplateEdit(jobTemplate.templateId), jobTemplate);
}

// Clones the template and opens the clone, so the system template itself is never what gets
// edited. settle turns a failure into an outcome that can be tested, and a failed clone ends in a
// notification without leaving the page.
void JobTemplatesScreen::copyAndEdit(JobTemplate jobTemplate) {
  engine::spawn(
      [](JobTemplatesScreen* self, JobTemplate source) -> engine::Task<void> {
        engine::Task<JobTemplate> cloning =
            self->container_.read(jobTemplatesProvider.notifier()).clone(source.templateId);
        engine::JobOutcome<JobTemplate> copy = co_await engine::settle(std::move(cloning));
        if (copy.failed()) {
          widgets::showApiErrorNotification(*self, *self->texts_, copy.error(),
                                            {.prefix = self->texts_->jobsFailedToCloneTemplate()});
          co_return;
        }
        self->openEdit(copy.take());
      }(this, std::move(jobTemplate)),
      alive_, "copy job template");
}

// Makes the same clone as copyAndEdit but stays on the list: the outcome is used only to choose
// between the error and the confirmation.
void JobTemplatesScreen::duplicate(JobTemplate jobTemplate) {
  engine::spawn(
      [](JobTemplatesScreen* self, JobTemplate source) -> engine::Task<void> {
        engine::Task<JobTemplate> cloning =
            self->container_.read(jobTemplatesProvider.notifier()).clone(source.templateId);
        engine::JobOutcome<JobTemplate> copy = co_await engine::settle(std::move(cloning));
        if (copy.failed()) {
          widgets::showApiErrorNotification(*self, *self->texts_, copy.error(),
                                            {.prefix = self->texts_->jobsFailedToDuplicateTemplate()});
          co_return;
        }
        widgets::AppNotificationOverlay::show(*self, self->texts_->jobsTemplateDuplicated());
      }(this, std::move(jobTemplate)),
      alive_, "duplicate job template");
}

// Asks first and removes only on a yes; the success message waits until the removal has finished
// without an error.
void JobTemplatesScreen::confirmDelete(JobTemplate jobTemplate) {
  engine::spawn(
      [](JobTemplatesScreen* self, JobTemplate doomed) -> engine::Task<void> {
        // This reference is used after the awaits as well, so it depends on the screen keeping the
        // same texts_ for as long as the coroutine runs.
        const AppLocalizations& t = *self->texts_;
        const widgets::ModalContext modal{self->routeContext().router().rootNavigator(), self->texts_, *self};
        engine::Task<bool> asking =
            widgets::showAppConfirmDialog(modal, {.title = t.jobsDeleteTemplateTitle(),
                                                  .message = t.jobsDeleteTemplateBody(shownName(t, doomed)),
                                                  .confirmLabel = t.jobsDeleteTemplateConfirm(),
                                                  .destructive = true});
        if (!co_await std::move(asking)) co_return;
        engine::Task<void> removing =
            self->container_.read(jobTemplatesProvider.notifier()).remove(doomed.templateId);
        engine::JobOutcome<void> done = co_await engine::settle(std::move(removing));
        if (done.failed()) {
          widgets::showApiErrorNotification(*self, t, done.error(),
                                            {.prefix = t.jobsFailedToDeleteTemplate()});
          co_return;
        }
        widgets::AppNotificationOverlay::show(*self, t.jobsTemplateDeleted());
      }(this, std::move(jobTemplate)),
      alive_, "delete job template");
}

}  // namespace velmora::jobs
