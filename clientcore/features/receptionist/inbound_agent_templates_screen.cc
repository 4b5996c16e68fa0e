/*
 * Shows the receptionist templates as sectioned card rows and, on a tap, runs the flow that turns
 * one into a receptionist. A watch on the template provider calls render, which puts loading,
 * error or empty views in top_ or fills entries_, the list from which rows are built, classified
 * and rebound by index. The flow is one coroutine: it may check readiness, asks for number and
 * business name in a bottom sheet, looks the number up, then clones and replaces this route. It
 * can outlive the page, so it tests a weak alive token after waiting, and a shared flag keeps a
 * second flow from starting.
 */
#include "clientcore/features/receptionist/inbound_agent_templates_screen.h"

#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/label.h>

#include <optional>
#include <utility>
#include <vector>

#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/providers/workflow_readiness_provider.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/views/template_icons.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/empty_state.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/phone_number_text.h"
#include "clientcore/core/widgets/skeletons/screen_skeletons.h"
#include "clientcore/core/widgets/text_label.h"
#include "clientcore/features/receptionist/state/inbound_agent_providers.h"
#include "clientcore/features/receptionist/state/inbound_agent_templates.h"
#include "clientcore/features/receptionist/state/receptionist_writes.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::receptionist {
namespace {

// The key under which a built template row carries its kind string, so that rebindRow can compare
// what the row was made as with what the new index needs.
constexpr const char* kRowKindKey = "velmora-receptionist-template-row";

constexpr const char* kComponent = "inbound_agent_templates_screen";
constexpr const char* kBuildPage = "/build/ai_receptionist";
// The drop-down's item for "Assign a number later" (a combo box item needs an id that is not empty).
constexpr const char* kLaterId = "later";

// The flag is on for the exact value "1"; "true", an empty value, a missing key or a context
// without route state all read as false.
bool queryFlag(const RouteContext& context, std::string_view key) {
  return context.routeState() && context.routeState()->queryParameter(key) == std::optional<std::string>("1");
}

// A missing key and a key with an empty value give the same empty string, so callers test for
// emptiness alone.
std::string queryText(const RouteContext& context, std::string_view key) {
  if (!context.routeState()) return "";
  return context.routeState()->queryParameter(key).value_or("");
}

// Four icon names are mapped here; any other name, the empty one included, is passed on to
// iconForTemplate.
widgets::Glyph rowGlyph(const std::string& icon) {
  if (icon == "message") return widgets::Glyph::chatText;
  if (icon == "scissors") return widgets::Glyph::scissors;
  if (icon == "moon") return widgets::Glyph::moon;
  if (icon == "shield") return widgets::Glyph::shield;
  return iconForTemplate(icon);
}

Gtk::Label* textLine(const std::string& text, theme::TextRole role, std::string_view tone) {
  return widgets::makeTextLabel(text, {.role = role, .colour = tone});
}

// The sheet that asks for the new receptionist's number and business name.
class ClonePickerSheet : public Gtk::Box {
 public:
  // The numbers and the initial one are needed during construction alone: selected_ is computed
  // from them first, because numberView reads it to choose what to show. After that the sheet's
  // state is selected_ and the business field, and both are read when create() closes the sheet.
  ClonePickerSheet(std::shared_ptr<const AppLocalizations> texts, std::vector<std::string> numbers,
                   std::string initial, const InboundAgentTemplate& record, engine::DialogHandle handle)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16),
        texts_(std::move(texts)),
        selected_(initialCloneSelection(numbers, initial)),
        handle_(std::move(handle)) {
    const AppLocalizations& t = *texts_;
    set_margin_start(24);
    set_margin_end(24);
    set_margin_bottom(24);
    widgets::setAutomationId(*this, "inbound_agent_templates.sheet");
    const TemplateDisplayCopy copy = InboundAgentTemplateLabels::displayCopy(record, t);
    // A template without a description gets no line at all, so the box spacing leaves no empty gap
    // above the next part.
    if (!copy.description.empty())
      pack_start(*textLine(copy.description, theme::TextRole::bodyMedium, theme::css::kTextSecondary),
                 Gtk::PACK_SHRINK);
    if (!record.serviceCatalog.empty()) {
      auto* services = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
      Gtk::Label* heading =
          textLine(t.inboundAgentSectionServices(), theme::TextRole::titleSmall, theme::css::kTextPrimary);
      widgets::markHeading(*heading);
      services->pack_start(*heading, Gtk::PACK_SHRINK);
      for (const ServiceItem& service : record.serviceCatalog) {
        services->pack_start(*textLine(templateServiceLine(service, t), theme::TextRole::bodyMedium,
                                       theme::css::kTextSecondary),
                             Gtk::PACK_SHRINK);
      }
      widgets::setAutomationId(*services, "inbound_agent_templates.sheet.services");
      pack_start(*services, Gtk::PACK_SHRINK);
    }
    pack_start(*numberView(numbers, initial), Gtk::PACK_SHRINK);
    business_ = Gtk::make_managed<widgets::AppTextField>(
        texts_, widgets::AppTextFieldOptions{.label = t.inboundAgentTemplateClonePickerBusinessNameLabel(),
                                             .hint = t.inboundAgentTemplateClonePickerBusinessNameHint(),
                                             .inputAction = widgets::InputAction::done,
                                             .capitalization = widgets::Capitalization::words,
                                             .autofillHints = {"organizationName"},
                                             .onSubmitted = [this](const std::string&) { create(); }});
    widgets::setAutomationId(*business_, "inbound_agent_templates.sheet.business");
    pack_start(*business_, Gtk::PACK_SHRINK);
    auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    buttons->set_halign(Gtk::ALIGN_END);
    Gtk::Button* cancel = widgets::dialogCancelButton(t.commonCancel());
    widgets::setAutomationId(*cancel, "inbound_agent_templates.sheet.cancel");
    // Closing without a result is how cancelling reaches cloneFlow: it finds no CloneSheetResult
    // and ends before anything is looked up or made.
    cancel->signal_clicked().connect([this] { handle_.close(); });
    auto* create = Gtk::make_managed<Gtk::Button>(t.inboundAgentTemplateClone());
    create->get_style_context()->add_class(std::string(theme::css::kFilledButton));
    widgets::setAccessibleName(*create, t.inboundAgentTemplateClone());
    widgets::setAutomationId(*create, "inbound_agent_templates.sheet.create");
    // The call is written with this-> because the local button variable has the same name as the
    // method and hides it here.
    create->signal_clicked().connect([this] { this->create(); });
    buttons->pack_start(*cancel, Gtk::PACK_SHRINK);
    buttons->pack_start(*create, Gtk::PACK_SHRINK);
    pack_start(*buttons, Gtk::PACK_SHRINK);
    show_all();
  }

 private:
  // Gives one of two views. When cloneNumberIsFixed holds there is nothing to choose, so a plain
  // label shows selected_, or the text for no number when it is empty. Otherwise a drop-down
  // offers "later" followed by each number, and its handler keeps selected_ up to date.
  Gtk::Widget* numberView(const std::vector<std::string>& numbers, const std::string& initial) {
    const AppLocalizations& t = *texts_;
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    box->pack_start(*textLine(t.inboundAgentTemplateClonePickerDidLabel(), theme::TextRole::labelMedium,
                              theme::css::kTextSecondary),
                    Gtk::PACK_SHRINK);
    if (cloneNumberIsFixed(numbers, initial)) {
      Gtk::Label* shown = nullptr;
      if (selected_.empty()) {
        shown = textLine(t.inboundAgentNoNumberYet(), theme::TextRole::bodyLarge, theme::css::kTextPrimary);
      } else {
        shown =
            Gtk::make_managed<widgets::PhoneNumberText>(PhoneNumberService::formatForDisplayLtr(selected_));
        theme::applyTextRole(*shown, theme::TextRole::bodyLarge);
      }
      widgets::setAutomationId(*shown, "inbound_agent_templates.sheet.number");
      box->pack_start(*shown, Gtk::PACK_SHRINK);
      return box;
    }
    auto* choice = Gtk::make_managed<Gtk::ComboBoxText>();
    choice->append(kLaterId, t.inboundAgentTemplateCloneAssignLater());
    for (const std::string& number : numbers)
      choice->append(number, PhoneNumberService::formatForDisplay(number));
    // "Later" is an empty selected_ but a non-empty item id, so the two are translated here and
    // back again in the handler. The active item is set before the handler is connected, so this
    // first choice doesn't run it.
    choice->set_active_id(selected_.empty() ? kLaterId : selected_);
    widgets::setAccessibleName(*choice, t.inboundAgentTemplateClonePickerDidLabel());
    widgets::setAutomationId(*choice, "inbound_agent_templates.sheet.choice");
    choice->signal_changed().connect([this, choice] {
      // With no active item the id is empty, which also leaves selected_ empty and so counts as
      // assigning later.
      const std::string id = choice->get_active_id();
      selected_ = id == kLaterId ? std::string() : id;
    });
    box->pack_start(*choice, Gtk::PACK_SHRINK);
    return box;
  }

  void create() {
    // Reached from the button and from the business field's submit action. The name is trimmed, so
    // one made of spaces arrives as an empty string, and it isn't refused here; an empty number
    // means that none is assigned yet.
    handle_.close(CloneSheetResult{selected_, std::string(utils::trimWhiteSpace(business_->text()))});
  }

  std::shared_ptr<const AppLocalizations> texts_;
  // The chosen number exactly as it was offered, not as formatted for display; empty stands for no
  // number.
  std::string selected_;
  engine::DialogHandle handle_;
  // Owned by the sheet as a managed child, so this plain pointer is valid as long as the sheet is.
  widgets::AppTextField* business_ = nullptr;
};

}  // namespace

// The base class is initialised before the members, so it can still read the texts through the
// parameter; the move into texts_ happens after that. The refresh callback captures this but
// merely stores the call for later. Route parameters are read once here and stay fixed for the
// life of the page.
InboundAgentTemplatesScreen::InboundAgentTemplatesScreen(std::shared_ptr<const AppLocalizations> texts,
                                                         RouteContext context,
                                                         engine::ProviderContainer& container)
    : AppPage(*texts, context,
              widgets::AppPageOptions{.title = texts->inboundAgentTemplatesTitle(),
                                      .automationId = "inbound_agent_templates",
                                      .fallbackLocation = std::string(routes::inboundAgents),
                                      .onRefresh = [this] { reload(); },
                                      .footerAlign = Gtk::ALIGN_END}),
      texts_(std::move(texts)),
      container_(container),
      ref_(container),
      did_(queryText(context, "did")),
      preview_(queryFlag(context, "preview")),
      firstRun_(queryFlag(context, "first_run")) {
  column().set_spacing(0);
  // Shown by render alone.
  top_.set_no_show_all(true);
  column().pack_start(top_, Gtk::PACK_SHRINK);
  // Rows are made on demand by index into entries_, so the callbacks given here depend on entries_
  // matching what PageRows was last told.
  rows_ = Gtk::make_managed<widgets::PageRows>([this](std::size_t index) { return entryRow(index); });
  widgets::setAutomationId(*rows_, "inbound_agent_templates.rows");
  // A row that scrolls away is handed to the next template's row of its kind, which shows its own template.
  rows_->setRecycling([this](std::size_t index) { return rowKind(index); },
                      [this](Gtk::Widget& row, std::size_t index) { return rebindRow(row, index); });
  // Keeps the show_all at the end of the constructor from revealing an empty list; render decides
  // the visibility.
  rows_->set_no_show_all(true);
  column().pack_start(*rows_, Gtk::PACK_SHRINK);
  // The callback ignores the value it is handed, since render reads the provider itself.
  engine::watchWidget(ref_, inboundAgentTemplatesProvider(std::nullopt), GTK_WIDGET(gobj()),
                      [this](const engine::AsyncValue<std::vector<InboundAgentTemplate>>&) { render(); });
  show_all();
}

// Starts no rendering of its own: the invalidated provider reports its new states through the
// watch, which calls render. Pull-to-refresh and the retry actions of the error and empty views
// all come through here.
void InboundAgentTemplatesScreen::reload() {
  container_.invalidate(inboundAgentTemplatesProvider(std::nullopt));
}

// Rebuilds top_ from scratch but updates the rows by difference. At most one branch applies; all
// except the last leave sections empty, which empties and hides the row list too. The templates
// pointer refers to the local value, so it must not be kept beyond this call.
void InboundAgentTemplatesScreen::render() {
  const AppLocalizations& t = *texts_;
  const engine::AsyncValue<std::vector<InboundAgentTemplate>> value =
      ref_.read(inboundAgentTemplatesProvider(std::nullopt));
  widgets::clear(top_);
  std::vector<widgets::GroupedSection<InboundAgentTemplate>> sections;
  const std::vector<InboundAgentTemplate>* templates = value.valueOrNull();
  // The skeleton is for a first load only. While a reload runs with an earlier value or error at
  // hand, that one stays on screen.
  if (value.isLoading() && !value.hasValue() && !value.hasError()) {
    auto* loading = Gtk::make_managed<widgets::ReceptionistRowsSkeleton>(widgets::ReceptionistRowsOptions{
        .count = 5,
        .leading = widgets::ReceptionistRowLeading::glyph,
        .dividerIndent = 60,
        .lines = 2,
        .trailing =
            [] { return static_cast<Gtk::Widget*>(widgets::makeGlyph(widgets::Glyph::caretRight, 20)); },
        .header = Gtk::make_managed<widgets::AppSectionHeader>(t.inboundAgentCommonRequests(), nullptr,
                                                               widgets::Insets{4, 8, 4, 8})});
    widgets::setAutomationId(*loading, "inbound_agent_templates.loading");
    top_.pack_start(*loading, Gtk::PACK_SHRINK);
  } else if (value.hasError() && (!templates || templates->empty())) {
    // A failed reload keeps the list it had; the error shows alone when there is none, or when the list it
    // had was empty (an empty list out of date claims nothing).
    auto* error = Gtk::make_managed<widgets::RecoveryErrorView>(
        value.error(), [this] { reload(); }, t,
        widgets::RecoveryErrorOptions{.errorTitle = t.inboundAgentTemplatesLoadError()});
    widgets::setAutomationId(*error, "inbound_agent_templates.error");
    top_.pack_start(*error, Gtk::PACK_SHRINK);
  } else if (templates && templates->empty()) {
    auto* empty = Gtk::make_managed<widgets::EmptyState>(
        widgets::EmptyStateOptions{.icon = widgets::Glyph::robot,
                                   .title = t.inboundAgentTemplatesEmpty(),
                                   .actionLabel = t.commonRetry(),
                                   .onAction = [this] { reload(); },
                                   .outlined = true});
    widgets::setAutomationId(*empty, "inbound_agent_templates.empty");
    top_.pack_start(*empty, Gtk::PACK_SHRINK);
  } else if (templates) {
    // The sections are taken by mutable reference so that their template lists can be moved out
    // instead of copied.
    for (TemplateSection& section : templateSections(*templates)) {
      const char* id = section.kind == TemplateSectionKind::commonRequests ? "common"
                       : section.kind == TemplateSectionKind::yours        ? "yours"
                                                                           : "more";
      // The id serves twice: entryRow picks the header's title by it and appends it to the
      // automation id. An id that entryRow doesn't know would get the title for more templates.
      sections.push_back({id, std::move(section.templates)});
    }
  }
  // The rows of the templates that look as they did, in the same place of their card, stay.
  std::vector<widgets::SectionEntry<InboundAgentTemplate>> entries =
      widgets::sectionEntries(sections, [](const InboundAgentTemplate& one) { return one.templateId; });
  // The difference has to be taken while entries_ still holds the old list.
  const widgets::RowChanges changes =
      widgets::rowChanges(entries_, entries, widgets::entryKey<InboundAgentTemplate>);
  // The new list goes in before apply, because the callbacks that build, classify and rebind rows
  // look their index up in entries_. The other way round, index 3 would show the old fourth entry,
  // or none if the old list was shorter.
  entries_ = std::move(entries);
  rows_->apply(changes);
  rows_->set_visible(!entries_.empty());
  // top_ is excluded from show_all, so its fresh children have to be shown one by one; without
  // this they would stay hidden inside a visible box.
  for (Gtk::Widget* child : top_.get_children()) child->show_all();
  top_.set_visible(!top_.get_children().empty());
}

// Makes the widget for one entry, a section header or a template's card row, and gives null for an
// index past the end. Only card rows are tagged with a kind, so a header is never taken over for
// another entry.
Gtk::Widget* InboundAgentTemplatesScreen::entryRow(std::size_t index) {
  if (index >= entries_.size()) return nullptr;
  const widgets::SectionEntry<InboundAgentTemplate>& entry = entries_[index];
  Gtk::Widget* row = nullptr;
  if (entry.header()) {
    const AppLocalizations& t = *texts_;
    const std::string title = entry.section == "common"  ? t.inboundAgentCommonRequests()
                              : entry.section == "yours" ? t.jobsMyTemplates()
                                                         : t.inboundAgentMoreTemplates();
    auto* header = Gtk::make_managed<widgets::AppSectionHeader>(title, nullptr, widgets::Insets{4, 8, 4, 8});
    widgets::markHeading(header->titleView());
    widgets::setAutomationId(*header, "inbound_agent_templates.section." + entry.section);
    // The gap after the card above.
    header->set_margin_top(entry.first ? 0 : 24);
    row = header;
  } else {
    // The method is called through this-> since the local pointer named row hides it.
    row = Gtk::make_managed<widgets::GroupedCardRow>(*this->row(*entry.item), entry.place);
    // The widget owns this string: the callback deletes it when the row goes or the data is
    // replaced.
    row->set_data(kRowKindKey, new std::string(rowKind(index)),
                  [](void* data) { delete static_cast<std::string*>(data); });
  }
  row->show_all();
  return row;
}

namespace {

std::optional<std::string> subtitleOf(const TemplateDisplayCopy& copy) {
  return copy.description.empty() ? std::nullopt : std::optional<std::string>(copy.description);
}

}  // namespace

// Names what is fixed when a row is built and can't be changed by rebinding. For example, an entry
// whose place has the value 2 gives "template.2d" with a description and "template.2-" without
// one. Headers and indexes past the end give an empty string, which rebindRow refuses.
std::string InboundAgentTemplatesScreen::rowKind(std::size_t index) const {
  if (index >= entries_.size() || entries_[index].header()) return {};
  const widgets::SectionEntry<InboundAgentTemplate>& entry = entries_[index];
  // Rows of one kind have the same corners and divider, and the same subtitle line.
  const bool described = !InboundAgentTemplateLabels::displayCopy(*entry.item, *texts_).description.empty();
  return "template." + std::to_string(static_cast<int>(entry.place)) + (described ? 'd' : '-');
}

// Hands an existing row to another template, and returns false with the row untouched if that
// can't be done. The stored kind is the one the row was built with; it needs no update, as
// rebinding requires an equal kind.
bool InboundAgentTemplatesScreen::rebindRow(Gtk::Widget& row, std::size_t index) {
  const std::string kind = rowKind(index);
  const auto* built = static_cast<const std::string*>(row.get_data(kRowKindKey));
  auto* holder = dynamic_cast<widgets::GroupedCardRow*>(&row);
  // The tile is expected as the last child of the card row; a different layout of GroupedCardRow
  // would make the cast fail and the row be declined.
  auto* tile = holder ? dynamic_cast<widgets::AppListTile*>(holder->get_children().back()) : nullptr;
  if (kind.empty() || !built || *built != kind || !tile) return false;
  // The index needs no check of its own here, because a non-empty kind already proves that it is
  // in range and not a header.
  bindRow(*tile, *entries_[index].item);
  return true;
}

// The options fix the tile's make, such as whether it has a subtitle line. bindRow then sets the
// contents again along with the tap and automation id, so new and recycled rows get these in one
// place.
Gtk::Widget* InboundAgentTemplatesScreen::row(const InboundAgentTemplate& record) {
  const TemplateDisplayCopy copy = InboundAgentTemplateLabels::displayCopy(record, *texts_);
  auto* tile = Gtk::make_managed<widgets::AppListTile>(
      *texts_,
      widgets::AppListTileOptions{
          .icon = rowGlyph(record.icon), .title = copy.title, .subtitle = subtitleOf(copy), .chevron = true});
  bindRow(*tile, record);
  return tile;
}

// What a row of either making shows of its template: texts, icon, name, automation id and the tap.
void InboundAgentTemplatesScreen::bindRow(widgets::AppListTile& tile, const InboundAgentTemplate& record) {
  const TemplateDisplayCopy copy = InboundAgentTemplateLabels::displayCopy(record, *texts_);
  // The tap holds its own copy of the template. A reference into entries_ would dangle once render
  // replaces the list, while a row that didn't change keeps its old handler.
  tile.rebind(copy.title, subtitleOf(copy), rowGlyph(record.icon), [this, record] {
    // One flow at a time: a second press while one runs (a double click) does nothing.
    if (*flowRunning_) return;
    engine::spawn(cloneFlow(record), alive_, "clone receptionist template");
  });
  widgets::setAutomationId(tile, "inbound_agent_templates.row." + record.templateId);
}

// Used when the readiness check offers no list of numbers. The user is told to finish setup and
// taken to the build page; its result is dropped, and the clone flow isn't resumed afterwards.
void InboundAgentTemplatesScreen::openSetup() {
  widgets::AppNotificationOverlay::show(*this, texts_->inboundAgentTemplateFinishSetup());
  engine::Task<std::optional<bool>> setup = routeContext().router().pushForResult<bool>(kBuildPage);
  // The page's task is passed as a parameter, not captured, so that it lives in the coroutine's
  // frame; captures would be gone with the temporary lambda at the end of this statement.
  engine::spawn(
      [](engine::Task<std::optional<bool>> page) -> engine::Task<void> {
        (void)co_await std::move(page);
      }(std::move(setup)),
      alive_, "receptionist setup");
}

// The template is taken by value, so the frame keeps it across every wait even if the list is
// reloaded meanwhile. Each early co_return leaves the page ready for another tap.
engine::Task<void> InboundAgentTemplatesScreen::cloneFlow(InboundAgentTemplate record) {
  // The flag outlives the screen: the flow's frame may end after the page went.
  const std::shared_ptr<bool> running = flowRunning_;
  *running = true;
  // Clears the flag when the frame's locals are destroyed, so every exit is covered, an exception
  // included.
  struct Done {
    std::shared_ptr<bool> running;
    ~Done() { *running = false; }
  } done{running};
  // Held in the frame so that it can be asked after the page is gone. After a wait it must be
  // tested before any member is touched.
  const engine::AliveToken::Weak alive = alive_.weak();
  std::vector<std::string> numbers;
  // In first run and preview the readiness check is skipped, and the sheet gets no numbers and an
  // empty initial one, even if the route carried a number in did_.
  const bool checked = !firstRun_ && !preview_;
  if (checked) {
    // Drops the earlier snapshot, so that the numbers offered come from a fresh load.
    container_.invalidate(onboarding::workflowReadinessProvider);
    // The snapshot stays alive while it is awaited.
    auto keep = container_.listen(
        onboarding::workflowReadinessProvider, [](const auto&, const auto&) {}, false);
    engine::Task<onboarding::WorkflowReadiness> loading =
        container_.future(onboarding::workflowReadinessProvider);
    // settle turns a failure into an outcome, so the alive test comes before the error is looked
    // at and shown on this page.
    engine::JobOutcome<onboarding::WorkflowReadiness> loaded = co_await engine::settle(std::move(loading));
    if (!alive.alive()) co_return;
    if (loaded.failed()) {
      widgets::showApiErrorNotification(*this, *texts_, loaded.error());
      co_return;
    }
    // No value at all means that setup isn't finished; an empty list is a valid answer and still
    // leads to the sheet.
    std::optional<std::vector<std::string>> offered = cloneNumbersFrom(loaded.value(), did_);
    if (!offered) {
      openSetup();
      co_return;
    }
    numbers = std::move(*offered);
    // A number given by the route narrows the choice to itself: with three numbers offered and
    // did_ set, the sheet gets a list of one.
    if (!did_.empty()) numbers = {did_};
  }
  const widgets::ModalContext context{routeContext().router().rootNavigator(), texts_, *this};
  const std::string initial = checked ? did_ : std::string();
  // The builder captures copies of all it needs and not this, so it doesn't depend on the page's
  // members.
  widgets::ModalContent content = [texts = texts_, numbers, initial,
                                   record](engine::DialogHandle handle) -> Gtk::Widget* {
    return Gtk::make_managed<ClonePickerSheet>(texts, numbers, initial, record, std::move(handle));
  };
  widgets::BottomSheetOptions options{
      .maxHeightFactor = 0.8, .title = InboundAgentTemplateLabels::displayCopy(record, *texts_).title};
  engine::Task<std::optional<CloneSheetResult>> asking =
      widgets::showAppBottomSheet<CloneSheetResult>(context, std::move(content), std::move(options));
  const std::optional<CloneSheetResult> chosen = co_await std::move(asking);
  // Ends quietly both when the sheet was dismissed and when the page went away while it was open.
  if (!chosen || !alive.alive()) co_return;
  // A number may already have its receptionist, so it is looked up before anything is made.
  // Without a number there is nothing to look up and the flow goes straight to cloning.
  if (!chosen->number.empty()) {
    engine::Task<std::optional<InboundAgent>> lookup =
        ref_.readFuture(inboundAgentByDIDProvider(chosen->number));
    engine::JobOutcome<std::optional<InboundAgent>> existing = co_await engine::settle(std::move(lookup));
    if (!alive.alive()) co_return;
    if (existing.failed()) {
      devWarn("Receptionist look-up failed", kComponent, nullptr,
              engine::describeException(existing.error()));
      widgets::showApiErrorNotification(*this, *texts_, existing.error());
      co_return;
    }
    // The existing receptionist is opened instead of making a second one for the number; the
    // business name typed in the sheet is not used on this path.
    if (existing.value()) {
      routeContext().router().replace(templateAgentRoute(existing.value()->agentId, firstRun_, preview_));
      co_return;
    }
  }
  // The number may be empty here, for a receptionist that gets one later.
  engine::Task<std::optional<InboundAgent>> making =
      ref_.read(receptionistWritesProvider.notifier())
          .cloneTemplate(record.templateId, chosen->businessName, chosen->number);
  engine::JobOutcome<std::optional<InboundAgent>> made = co_await engine::settle(std::move(making));
  // Unlike the look-up, a failed write is logged before the alive test, so it leaves a trace even
  // if the user has left the page; the notification needs the page.
  if (made.failed()) {
    devError("Request failed", {.name = kComponent, .error = engine::describeException(made.error())});
    if (alive.alive())
      widgets::showApiErrorNotification(*this, *texts_, made.error(),
                                        {.prefix = texts_->inboundAgentTemplateCreateFailed()});
    co_return;
  }
  // Success without a receptionist ends the flow with no message and no navigation.
  if (!made.value()) co_return;
  // If the page went away during the write, the receptionist has been made all the same, but the
  // user isn't pulled to it from wherever they are now.
  if (alive.alive())
    routeContext().router().replace(templateAgentRoute(made.value()->agentId, firstRun_, preview_));
}

}  // namespace velmora::receptionist
