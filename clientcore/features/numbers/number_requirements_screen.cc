/*
 * Shows what a country demands before its numbers can be used, one card per requirement, collects
 * a value for each and sends them together; a panel on top recovers a submission that is still
 * pending. The provider's state says what is required, editable or running, and each change of it
 * rebuilds the column through render(). What the user has collected lives in the screen: ids in
 * values_, file names in fileNames_, typed text in the entries of fields_. These outlast a render,
 * while cards_ and controls_ point into the current column and are refilled each time. Button
 * presses spawn coroutines bound to alive_, which await the notifier and render again when they
 * change the screen's own data.
 */
#include "clientcore/features/numbers/number_requirements_screen.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/viewport.h>

#include <algorithm>

#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/design_tokens.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/wrap_box.h"
#include "clientcore/features/numbers/records/countries.h"
#include "clientcore/features/numbers/widgets/number_page_parts.h"
#include "clientcore/features/numbers/widgets/number_requirements_address_sheet.h"
#include "clientcore/features/numbers/widgets/numbers_skeletons.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::numbers {
namespace {

constexpr std::string_view kLog = "NumberRequirements";

}  // namespace

// The base class is initialised first, so it can still read texts before the pointer is moved into
// texts_.
NumberRequirementsScreen::NumberRequirementsScreen(std::shared_ptr<const AppLocalizations> texts,
                                                   RouteContext context, engine::ProviderContainer& container,
                                                   std::string country)
    : SettingsPage(*texts, context, texts->numberRequirementsScreenTitle(), "numbers.requirements"),
      texts_(std::move(texts)),
      container_(container),
      ref_(container),
      country_(std::move(country)) {
  column().set_spacing(12);
  show_all();
  // Covers changes of the provider's state only. Code that changes values_, fileNames_ or
  // showMissing_ has to call render() itself.
  engine::watchWidget(ref_, numberRequirementsProvider(country_), GTK_WIDGET(gobj()),
                      [this](const NumberRequirementsState&) { render(); });
}

// Reads the notifier without subscribing; the one subscription is the watch set up in the
// constructor.
NumberRequirementsNotifier& NumberRequirementsScreen::requirements() const {
  return ref_.read(numberRequirementsProvider(country_).notifier());
}

// Returns a reference into the notifier's current state. Read it again after a co_await instead of
// keeping it across one.
const NumberRequirementsState& NumberRequirementsScreen::state() const { return requirements().state(); }

bool NumberRequirementsScreen::canEdit() const { return state().canEdit(); }

// Documents and addresses count once a non-empty id is stored in values_. Texts are judged from
// the live entry, trimmed, so the tick follows the typing and does not wait for submit(). A text
// whose entry has not been created yet counts as missing.
bool NumberRequirementsScreen::collected(const NumberRequirement& requirement) const {
  if (!requirement.isText()) {
    auto found = values_.find(requirement.id);
    return found != values_.end() && !found->second.empty();
  }
  auto field = fields_.find(requirement.id);
  return field != fields_.end() &&
         requirement.acceptsText(utils::trimmedCopy(field->second->get_text().raw()));
}

// Returns a path, or nothing when there is none to upload. Both failures have already told the
// user by then, so the caller can stop without a word; an empty answer from the dialog itself is
// passed on without a notice.
engine::Task<std::optional<std::string>> NumberRequirementsScreen::chooseFile() {
  const AppLocalizations& t = *texts_;
  std::shared_ptr<engine::platform::FileSelector> files = ref_.read(fileSelectorProvider);
  if (!files) {
    devWarn("No file dialog on this desktop; the document cannot be chosen", kLog);
    widgets::AppNotificationOverlay::show(*this, t.numberRequirementsUploadFailed(), true);
    co_return std::nullopt;
  }
  // Both spellings of each extension are listed so that a name like scan.PDF also matches where
  // patterns are compared by case.
  engine::platform::FileDialogRequest request{
      .title = t.numberRequirementsUploadButton(),
      .acceptLabel = t.numberRequirementsUploadButton(),
      .filters = {{.label = t.numberRequirementsFileTypes(),
                   .patterns = {"*.pdf", "*.jpg", "*.jpeg", "*.png", "*.PDF", "*.JPG", "*.JPEG", "*.PNG"},
                   .mimeTypes = {"application/pdf", "image/jpeg", "image/png"}}}};
  engine::Task<std::optional<std::string>> choosing = files->openFile(request);
  // settle() turns an exception of the dialog into an outcome, so that it ends in a notice here
  // and not in the spawned job.
  engine::JobOutcome<std::optional<std::string>> chosen = co_await engine::settle(std::move(choosing));
  if (chosen.failed()) {
    devWarn("The file dialog could not be shown", kLog, nullptr, engine::describeException(chosen.error()));
    widgets::AppNotificationOverlay::show(*this, t.numberRequirementsUploadFailed(), true);
    co_return std::nullopt;
  }
  co_return chosen.value();
}

// The id is taken by value: the coroutine outlives the click, and the button it came from is gone
// after the next render. Nothing starts while editing is closed or another upload runs.
engine::Task<void> NumberRequirementsScreen::upload(std::string requirementId) {
  if (!canEdit() || state().uploading) co_return;
  const AppLocalizations& t = *texts_;
  engine::Task<std::optional<std::string>> choosing = chooseFile();
  const std::optional<std::string> path = co_await std::move(choosing);
  if (!path) co_return;
  engine::Task<RegulatoryDocument> uploading = requirements().upload(requirementId, *path);
  engine::JobOutcome<RegulatoryDocument> outcome = co_await engine::settle(std::move(uploading));
  if (outcome.failed()) {
    // The requirement keeps the document it had.
    widgets::showApiErrorNotification(*this, t, outcome.error(),
                                      {.fallbackMessage = t.numberRequirementsUploadFailed()});
  } else if (!outcome.value().documentId.empty()) {
    // Stored only for a non-empty id, which replaces the one before it. An answer without an id is
    // treated like a failure below and leaves the earlier entry in place.
    values_[requirementId] = outcome.value().documentId;
    // Keeps just the file name for display: in "/tmp/scans/id.pdf" the last slash is at 10, so
    // substr(11) gives "id.pdf". A path without a slash is used whole.
    const std::size_t slash = path->find_last_of('/');
    fileNames_[requirementId] = slash == std::string::npos ? *path : path->substr(slash + 1);
  } else {
    widgets::AppNotificationOverlay::show(*this, t.numberRequirementsUploadFailed(), true);
  }
  // The new id and file name are the screen's own data, so the watch alone would not bring them
  // onto the card.
  render();
}

// Lets the address sheet produce an id and stores it as the value of this requirement.
engine::Task<void> NumberRequirementsScreen::openAddressForm(std::string requirementId) {
  if (!canEdit()) co_return;
  const widgets::ModalContext context{routeContext().router().rootNavigator(), texts_, *this};
  widgets::ModalContent content = [this](engine::DialogHandle handle) -> Gtk::Widget* {
    return Gtk::make_managed<NumberRequirementsAddressSheet>(texts_, container_, country_, handle);
  };
  widgets::BottomSheetOptions options{.maxHeightFactor = 0.9,
                                      .title = texts_->inboundAgentFieldBusinessAddress()};
  engine::Task<std::optional<std::string>> asking =
      widgets::showAppBottomSheet<std::string>(context, std::move(content), std::move(options));
  const std::optional<std::string> id = co_await std::move(asking);
  // A sheet closed without an id leaves the address chosen before as it was.
  if (!id || id->empty()) co_return;
  values_[requirementId] = *id;
  render();
}

// Reached from the send button and from Enter in any text entry, so it checks for itself whether
// sending is possible. It first gathers the texts, then either points to the first gap or sends
// all values.
engine::Task<void> NumberRequirementsScreen::submit() {
  const std::optional<std::vector<NumberRequirement>>& list = state().requirements;
  if (!canEdit() || !list) co_return;
  // Starts false for an empty list, so a submission without any requirement is not sent.
  bool all = !list->empty();
  for (const NumberRequirement& requirement : *list) {
    if (requirement.isText()) {
      auto field = fields_.find(requirement.id);
      // Texts are copied into values_ only now, trimmed, because that map is what gets sent. A
      // requirement without an entry gets an empty text.
      values_[requirement.id] =
          field == fields_.end() ? "" : utils::trimmedCopy(field->second->get_text().raw());
    }
    // After the first gap collected() is no longer asked, but the loop runs on so that the
    // remaining texts are still copied.
    all = all && collected(requirement);
  }
  if (!all) {
    // Stays set for the renders that follow, so each card loses its mark as soon as its own value
    // is in.
    showMissing_ = true;
    render();
    // The cards were just rebuilt and have no place yet, so the scroll has to wait for layout. The
    // card is looked up through a function and not passed as a pointer, because another render in
    // between would replace it.
    reveal_.run([this] { return cardOf(firstMissingId()); },
                [this](bool placed) { revealFirstMissing(placed); });
    co_return;
  }
  // Built from the requirement list and not from values_, which keeps the list's order and leaves
  // out ids that are no longer required.
  std::vector<RequirementValue> values;
  for (const NumberRequirement& requirement : *list)
    values.emplace_back(requirement.id, values_[requirement.id]);
  engine::Task<void> sending = requirements().submit(std::move(values));
  const engine::JobOutcome<void> sent = co_await engine::settle(std::move(sending));
  // Only a failure is reported here. The collected values are untouched by it, so the user can
  // send again.
  if (sent.failed()) widgets::warnAndShowApiError(*this, *texts_, sent.error(), "Documents not sent", kLog);
}

engine::Task<void> NumberRequirementsScreen::recover(RegulatoryRecovery action) {
  engine::Task<bool> recovering = requirements().recover(action);
  // An acknowledged completed review ends the page; nothing of it is touched after this.
  if (co_await std::move(recovering)) leave();
}

// Searches in list order, which is also the order of the cards, so the result is the topmost
// incomplete card. Nothing when all are collected or no list is loaded.
std::optional<std::string> NumberRequirementsScreen::firstMissingId() const {
  if (!state().requirements) return std::nullopt;
  const auto missing = std::find_if(state().requirements->begin(), state().requirements->end(),
                                    [this](const NumberRequirement& r) { return !collected(r); });
  if (missing == state().requirements->end()) return std::nullopt;
  return missing->id;
}

// Null both for no id and for an id that has no card, as happens when the last render drew the
// page without its form.
Gtk::Widget* NumberRequirementsScreen::cardOf(const std::optional<std::string>& id) const {
  const auto card = id ? cards_.find(*id) : cards_.end();
  return card == cards_.end() ? nullptr : card->second;
}

// Looks the gap up afresh, since the user may have filled a card while the layout was pending. The
// focus moves even when the card was not placed; only the scrolling depends on that.
void NumberRequirementsScreen::revealFirstMissing(bool placed) {
  const std::optional<std::string> id = firstMissingId();
  Gtk::Widget* card = cardOf(id);
  if (!card) return;
  // An insensitive control cannot take the focus, so it is left out and the card is just scrolled
  // to.
  if (const auto control = controls_.find(*id);
      control != controls_.end() && control->second->get_sensitive()) {
    control->second->grab_focus();
  }
  auto* scrolled = dynamic_cast<Gtk::ScrolledWindow*>(card->get_ancestor(GTK_TYPE_SCROLLED_WINDOW));
  Gtk::Widget* content = scrolled ? scrolled->get_child() : nullptr;
  // GTK puts a viewport around a child that cannot scroll by itself. Measuring against the
  // viewport's child gives the position within the whole content, independent of how far it is
  // scrolled now.
  if (auto* viewport = dynamic_cast<Gtk::Viewport*>(content)) content = viewport->get_child();
  int x = 0, top = 0;
  // Without a layout, a scrolling ancestor or a common coordinate space there is no usable top, so
  // the page stays where it is.
  if (!placed || !content || !card->translate_coordinates(*content, 0, 0, x, top)) return;
  Glib::RefPtr<Gtk::Adjustment> adjustment = scrolled->get_vadjustment();
  // The page header stands above the scrolling column, so no content lies under it.
  const double offset =
      requirementCardScrollOffset(top, card->get_allocated_height(), adjustment->get_page_size(), 0);
  scrollFrom_ = adjustment->get_value();
  // The target is kept within what can be scrolled. With a content of 2000 and a page of 600 the
  // end is 1400, so an offset of 1700 becomes 1400. With a content of 500 the difference would be
  // -100; the inner max lifts it to the lower bound, because std::clamp needs its limits in order.
  scrollTo_ =
      std::clamp(offset, adjustment->get_lower(),
                 std::max(adjustment->get_lower(), adjustment->get_upper() - adjustment->get_page_size()));
  // Assigning a new motion drops the one before it. The callback blends the two ends by t: from
  // 200 to 1000, t = 0.5 sets 600.
  scroll_ = std::make_unique<widgets::Motion>(
      *this, widgets::Curve::easeOutCubic,
      [this, adjustment](double t) { adjustment->set_value(scrollFrom_ + (scrollTo_ - scrollFrom_) * t); });
  scroll_->run(1, theme::motionDuration(*this));
}

// Terminal is tested before resumable, so a finished result is never described as ready to
// continue. Without a result the text is the pending one.
std::string NumberRequirementsScreen::recoveryStatus() const {
  const AppLocalizations& t = *texts_;
  const std::optional<RegulatoryResult>& result = state().held;
  if (result && result->isTerminal()) return t.regulatoryRecoveryComplete();
  if (result && result->canResume()) return t.regulatoryRecoveryReady();
  return t.regulatoryRecoveryPending();
}

// Offers only the steps that fit the held result. All buttons share one condition, so none can be
// pressed while another action or the loading of the submission runs.
void NumberRequirementsScreen::addRecoveryActions(widgets::WrapBox& buttons) {
  const AppLocalizations& t = *texts_;
  const NumberRequirementsState& s = state();
  const bool enabled = !s.busy && !s.loadingSubmission;
  const std::optional<RegulatoryResult>& result = s.held;
  // Captures by reference and so may be used only within this call. The click handler it connects
  // lives longer and therefore takes just this and the action by value.
  auto add = [&](const std::string& label, const char* id, RegulatoryRecovery action) {
    auto* b = styledButton(label, theme::css::kTextButton, std::string("numbers.regulatoryRecovery.") + id);
    b->set_sensitive(enabled);
    b->signal_clicked().connect(
        [this, action] { engine::spawn(recover(action), alive_, "regulatory recovery"); });
    buttons.add(*b);
  };
  // An unknown result counts as open: without an answer, checking and retrying must stay possible.
  const bool open = !result || !result->isTerminal();
  // With nothing pending the panel is up because of an error alone, so the useful step is to load
  // the submission again.
  if (!s.pending) {
    auto* reload =
        styledButton(t.commonRetry(), theme::css::kTextButton, "numbers.regulatoryRecovery.reload");
    reload->set_sensitive(enabled);
    reload->signal_clicked().connect(
        [this] { engine::spawn(requirements().loadSubmission(), alive_, "regulatory journal"); });
    buttons.add(*reload);
  }
  if (s.pending && open) add(t.regulatoryRecoveryCheck(), "check", RegulatoryRecovery::check);
  if (s.canRetryOriginal && open) add(t.regulatoryRecoveryRetry(), "retry", RegulatoryRecovery::retry);
  if (result && result->canResume()) add(t.regulatoryRecoveryResume(), "resume", RegulatoryRecovery::resume);
  // Cancelling is limited to a submission with no result yet or one still at "prepared"; for any
  // later operation the button is absent.
  if (s.pending && (!result || result->operation() == "prepared"))
    add(t.regulatoryRecoveryCancel(), "cancel", RegulatoryRecovery::cancel);
  // The counterpart of the check and retry buttons: those need an open result, this one a terminal
  // one, so they do not appear together.
  if (result && result->isTerminal())
    add(t.numberOrderAcknowledge(), "acknowledge", RegulatoryRecovery::acknowledge);
  // Depends on its own flag only and can stand beside the other actions. renderPanel() shows the
  // explanation under the same flag.
  if (s.canDiscard) add(t.numberOrderDiscard(), "discard", RegulatoryRecovery::discard);
}

// Adds nothing when there is neither a pending submission nor an error. Otherwise it is the first
// thing in the column, above the heading and the form.
void NumberRequirementsScreen::renderPanel(Gtk::Box& box) {
  const AppLocalizations& t = *texts_;
  const NumberRequirementsState& s = state();
  if (!s.pending && !s.lastError) return;
  auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  auto* title = textLine(t.regulatoryRecoveryTitle());
  widgets::markHeading(*title);
  body->pack_start(*title, Gtk::PACK_SHRINK);
  auto* statusLine = textLine(recoveryStatus());
  widgets::setAutomationId(*statusLine, "numbers.regulatoryRecovery.status");
  body->pack_start(*statusLine, Gtk::PACK_SHRINK);
  // An error adds a line below the status and does not replace it, since a submission can still be
  // pending after a failed step.
  if (s.lastError) {
    auto* error = textLine(t.regulatoryRecoveryError(), theme::css::kDangerText);
    widgets::markLiveRegion(*error);
    body->pack_start(*error, Gtk::PACK_SHRINK);
  }
  if (s.canDiscard) {
    body->pack_start(*textLine(t.regulatoryRecoveryDiscardBody(), theme::css::kTextSecondary),
                     Gtk::PACK_SHRINK);
  }
  auto* buttons = Gtk::make_managed<widgets::WrapBox>(8, 8);
  addRecoveryActions(*buttons);
  body->pack_start(*buttons, Gtk::PACK_SHRINK);
  box.pack_start(*Gtk::make_managed<widgets::AppCard>(*body), Gtk::PACK_SHRINK);
}

// Draws the page when there is no form to fill and returns true for that. On false only the
// country heading has been added, and the caller continues below it with the cards.
bool NumberRequirementsScreen::renderWithoutForm(Gtk::Box& box, const std::string& heading) {
  const AppLocalizations& t = *texts_;
  const NumberRequirementsState& s = state();
  // Neither a list nor an error means still loading. The skeleton receives the heading itself,
  // which is why this comes before the header is packed.
  if (!s.requirements && !s.loadError) {
    box.pack_start(*Gtk::make_managed<RequirementsSkeleton>(t, heading), Gtk::PACK_SHRINK);
    return true;
  }
  auto* header = textLine(heading);
  widgets::markHeading(*header);
  box.pack_start(*header, Gtk::PACK_SHRINK);
  // The error view is for a page with no list at all. When a list is held, a load error does not
  // take the form away.
  if (!s.requirements) {
    box.pack_start(*Gtk::make_managed<widgets::RecoveryErrorView>(
                       s.loadError,
                       [this] {
                         // The view goes with the render; the rebuild runs after its click.
                         Glib::signal_idle().connect_once(
                             sigc::track_obj([this] { requirements().reloadRequirements(); }, *this));
                       },
                       t, widgets::RecoveryErrorOptions{.errorTitle = t.numberRequirementsLoadFailed()}),
                   Gtk::PACK_SHRINK);
    return true;
  }
  // A list that is loaded but empty is an answer, not a failure: the country asks for nothing and
  // the page offers only Done.
  if (!s.requirements->empty()) return false;
  box.pack_start(*textLine(t.numberRequirementsNoneNeeded(countryName(t, country_))), Gtk::PACK_SHRINK);
  auto* done = styledButton(t.commonDone(), theme::css::kFilledButton, "numbers.requirements.done");
  done->signal_clicked().connect([this] { leave(); });
  box.pack_start(*done, Gtk::PACK_SHRINK);
  return true;
}

// Any running upload disables the buttons of all documents, but only the one it belongs to reads
// as uploading. With no upload running the optional is empty and matches no id.
void NumberRequirementsScreen::addDocumentControl(Gtk::Box& card, const NumberRequirement& requirement,
                                                  bool editable) {
  const AppLocalizations& t = *texts_;
  const std::optional<std::string>& uploading = state().uploading;
  const bool mine = uploading == requirement.id;
  auto* button = styledButton(mine ? t.numberRequirementsUploading() : t.numberRequirementsUploadButton(),
                              theme::css::kOutlinedButton, "numbers.requirements.upload." + requirement.id);
  button->set_sensitive(editable && !uploading);
  button->signal_clicked().connect(
      [this, id = requirement.id] { engine::spawn(upload(id), alive_, "regulatory upload"); });
  card.pack_start(*button, Gtk::PACK_SHRINK);
  // A plain pointer for moving the focus; the card owns the button, and render() clears the map
  // before the column is rebuilt.
  controls_[requirement.id] = button;
  // Until a file has been uploaded from this screen, the line names the accepted types instead of
  // a file.
  const auto file = fileNames_.find(requirement.id);
  card.pack_start(*textLine(file == fileNames_.end() ? t.numberRequirementsFileTypes()
                                                     : t.numberRequirementsUploadedFile(file->second),
                            theme::css::kTextSecondary),
                  Gtk::PACK_SHRINK);
}

// The label changes once an address id is stored. Pressing again opens the same sheet, and a new
// id replaces the old one.
void NumberRequirementsScreen::addAddressControl(Gtk::Box& card, const NumberRequirement& requirement,
                                                 bool editable) {
  const AppLocalizations& t = *texts_;
  auto* button = styledButton(
      values_.count(requirement.id) ? t.numberRequirementsChangeAddress() : t.numberRequirementsAddAddress(),
      theme::css::kOutlinedButton, "numbers.requirements.address." + requirement.id);
  button->set_sensitive(editable);
  button->signal_clicked().connect(
      [this, id = requirement.id] { engine::spawn(openAddressForm(id), alive_, "regulatory address"); });
  card.pack_start(*button, Gtk::PACK_SHRINK);
  controls_[requirement.id] = button;
}

// The entry is created once per requirement and then only packed again into each new card. fields_
// owns it, so it is not managed by its container like the other widgets here.
void NumberRequirementsScreen::addTextControl(Gtk::Box& card, const NumberRequirement& requirement,
                                              bool editable) {
  const AppLocalizations& t = *texts_;
  auto& field = fields_[requirement.id];
  if (!field) {
    field = std::make_unique<Gtk::Entry>();
    field->get_style_context()->add_class(std::string(theme::css::kField));
    field->set_placeholder_text(requirement.example);
    widgets::setAccessibleName(*field, requirement.name);
    widgets::setAutomationId(*field, "numbers.requirements.field." + requirement.id);
    // Connected only on creation; doing it in each render would stack up handlers. Typing renders
    // the page so that ticks and errors follow, and as a render never changes the text, this does
    // not loop.
    field->signal_changed().connect([this] { render(); });
    field->signal_activate().connect([this] { engine::spawn(submit(), alive_, "regulatory submit"); });
  }
  field->set_sensitive(editable);
  card.pack_start(*field, Gtk::PACK_SHRINK);
  controls_[requirement.id] = field.get();
  const std::string typed = utils::trimmedCopy(field->get_text().raw());
  // An empty entry is not called invalid; it is a missing value, which the card marks after a
  // failed attempt to send.
  if (!typed.empty() && !requirement.acceptsText(typed)) {
    card.pack_start(*textLine(requirement.example.empty()
                                  ? t.numberRequirementsInvalidValue()
                                  : t.numberRequirementsInvalidValueWithExample(requirement.example),
                              theme::css::kDangerText),
                    Gtk::PACK_SHRINK);
  }
}

// Builds one card and records it in cards_ so that a gap can be scrolled to. A requirement that is
// neither a document nor an address gets a text entry.
Gtk::Widget* NumberRequirementsScreen::requirementCard(const NumberRequirement& requirement, bool editable) {
  const AppLocalizations& t = *texts_;
  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  const bool done = collected(requirement);
  auto* name = textLine(requirement.name + (done ? "  \u2713" : ""), done ? theme::css::kSuccessText : "");
  widgets::markHeading(*name);
  card->pack_start(*name, Gtk::PACK_SHRINK);
  if (!requirement.description.empty())
    card->pack_start(*textLine(requirement.description, theme::css::kTextSecondary), Gtk::PACK_SHRINK);
  if (requirement.isDocument()) {
    addDocumentControl(*card, requirement, editable);
  } else if (requirement.isAddress()) {
    addAddressControl(*card, requirement, editable);
  } else {
    addTextControl(*card, requirement, editable);
  }
  // Nothing is marked as required until a first attempt to send has failed, so a fresh form does
  // not open full of errors.
  if (showMissing_ && !done) {
    card->pack_start(*textLine(t.numberRequirementsFieldRequired(), theme::css::kDangerText),
                     Gtk::PACK_SHRINK);
  }
  widgets::AppCardOptions look;
  if (showMissing_ && !done)
    look.border = widgets::CardBorder{.color = widgets::ThemeColor::role(&theme::AppColors::danger)};
  auto* framed = Gtk::make_managed<widgets::AppCard>(*card, std::move(look));
  widgets::setAutomationId(*framed, "numbers.requirements.card." + requirement.id);
  cards_[requirement.id] = framed;
  return framed;
}

// Rebuilds the whole column from the provider's state and the screen's own data. Safe to call
// after any change, since all pointers into the old column are replaced along with it.
void NumberRequirementsScreen::render() {
  const AppLocalizations& t = *texts_;
  // The text fields outlive a render: they keep what the user typed, and the one being typed in keeps the
  // keyboard focus and its cursor.
  Gtk::Entry* focused = nullptr;
  int cursor = 0;
  for (auto& [id, field] : fields_) {
    if (field->has_focus()) {
      focused = field.get();
      cursor = field->get_position();
    }
    // Taken out before clearColumn(), because the cards around the entries go there. Leaving its
    // parent costs an entry the focus, so focus and cursor are noted first.
    if (Gtk::Container* parent = field->get_parent()) parent->remove(*field);
  }
  // Emptied before the widgets they point to go, and refilled by the cards below. On a page
  // without a form they stay empty, which makes cardOf() return null.
  cards_.clear();
  controls_.clear();
  clearColumn();
  Gtk::Box& box = column();
  renderPanel(box);
  const std::string heading = flagForCountryCode(country_) + "  " + countryName(t, country_);
  // Without a form the entries stay out of the column but keep their text, and come back with it
  // if a later render draws the form.
  if (renderWithoutForm(box, heading)) {
    box.show_all();
    return;
  }
  box.pack_start(*textLine(t.numberRequirementsReviewTime(), theme::css::kTextSecondary), Gtk::PACK_SHRINK);
  // Read once, so that all cards and the send button agree within one render.
  const bool editable = canEdit();
  for (const NumberRequirement& requirement : *state().requirements) {
    box.pack_start(*requirementCard(requirement, editable), Gtk::PACK_SHRINK);
  }
  auto* send =
      styledButton(t.numberRequirementsSubmit(), theme::css::kFilledButton, "numbers.requirements.submit");
  send->set_sensitive(editable);
  send->signal_clicked().connect([this] { engine::spawn(submit(), alive_, "regulatory submit"); });
  box.pack_start(*send, Gtk::PACK_SHRINK);
  box.show_all();
  // Done after show_all(), when the entry is visible in its new card. A plain grab_focus() would
  // select the whole text and the next key would overwrite it; this call leaves it unselected, and
  // the cursor returns to where the user was typing.
  if (focused && focused->get_sensitive()) {
    focused->grab_focus_without_selecting();
    focused->set_position(cursor);
  }
}

}  // namespace velmora::numbers
