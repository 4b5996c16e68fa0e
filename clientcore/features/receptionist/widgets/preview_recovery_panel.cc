/*
 * Lists the test calls that the signed-in account's recovery journal holds for one agent, and lets
 * the user check and remove them. The handlers and coroutines change references_, selected_,
 * result_, loading_ and failed_, and render() builds the whole card from these. Loads and removals
 * take a ticket from loads_, and one whose ticket is outdated after its await leaves the state
 * alone. A result from the check widget goes to fillRemoval(), which redraws just the removal
 * block.
 */
#include "clientcore/features/receptionist/widgets/preview_recovery_panel.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/label.h>
#include <sigc++/adaptors/track_obj.h>

#include <algorithm>
#include <chrono>

#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/auth/auth_tokens.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/text_label.h"
#include "clientcore/core/widgets/wrap_box.h"
#include "clientcore/features/receptionist/widgets/receptionist_result_check.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora::receptionist {
namespace {

// An entry that was sent since the last read counts as a different one, because other rules apply
// to its removal; load() then drops the result held for it.
bool samePanelReference(const ReceptionistPreviewReference& a, const ReceptionistPreviewReference& b) {
  return a.sameEntry(b) && a.attempted() == b.attempted();
}

// The signed-in account's journal entries of `agent`, the newest first.
engine::Task<std::vector<ReceptionistPreviewReference>> readAgentEntries(engine::Ref& ref,
                                                                         std::string agent) {
  const std::shared_ptr<AuthTokens> tokens = ref.read(authTokensProvider);
  engine::Task<std::optional<std::string>> reading = tokens->getUserId();
  const std::optional<std::string> user = co_await std::move(reading);
  // Thrown, not answered with an empty list: load() turns the exception into the failure view,
  // while an empty list would hide the panel as if there were no test calls.
  if (!user || user->empty()) throw StateError("A signed-in account is required.");
  const std::shared_ptr<ReceptionistPreviewRecoveryStore> store =
      ref.read(receptionistPreviewRecoveryStoreProvider);
  engine::Task<std::vector<ReceptionistPreviewReference>> entries = store->read(*user);
  const std::vector<ReceptionistPreviewReference> all = co_await std::move(entries);
  std::vector<ReceptionistPreviewReference> kept;
  // Walks the journal backwards. Entries 1, 2, 3 with 2 belonging to another agent become 3, 1,
  // and load() takes the front one as its default choice.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (it->agentId() == agent) kept.push_back(*it);
  }
  co_return kept;
}

// Clears the signed-in account's journal; false when nobody is signed in.
engine::Task<bool> clearAccountJournal(engine::Ref& ref) {
  const std::shared_ptr<AuthTokens> tokens = ref.read(authTokensProvider);
  engine::Task<std::optional<std::string>> reading = tokens->getUserId();
  const std::optional<std::string> user = co_await std::move(reading);
  // Here a missing account is an answer, not an error: reset() ends on false without logging a
  // failure or reading again.
  if (!user || user->empty()) co_return false;
  // Takes the user alone, so the entries of the account's other agents go as well.
  engine::Task<void> clearing = ref.read(receptionistPreviewRecoveryStoreProvider)->resetAccount(*user);
  co_await std::move(clearing);
  co_return true;
}

Gtk::Label* note(const std::string& text) {
  return widgets::makeTextLabel(text,
                                {.colour = theme::css::kTextSecondary, .wrap = widgets::LabelWrap::words});
}

Gtk::Button* button(const std::string& label, std::string_view style, const std::string& id) {
  auto* b = Gtk::make_managed<Gtk::Button>(label);
  b->get_style_context()->add_class(std::string(style));
  b->set_halign(Gtk::ALIGN_START);
  widgets::setAccessibleName(*b, label);
  widgets::setAutomationId(*b, id);
  return b;
}

}  // namespace

ReceptionistPreviewRecoveryPanel::ReceptionistPreviewRecoveryPanel(
    engine::Ref ref, std::shared_ptr<const AppLocalizations> texts, engine::RootNavigator& navigator,
    std::string agentId)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      ref_(std::move(ref)),
      texts_(std::move(texts)),
      navigator_(navigator),
      agentId_(std::move(agentId)) {
  widgets::setAutomationId(*this, "inbound_agent.preview_recovery");
  // Comes before the first drawing and the first read, as both depend on signedOut_: when it is
  // set, render() hides the panel and load() returns at once.
  follow();
  render();
  engine::spawn(load(false), alive_, "preview journal");
}

void ReceptionistPreviewRecoveryPanel::follow() {
  // A flag that is not known yet counts as signed in.
  const std::shared_ptr<SessionPresence> presence = ref_.read(sessionPresenceProvider);
  if (presence) {
    signedOut_ = presence->present() == std::optional<bool>(false);
    // The presence is held weakly, so that the listener does not keep alive the object it listens
    // to.
    presence_ = presence->changes().listen([this, watched = std::weak_ptr<SessionPresence>(presence)] {
      const std::shared_ptr<SessionPresence> now = watched.lock();
      if (now && now->present() == std::optional<bool>(false)) signedOutNow();
    });
  }
  if (const std::shared_ptr<AppLifecycle> lifecycle = ref_.read(appLifecycleProvider))
    lifecycle_ = lifecycle->changes().listen([this](AppLifecycleState state) { lifecycleChanged(state); });
}

void ReceptionistPreviewRecoveryPanel::lifecycleChanged(AppLifecycleState state) {
  if (state != AppLifecycleState::resumed) {
    leftForeground();
    return;
  }
  // Coming back reads the journal again with the selection kept. A running job is not disturbed,
  // and after a failure the user decides with Reload or Reset.
  if (!signedOut_ && !loading_ && !failed_) engine::spawn(load(true), alive_, "preview journal");
}

void ReceptionistPreviewRecoveryPanel::signedOutNow() {
  // A repeated report of the same sign-out ends here.
  if (signedOut_) return;
  // Another account may sign in on this desktop: nothing of this one stays on screen, and nothing running
  // lands here any more.
  signedOut_ = true;
  // Outdates the tickets handed out so far, so a read or removal still running stops at its ticket
  // check instead of filling the emptied state again.
  loads_.reset();
  references_.clear();
  selected_.reset();
  result_.reset();
  loading_ = false;
  failed_ = false;
  render();
}

// Reads the journal when the agent or the counter differs from the last call. After ("a", 1),
// another ("a", 1) does nothing, ("a", 2) reads again, and ("b", 1) first drops all that was held
// for "a".
void ReceptionistPreviewRecoveryPanel::configure(std::string agentId, int reloadCounter) {
  if (agentId != agentId_) {
    // A read for the former agent may still be running; without this its entries could land under
    // the new agent.
    loads_.reset();
    agentId_ = std::move(agentId);
    references_.clear();
    selected_.reset();
    result_.reset();
    loading_ = false;
    failed_ = false;
  } else if (reloadCounter == reloadCounter_) {
    return;
  }
  reloadCounter_ = reloadCounter;
  if (signedOut_) return;
  engine::spawn(load(false), alive_, "preview journal");
}

void ReceptionistPreviewRecoveryPanel::leftForeground() {
  // A returning user sees a fresh check; a sent entry is removable only after it.
  result_.reset();
  ++checkKey_;
  render();
}

// Reads the journal and settles the selection. With 3, 2, 1 read and 2 selected, load(true) stays
// at 2, while load(false) goes to 3 and drops the result held for 2.
engine::Task<void> ReceptionistPreviewRecoveryPanel::load(bool keepSelection) {
  if (signedOut_) co_return;
  // Makes this the newest job, so an earlier load or removal finds its own ticket outdated.
  const engine::LatestWins::Ticket ticket = loads_.begin();
  loading_ = true;
  // Drawn before the read, so that the buttons are off while it runs.
  render();
  engine::Task<std::vector<ReceptionistPreviewReference>> reading = readAgentEntries(ref_, agentId_);
  // settle() turns an exception into an outcome, so the code below also runs after a failure and
  // can clear loading_.
  engine::JobOutcome<std::vector<ReceptionistPreviewReference>> read =
      co_await engine::settle(std::move(reading));
  if (read.failed()) {
    devWarn("The test call recovery journal could not be read", "ReceptionistPreview", nullptr,
            engine::describeException(read.error()));
  }
  // A newer job or a sign-out has taken over. loading_ is left as it is, because it now belongs to
  // that job. The failure was logged above, so it is on record even when outdated.
  if (!ticket.current()) co_return;
  if (!read.failed()) {
    std::vector<ReceptionistPreviewReference> remaining = read.take();
    std::optional<ReceptionistPreviewReference> next;
    if (keepSelection && selected_) {
      const auto kept = std::find_if(remaining.begin(), remaining.end(),
                                     [&](const auto& r) { return samePanelReference(r, *selected_); });
      if (kept != remaining.end()) next = *kept;
    }
    if (!next && !remaining.empty()) next = remaining.front();
    // A result belongs to one entry in one state. It survives a reload that ends at the same entry
    // and goes when the selection moves or the entry has been sent meanwhile.
    if (!(selected_ && next && samePanelReference(*selected_, *next))) result_.reset();
    selected_ = next;
    references_ = std::move(remaining);
    failed_ = false;
  } else {
    // After a failed read it is unknown which entries still exist, so the old ones are not offered
    // any longer.
    failed_ = true;
    references_.clear();
    selected_.reset();
    result_.reset();
  }
  loading_ = false;
  render();
}

// An entry that was not sent can go at once; a sent one needs a result that is no longer pending.
// For a sent entry, true therefore means that result_ is set, on which forget() relies.
bool ReceptionistPreviewRecoveryPanel::removable() const {
  if (!selected_) return false;
  if (!selected_->attempted()) return true;
  return result_ && !result_->pending();
}

engine::Task<void> ReceptionistPreviewRecoveryPanel::forget() {
  // Tested again at the start, as the state may have moved on since the button was drawn.
  if (!removable() || loading_ || signedOut_) co_return;
  // Entry and result are copied, because a reload or a sign-out may replace the members while the
  // removal runs.
  const ReceptionistPreviewReference entry = *selected_;
  const std::optional<ReceptionistCallResult> result = result_;
  // The task is made before the co_await (GCC 12).
  engine::Task<void> removing = remove([this, entry, result]() -> engine::Task<void> {
    const std::shared_ptr<ReceptionistPreviewRecoveryStore> store =
        ref_.read(receptionistPreviewRecoveryStoreProvider);
    // `result` is set whenever the entry was sent, since removable() was true above.
    return entry.attempted() ? store->forgetCompleted(entry, *result) : store->forgetUnsubmitted(entry);
  });
  co_await std::move(removing);
}

engine::Task<void> ReceptionistPreviewRecoveryPanel::forgetUnresolved() {
  // The counterpart of forget(): it takes the sent entries that removable() refuses, and leaves
  // the others to forget().
  if (!selected_ || !selected_->attempted() || removable() || loading_) co_return;
  // Copied before the dialog opens. The selection may change while it is open, and the entry
  // removed has to be the one the user was asked about.
  const ReceptionistPreviewReference entry = *selected_;
  const AppLocalizations& t = *texts_;
  const widgets::ModalContext context{navigator_, texts_, *this};
  engine::Task<bool> asking =
      widgets::showAppConfirmDialog(context, {.title = t.receptionistPreviewRecoveryForgetUnknownTitle(),
                                              .message = t.receptionistPreviewRecoveryForgetUnknownBody(),
                                              .confirmLabel = t.receptionistPreviewRecoveryForget(),
                                              .destructive = true});
  if (!co_await std::move(asking)) co_return;
  engine::Task<void> removing = remove([this, entry]() -> engine::Task<void> {
    return ref_.read(receptionistPreviewRecoveryStoreProvider)->forgetUnresolved(entry);
  });
  co_await std::move(removing);
}

// The frame shared by both removals. The removal comes as a function, so it does not start before
// the ticket is taken and the buttons are off.
engine::Task<void> ReceptionistPreviewRecoveryPanel::remove(std::function<engine::Task<void>()> removal) {
  const engine::LatestWins::Ticket ticket = loads_.begin();
  loading_ = true;
  render();
  const engine::JobOutcome<void> removed = co_await engine::settle(removal);
  if (removed.failed()) {
    devWarn("A test call could not be removed from the recovery journal", "ReceptionistPreview", nullptr,
            engine::describeException(removed.error()));
  }
  // The state already belongs to a newer job or to the sign-out, so neither the failure view nor a
  // reload may follow.
  if (!ticket.current()) co_return;
  if (removed.failed()) {
    loading_ = false;
    failed_ = true;
    result_.reset();
    render();
    co_return;
  }
  // The list is read again instead of erasing the entry from references_, so it shows what the
  // store holds. load() takes a new ticket and clears loading_ at its end.
  co_await load(false);
}

engine::Task<void> ReceptionistPreviewRecoveryPanel::reset() {
  const AppLocalizations& t = *texts_;
  const widgets::ModalContext context{navigator_, texts_, *this};
  engine::Task<bool> asking =
      widgets::showAppConfirmDialog(context, {.title = t.receptionistPreviewRecoveryResetTitle(),
                                              .message = t.receptionistPreviewRecoveryResetBody(),
                                              .confirmLabel = t.receptionistPreviewRecoveryResetConfirm(),
                                              .destructive = true});
  // A declined dialog leaves the journal and the panel as they were.
  if (!co_await std::move(asking)) co_return;
  engine::Task<bool> clearing = clearAccountJournal(ref_);
  const engine::JobOutcome<bool> cleared = co_await engine::settle(std::move(clearing));
  if (cleared.failed()) {
    devWarn("The test call recovery journal could not be cleared", "ReceptionistPreview", nullptr,
            engine::describeException(cleared.error()));
  } else if (!cleared.value()) {
    co_return;
  }
  // Reached after a failed clearing as well: the new read decides whether the panel shows the
  // failure, the remaining entries or nothing.
  co_await load(false);
}

void ReceptionistPreviewRecoveryPanel::render() {
  // Points to a child that clear() removes, so it is emptied first. It stays null in the views
  // without a removal block, which fillRemoval() takes as a sign to do nothing.
  removal_ = nullptr;
  widgets::clear(*this);
  const AppLocalizations& t = *texts_;
  // Without entries the panel takes no room, also during the first read. A failure keeps it
  // visible although references_ is empty, as Reload and Reset could not be reached otherwise.
  if (signedOut_ || (references_.empty() && !failed_)) {
    hide();
    return;
  }
  auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  auto* heading = Gtk::make_managed<Gtk::Label>(t.receptionistPreviewRecoveryTitle());
  heading->set_xalign(0);
  widgets::markHeading(*heading);
  body->pack_start(*heading, Gtk::PACK_SHRINK);
  if (failed_) {
    body->pack_start(*note(t.receptionistPreviewRecoveryUnavailable()), Gtk::PACK_SHRINK);
    // The two wrap onto a second run where a compact window has no room for them side by side.
    auto* row = Gtk::make_managed<widgets::WrapBox>(8, 4);
    auto* reload = button(t.receptionistPreviewRecoveryReload(), theme::css::kOutlinedButton,
                          "inbound_agent.preview_recovery.reload");
    reload->set_sensitive(!loading_);
    reload->signal_clicked().connect([this] { engine::spawn(load(false), alive_, "preview journal"); });
    row->append(*reload);
    auto* clear = button(t.receptionistPreviewRecoveryReset(), theme::css::kTextButton,
                         "inbound_agent.preview_recovery.reset");
    clear->set_sensitive(!loading_);
    clear->signal_clicked().connect([this] { engine::spawn(reset(), alive_, "clear preview journal"); });
    row->append(*clear);
    body->pack_start(*row, Gtk::PACK_SHRINK);
  } else if (selected_) {
    auto* choice = Gtk::make_managed<Gtk::ComboBoxText>();
    widgets::setAutomationId(*choice, "inbound_agent.preview_recovery.entries");
    for (const ReceptionistPreviewReference& r : references_) {
      const i18n::TimePoint at{std::chrono::milliseconds(r.createdAtMs())};
      choice->append(r.requestId(),
                     t.receptionistPreviewRecoveryRequest(i18n::formatShortDateTime(at, false)));
    }
    // Set before the change signal is connected, so drawing the panel does not count as a choice.
    choice->set_active_id(selected_->requestId());
    widgets::setAccessibleName(*choice, t.receptionistPreviewRecoveryTitle());
    choice->signal_changed().connect([this, choice] {
      const std::string id = choice->get_active_id();
      if (!selected_ || id == selected_->requestId()) return;
      for (const ReceptionistPreviewReference& r : references_) {
        if (r.requestId() == id) {
          selected_ = r;
          // The result was given for the former entry. Kept, it would make a sent entry removable
          // that has not been checked itself.
          result_.reset();
          break;
        }
      }
      // render() removes this choice, so it waits until the change signal is over; track_obj drops
      // the call if the panel is destroyed first.
      Glib::signal_idle().connect_once(sigc::track_obj([this] { render(); }, *this));
    });
    body->pack_start(*choice, Gtk::PACK_SHRINK);
    // An entry that was not sent has no result to ask for, so a note takes the place of the check.
    if (!selected_->attempted()) {
      body->pack_start(*note(t.receptionistPreviewRecoveryUnsubmitted()), Gtk::PACK_SHRINK);
    } else {
      auto* check = Gtk::make_managed<ReceptionistResultCheck>(
          ref_, texts_,
          ReceptionistResultCheckConfig{.target = selected_->target(),
                                        .agentId = selected_->agentId(),
                                        .onResult = [this](const ReceptionistCallResult& result) {
                                          result_ = result;
                                          // Redraws the removal block and not the panel: render()
                                          // would replace the check widget that has just reported,
                                          // and the new one would have to check again.
                                          Glib::signal_idle().connect_once(
                                              sigc::track_obj([this] { fillRemoval(); }, *this));
                                        }});
      body->pack_start(*check, Gtk::PACK_SHRINK);
    }
    removal_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    body->pack_start(*removal_, Gtk::PACK_SHRINK);
  }
  auto* card = Gtk::make_managed<widgets::AppCard>(*body);
  pack_start(*card, Gtk::PACK_SHRINK);
  show_all();
  // Has to follow show_all(), which would bring back a removal block that fillRemoval() has
  // hidden.
  fillRemoval();
}

void ReceptionistPreviewRecoveryPanel::fillRemoval() {
  // Also called from an idle callback, by which time render() may have drawn a view without this
  // block.
  if (!removal_) return;
  widgets::clear(*removal_);
  const AppLocalizations& t = *texts_;
  if (!removable()) {
    // Without a selection there is nothing to remove. An entry that gets past this test was sent
    // and has no final result yet.
    if (!selected_ || !selected_->attempted()) {
      removal_->hide();
      return;
    }
    // A sent test call whose result the service does not report would stay for ever, and a journal full of
    // them refuses every test call: the user may remove it once told what is then unknown.
    auto* remove = button(t.receptionistPreviewRecoveryForget(), theme::css::kTextButton,
                          "inbound_agent.preview_recovery.forget_unresolved");
    remove->set_sensitive(!loading_);
    remove->signal_clicked().connect(
        [this] { engine::spawn(forgetUnresolved(), alive_, "forget unresolved preview"); });
    removal_->pack_start(*remove, Gtk::PACK_SHRINK);
    removal_->show_all();
    return;
  }
  auto* remove = button(t.receptionistPreviewRecoveryForget(), theme::css::kOutlinedButton,
                        "inbound_agent.preview_recovery.forget");
  remove->set_sensitive(!loading_);
  // Removes without a dialog, unlike the button above: the entry was not sent, or its result is
  // already known.
  remove->signal_clicked().connect([this] { engine::spawn(forget(), alive_, "forget preview"); });
  removal_->pack_start(*remove, Gtk::PACK_SHRINK);
  removal_->pack_start(*note(t.receptionistPreviewRecoveryForgetNote()), Gtk::PACK_SHRINK);
  removal_->show_all();
}

}  // namespace velmora::receptionist
