/*
 * Draws the template list as two stacked parts: a slot for the loading, failed and empty states,
 * and below it rows built by index. A refresh goes to the notifier, whose state changes come back
 * through the watch into render; render compares the new entries with entries_ and hands the
 * difference to the rows. The row callbacks look up entries_ by index, so entries_ has to be
 * replaced before the changes are applied. A template row keeps its widgets and its template in
 * one RowParts, which its handlers read at click time. Copying, duplicating and deleting run as
 * spawned tasks that change the list through the notifier.
 */
#include "clientcore/features/jobs/templates/job_templates_screen.h"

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
#include "clientcore/core/widgets/row_parts.h"
#include "clientcore/core/widgets/skeletons/screen_skeletons.h"
#include "clientcore/features/jobs/templates/state/job_templates_notifier.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::jobs {
namespace {

// A missing name and an empty one both give the untitled text, so the row's title, the buttons'
// descriptions and the delete question call a template the same.
std::string shownName(const AppLocalizations& t, const JobTemplate& one) {
  return one.name && !one.name->empty() ? *one.name : t.jobsTemplateUntitled();
}

}  // namespace

// The base reads *texts before texts_ takes the pointer over: bases are initialised before
// members, so the move below cannot empty it too early.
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
  // The page's column owns the managed widget once it is packed; rows_ is a plain pointer to it
  // and is null until here.
  rows_ = Gtk::make_managed<widgets::PageRows>([this](std::size_t index) { return entryRow(index); });
  // A row that scrolls away is handed to the next template's row of its kind, which shows its own template.
  rows_->setRecycling([this](std::size_t index) { return rowKind(index); },
                      [this](Gtk::Widget& row, std::size_t index) { return rebindRow(row, index); });
  widgets::setAutomationId(*rows_, "job_templates.rows");
  // Keeps the show_all below from revealing a list without rows; render decides when it is
  // visible.
  rows_->set_no_show_all(true);
  column().pack_start(*rows_, Gtk::PACK_SHRINK);
  // The state handed over is ignored because render reads the provider itself, which lets refresh
  // call the same function without a state at hand.
  engine::watchWidget(ref_, jobTemplatesProvider, GTK_WIDGET(gobj()),
                      [this](const JobTemplatesState&) { render(); });
  show_all();
  // Comes last because the renders it leads to use rows_, and the watch must be in place to see
  // the loading state.
  refresh();
}

// The lambda captures nothing and takes the screen as a parameter: parameters are copied into the
// coroutine's frame, while captures would be gone with the temporary lambda at the first
// suspension.
void JobTemplatesScreen::refresh() {
  engine::spawn(
      [](JobTemplatesScreen* self) -> engine::Task<void> {
        engine::Task<void> refreshing = self->container_.read(jobTemplatesProvider.notifier()).refresh();
        co_await std::move(refreshing);
        // The notifier publishes its result before this flag is set, so a render for that result
        // can still take the skeleton branch when there are no templates. One more render after
        // the first load, failed or not, brings up the error or empty view; later loads do not
        // need it.
        if (!self->loadedOnce_) {
          self->loadedOnce_ = true;
          self->render();
        }
      }(this),
      alive_, "job templates refresh");
}

// Picks one of four views, and the order of the tests matters. With three templates and isLoading
// set, the first test fails and the rows stay up during the reload. With three templates and an
// error, the error view is shown, sections stays empty and the rows go.
void JobTemplatesScreen::render() {
  const AppLocalizations& t = *texts_;
  const JobTemplatesState state = ref_.read(jobTemplatesProvider);
  widgets::clear(top_);
  std::vector<widgets::GroupedSection<JobTemplate>> sections;
  // Without templates, "none yet" and "none at all" look alike, so the skeleton stands until a
  // first load has ended, and again during each later reload of an empty list.
  if (state.templates.empty() && (!loadedOnce_ || state.isLoading)) {
    auto* skeleton = Gtk::make_managed<widgets::ListRowSkeleton>(5, true);
    widgets::setAutomationId(*skeleton, "job_templates.loading");
    widgets::setAccessibleName(*skeleton, t.jobsTemplatesTitle());
    top_.pack_start(*skeleton, Gtk::PACK_SHRINK);
  } else if (state.error) {
    // The callback goes through refresh, which clears the error first; with no templates at hand
    // the skeleton then takes this view's place.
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
    // These keys are compared as text in rowKind and entryRow, where "system" picks the built-in
    // form and any other key the user's form.
    sections = {{"user", state.userTemplates()}, {"system", state.systemTemplates()}};
  }
  // The rows of the templates that look as they did, in the same place of their card, stay.
  std::vector<widgets::SectionEntry<JobTemplate>> entries =
      widgets::sectionEntries(sections, [](const JobTemplate& one) { return one.templateId; });
  // Must be worked out while entries_ still holds what the rows show now; after the move below,
  // the old and new lists could no longer be compared.
  const widgets::RowChanges changes = widgets::rowChanges(entries_, entries, widgets::entryKey<JobTemplate>);
  entries_ = std::move(entries);
  // Applied after entries_ is replaced, since the row callbacks look up the new indexes there.
  rows_->apply(changes);
  // In the loading, failed and empty states the entries come from no sections, so the former rows
  // are removed and the list is hidden as well.
  rows_->set_visible(!entries_.empty());
  // Goes child by child because show_all on top_ itself does nothing while its no-show-all flag is
  // set.
  for (Gtk::Widget* child : top_.get_children()) child->show_all();
  top_.set_visible(!top_.get_children().empty());
}

// What a template's row shows that a row of the same kind may show instead: the parts that name the template,
// and the template its actions act on.
struct JobTemplatesScreen::RowParts {
  // Fixed when the row is built: a rebind is accepted just for an equal kind, so it stays true for
  // the row's whole life.
  std::string kind;
  // A copy rather than an index, because a change to the list can move a template to another index
  // while its row stays.
  JobTemplate shown;
  widgets::AppListTile* tile = nullptr;
  // Set for built-in templates and null for the user's own; bindRow tells the two forms apart by
  // it.
  Gtk::Button* copy = nullptr;
  // Set together with duplicate and remove, for the user's own templates; null for built-in ones.
  Gtk::MenuButton* more = nullptr;
  Gtk::Button* duplicate = nullptr;
  Gtk::Button* remove = nullptr;
};

namespace {

// entryRow stores the parts under this key and rebindRow looks them up by it, so both have to use
// the same one.
constexpr const char* kPartsKey = "velmora-job-template-row";

// An empty description counts as none, so the row gets no blank second line, and rowKind marks it
// '-' like a missing one.
std::optional<std::string> subtitleOf(const JobTemplate& one) {
  if (one.description && !one.description->empty()) return *one.description;
  return std::nullopt;
}

}  // namespace

// Builds a short text from what cannot change after a row is made. A user template with a
// description whose place has the value 1 gives "template.u1d"; a built-in one there without a
// description gives "template.s1-". An index past the end gives the empty kind, as a header does.
std::string JobTemplatesScreen::rowKind(std::size_t index) const {
  if (index >= entries_.size() || entries_[index].header()) return {};
  const widgets::SectionEntry<JobTemplate>& entry = entries_[index];
  // Rows of one kind have the same trailing control, corners and divider, and subtitle line.
  return std::string("template.") + (entry.section == "system" ? 's' : 'u') +
         std::to_string(static_cast<int>(entry.place)) + (subtitleOf(*entry.item) ? 'd' : '-');
}

// Makes a header or a template row for the entry, or returns null past the end. Headers get no
// RowParts, so rebindRow turns them down and they are built anew.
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
    header->set_margin_bottom(16);
    row = header;
  } else {
    // Allocated on its own because the click handlers hold a reference to it, so its address must
    // not change after templateRow has connected them.
    auto* parts = new RowParts{.kind = rowKind(index), .shown = *entry.item};
    auto* tile = templateRow(*parts, system);
    row = Gtk::make_managed<widgets::GroupedCardRow>(*tile, entry.place, widgets::kDividerIndentPlain);
    widgets::keepRowParts(*row, kPartsKey, parts);
  }
  // Rows can be made long after the constructor's show_all, so each one shows its own contents.
  row->show_all();
  return row;
}

// Returns false when the row cannot serve the index. A "template.u1d" row is refused for a
// "template.u1-" entry, for instance, as its tile was made with a subtitle. The empty-kind test
// keeps two empty kinds from matching, which would let a header's entry be read as a template.
bool JobTemplatesScreen::rebindRow(Gtk::Widget& row, std::size_t index) {
  auto* parts = widgets::rowPartsOf<RowParts>(row, kPartsKey);
  if (!parts || index >= entries_.size() || parts->kind.empty() || parts->kind != rowKind(index))
    return false;
  // Assigned into the same object, so the handlers connected earlier now act on the new template;
  // bindRow reads it next, hence the order.
  parts->shown = *entries_[index].item;
  bindRow(*parts);
  return true;
}

// The trailing control is made first because the tile takes it as an option, and bindRow comes
// last because it needs the tile and the buttons in place.
Gtk::Widget* JobTemplatesScreen::templateRow(RowParts& parts, bool system) {
  const AppLocalizations& t = *texts_;
  Gtk::Widget* trailing = nullptr;
  if (system) {
    parts.copy = Gtk::make_managed<Gtk::Button>(t.jobsCustomize());
    parts.copy->get_style_context()->add_class(std::string(theme::css::kTextButton));
    parts.copy->set_valign(Gtk::ALIGN_CENTER);
    // Reads parts.shown at the click, not at connection. copyAndEdit takes its argument by value,
    // so a later rebind of the row does not change the template a running task works on.
    parts.copy->signal_clicked().connect([this, &parts] { copyAndEdit(parts.shown); });
    trailing = parts.copy;
  } else {
    trailing = moreButton(parts);
  }
  parts.tile = Gtk::make_managed<widgets::AppListTile>(
      t, widgets::AppListTileOptions{.icon = iconForTemplate(parts.shown.icon),
                                     .title = shownName(t, parts.shown),
                                     .subtitle = subtitleOf(parts.shown),
                                     .trailing = trailing,
                                     .subtitleMaxLines = 2});
  // A new row goes through the same step as a recycled one, so ids, accessible descriptions and
  // the tap are set in one place.
  bindRow(parts);
  return parts.tile;
}

// Builds the parts of the menu that are equal for all templates and stores the buttons in parts;
// what names the template is added by bindRow.
Gtk::Widget* JobTemplatesScreen::moreButton(RowParts& parts) {
  const AppLocalizations& t = *texts_;
  parts.more = Gtk::make_managed<Gtk::MenuButton>();
  parts.more->set_image(*widgets::makeGlyph(widgets::Glyph::dotsThree, 16));
  parts.more->get_style_context()->add_class(std::string(theme::css::kIconButton));
  parts.more->set_valign(Gtk::ALIGN_CENTER);
  parts.more->set_tooltip_text(t.commonMore());
  // The button shows just a glyph, so its words for assistive technology have to be given here.
  widgets::setAccessibleName(*parts.more, t.commonMore());
  auto* menu = Gtk::make_managed<Gtk::Popover>(*parts.more);
  auto* items = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  items->set_margin_top(6);
  items->set_margin_bottom(6);
  // Captures by reference are fine for this helper, which is called only within this method. The
  // click handler it connects outlives the method and therefore holds the menu pointer and the
  // action by value.
  const auto item = [&](const std::string& label, bool danger, std::function<void()> run) {
    auto* button = Gtk::make_managed<Gtk::Button>(label);
    button->get_style_context()->add_class(std::string(theme::css::kTextButton));
    button->set_size_request(-1, 48);
    // A button made from a text holds a Gtk::Label as its child; the alignment and the danger
    // colour belong on that label, not on the button.
    if (auto* text = dynamic_cast<Gtk::Label*>(button->get_child())) {
      text->set_xalign(0);
      if (danger) text->get_style_context()->add_class(std::string(theme::css::kDangerText));
    }
    button->signal_clicked().connect([menu, run = std::move(run)] {
      // The menu closes before the action runs, so the delete question does not open with the menu
      // still up.
      menu->popdown();
      run();
    });
    items->pack_start(*button, Gtk::PACK_SHRINK);
    return button;
  };
  parts.duplicate = item(t.commonDuplicate(), false, [this, &parts] { duplicate(parts.shown); });
  parts.remove = item(t.commonDelete(), true, [this, &parts] { confirmDelete(parts.shown); });
  // The popover is not one of the button's children, so the row's show_all does not reach these
  // items.
  items->show_all();
  menu->add(*items);
  parts.more->set_popover(*menu);
  return parts.more;
}

// What a row of either making shows of its template: texts, icon, names, automation ids and the tap.
void JobTemplatesScreen::bindRow(RowParts& parts) {
  const AppLocalizations& t = *texts_;
  const JobTemplate& shown = parts.shown;
  const std::string id = shown.templateId;
  const std::string name = shownName(t, shown);
  // Works because templateRow makes the trailing control before it calls this method.
  const bool system = parts.copy != nullptr;
  // A built-in template gets an empty function, so its row has no tap action and its button is the
  // way on. The ids below end in the template's id: "42" gives "job_templates.row.42".
  parts.tile->rebind(
      name, subtitleOf(shown), iconForTemplate(shown.icon),
      system ? std::function<void()>() : [this, &parts] { openEdit(parts.shown); });
  widgets::setAutomationId(*parts.tile, "job_templates.row." + id);
  if (parts.copy) {
    widgets::setAccessibleDescription(*parts.copy, name);
    widgets::setAutomationId(*parts.copy, "job_templates.copy." + id);
  }
  if (parts.more) {
    widgets::setAccessibleDescription(*parts.more, name);
    widgets::setAutomationId(*parts.more, "job_templates.more." + id);
    widgets::setAutomationId(*parts.duplicate, "job_templates.duplicate." + id);
    widgets::setAutomationId(*parts.remove, "job_templates.delete." + id);
  }
}

// Serves both a tap on a user's row and a finished copy. Without an id there is no template to
// route to, so nothing is opened.
void JobTemplatesScreen::openEdit(const JobTemplate& jobTemplate) {
  if (jobTemplate.templateId.empty()) return;
  routeContext().router().push(routes::jobTemplateEdit(jobTemplate.templateId), jobTemplate);
}

// Clones first and opens the editor on the result, so the built-in template itself is not what
// gets edited.
void JobTemplatesScreen::copyAndEdit(JobTemplate jobTemplate) {
  engine::spawn(
      [](JobTemplatesScreen* self, JobTemplate source) -> engine::Task<void> {
        engine::Task<JobTemplate> cloning =
            self->container_.read(jobTemplatesProvider.notifier()).clone(source.templateId);
        // settle turns a thrown failure into an outcome, so it can be shown as a notification here
        // instead of ending the task with an exception.
        engine::JobOutcome<JobTemplate> copy = co_await engine::settle(std::move(cloning));
        if (copy.failed()) {
          widgets::showApiErrorNotification(*self, *self->texts_, copy.error(),
                                            {.prefix = self->texts_->jobsFailedToCloneTemplate()});
          co_return;
        }
        // The notifier has already added the copy to the list, so its row is there when the user
        // comes back.
        self->openEdit(copy.take());
      }(this, std::move(jobTemplate)),
      alive_, "copy job template");
}

// Makes the same clone as copyAndEdit but stays on the screen. The new row arrives through the
// watch on the notifier's state, so no refresh is asked for.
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

// The task holds its own copy of the template, so the one named in the question is the one
// removed, even if the row shows another by the time the user answers.
void JobTemplatesScreen::confirmDelete(JobTemplate jobTemplate) {
  engine::spawn(
      [](JobTemplatesScreen* self, JobTemplate doomed) -> engine::Task<void> {
        const AppLocalizations& t = *self->texts_;
        const widgets::ModalContext modal{self->routeContext().router().rootNavigator(), self->texts_, *self};
        engine::Task<bool> asking =
            widgets::showAppConfirmDialog(modal, {.title = t.jobsDeleteTemplateTitle(),
                                                  .message = t.jobsDeleteTemplateBody(shownName(t, doomed)),
                                                  .confirmLabel = t.jobsDeleteTemplateConfirm(),
                                                  .destructive = true});
        // Anything but a yes ends the task before a request is made.
        if (!co_await std::move(asking)) co_return;
        engine::Task<void> removing =
            self->container_.read(jobTemplatesProvider.notifier()).remove(doomed.templateId);
        engine::JobOutcome<void> done = co_await engine::settle(std::move(removing));
        if (done.failed()) {
          widgets::showApiErrorNotification(*self, t, done.error(),
                                            {.prefix = t.jobsFailedToDeleteTemplate()});
          co_return;
        }
        // Just the message is left to show: the notifier has taken the template out of its list,
        // and the watch removes the row.
        widgets::AppNotificationOverlay::show(*self, t.jobsTemplateDeleted());
      }(this, std::move(jobTemplate)),
      alive_, "delete job template");
}

}  // namespace velmora::jobs
