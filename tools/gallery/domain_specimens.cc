/*
 * Builds sample widgets around fixed JSON bodies and hand-written loaders, so that each cell shows
 * one state of a view. A loader answers at once, throws, or sleeps for a day; the views are given
 * these in place of a network call. addDomainSpecimens pairs a function that builds a page with
 * one that runs after the page is up, which presses buttons, opens a dialog or waits for answers.
 * The waits run the main loop from inside that second function, since the loaders' tasks finish
 * only while the loop turns. The provider container, the texts, the sample navigator and the quote
 * expiry are function statics shared by the pages.
 */
#include "tools/gallery/domain_specimens.h"

#include <glib.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <memory>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/call_quote_preview.h"
#include "clientcore/core/views/tool_found_items.h"
#include "clientcore/core/views/transcript_tool_activity_line.h"
#include "clientcore/core/views/transcript_tool_activity_row.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/features/integrations/state/integration_authorization.h"
#include "clientcore/features/integrations/widgets/authorization_return_dialog.h"
#include "clientcore/features/receptionist/widgets/billing_reservation_check.h"
#include "clientcore/features/receptionist/widgets/receptionist_result_check.h"
#include "engine/async/sleep_for.h"
#include "engine/async/spawn.h"
#include "engine/http/http_error.h"
#include "engine/json/bounded_parse.h"
#include "engine/state/provider_container.h"
#include "tools/gallery/specimen_parts.h"

namespace velmora::gallery {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using theme::TextRole;

// Used in the hold bodies, in their targets, in the billing check's config and in the saved
// result, so that the parts of a sample name the same reservation.
constexpr const char* kReservation = "0190a3c4-5b6d-7e8f-9a0b-1c2d3e4f5a6b";

std::shared_ptr<const AppLocalizations> texts() {
  static const std::shared_ptr<const AppLocalizations> english =
      i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  return english;
}

// The container the samples read their services from: the signed-in flag and the lifecycle as a fresh app
// has them. Every sample brings its own answers, so nothing reaches a service.
engine::ProviderContainer& container() {
  // Built at the first call and kept until the process ends, so provider state carries over from
  // one specimen to the next and from the light run to the dark one.
  static engine::ProviderContainer shared;
  return shared;
}
engine::Ref ref() { return engine::Ref(container()); }

// Where a press on a sample opens its sheet or page: a navigator no view presents, and no pages. The gallery
// shows the views themselves; what a press opens has specimens of its own (the quote details, the item list).
engine::RootNavigator& samplesNavigator() {
  static engine::RootNavigator navigator;
  return navigator;
}
widgets::ToolItemNavigation samplesNavigation() { return {&samplesNavigator(), nullptr}; }

json parsed(const char* text) { return engine::parseJsonWithin(text, 32).value; }

// A labelled cell of one state.
Gtk::Widget* sample(const std::string& caption, Gtk::Widget* body, int width = 440) {
  // The width is a minimum and -1 leaves the height to the content. Two cells of the default 440
  // with the grid's gap of 48 and the page's margins of 32 a side need 440 + 48 + 440 + 64 = 992,
  // which fits the 1024 wide specimens.
  auto* cell = column(8);
  cell->set_size_request(width, -1);
  cell->pack_start(*text(caption, TextRole::labelMedium, theme::css::kTextTertiary), Gtk::PACK_SHRINK);
  cell->pack_start(*body, Gtk::PACK_SHRINK);
  return cell;
}

// Takes a body that is already filled and returns an unparented managed scroller, which the caller
// has to add to a container. The spacing set here replaces the one the body was made with.
Gtk::Widget* scrolledPage(const std::string& title, Gtk::Box* body) {
  body->set_spacing(24);
  body->pack_start(*text(title, TextRole::headlineLarge), Gtk::PACK_SHRINK);
  // pack_start appends, so the last child is the title just packed; moving it to 0 puts it above
  // the content that was there before.
  body->reorder_child(*body->get_children().back(), 0);
  body->set_margin_start(32);
  body->set_margin_end(32);
  body->set_margin_top(32);
  body->set_margin_bottom(32);
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  // Without horizontal scrolling the body's minimum width becomes the scroller's own, so a page
  // that is too wide widens its window instead of being cut off.
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->add(*body);
  return scroller;
}

// Two columns of samples.
Gtk::Box* grid(std::initializer_list<Gtk::Widget*> cells) {
  auto* rows = column(24);
  Gtk::Box* line = nullptr;
  int index = 0;
  for (Gtk::Widget* cell : cells) {
    // An even index opens a new line, and index 0 does so for the first cell, so `line` is set
    // before it is used. Five cells give lines of 2, 2 and 1.
    if (index++ % 2 == 0) {
      line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 48);
      rows->pack_start(*line, Gtk::PACK_SHRINK);
    }
    line->pack_start(*cell, Gtk::PACK_SHRINK);
  }
  return rows;
}

// Runs the main loop until `done` holds, at most `limit` of real time.
void pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 3s) {
  // The monotonic clock counts microseconds, so 3 s becomes 3000 * 1000. A condition that already
  // holds returns without an iteration; when the time runs out the function returns just the same,
  // and the caller is not told which of the two happened.
  const gint64 end = g_get_monotonic_time() + limit.count() * 1000;
  while (!done() && g_get_monotonic_time() < end) {
    // FALSE keeps the iteration from blocking when nothing is ready, so the deadline is still
    // looked at; the sleep of 1 ms keeps the loop from taking a whole core.
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
}

// Walks the tree depth first, a parent before its children and siblings in the container's order.
// settleQuotes relies on that order to tell the first preview. The pointers are borrowed and hold
// only while the tree keeps its widgets.
template <typename W>
std::vector<W*> allOf(Gtk::Widget& root) {
  std::vector<W*> out;
  if (auto* match = dynamic_cast<W*>(&root)) out.push_back(match);
  if (auto* container = dynamic_cast<Gtk::Container*>(&root)) {
    for (Gtk::Widget* child : container->get_children()) {
      for (W* found : allOf<W>(*child)) out.push_back(found);
    }
  }
  return out;
}

// --- Call quotes
// ---------------------------------------------------------------------------------------------

const CallQuoteTarget& phone() {
  // The quotes are parsed against the same target that the previews are configured with, so a
  // quote belongs to the call its preview asks about.
  static const CallQuoteTarget target("+4930123456", "+15550100");
  return target;
}

utils::UtcInstant wallNow() {
  return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}

// Every sample quote holds for an hour from the gallery's start, to the second.
utils::UtcInstant quoteExpiry() {
  // Worked out once, at the first call, so that each quote body and the clock of nearExpiry refer
  // to the same instant. The cast drops the fraction of a second: a start at 10:00:00.7 gives
  // 11:00:00.
  static const utils::UtcInstant expiry =
      std::chrono::time_point_cast<std::chrono::seconds>(wallNow() + std::chrono::hours(1));
  return expiry;
}

// Adds the fields that a literal can't carry conveniently: a price version of 64 characters, and
// an expiry that depends on when the gallery runs.
json quoteBody(const char* body) {
  json quote = parsed(body);
  quote["price_version"] = std::string(64, 'a');
  quote["expires_at"] = utils::formatUtcInstant(quoteExpiry());
  return quote;
}

// The base of three quotes: paidQuote takes it as it is, shortQuote and unrecordedQuote change a
// field or two. A change of the numbers here shows in all of them.
json paidBody() {
  return quoteBody(R"({"service":"pstn_outbound","estimated_credits":120,"minimum_required_credits":60,
      "max_duration_seconds":600,"finalization_credits":10,"components":[
        {"component":"carrier:primary","credits":50,"price_version":"c1"},
        {"component":"openai_live:realtime","credits":40,"price_version":"c1"}]})");
}

CallQuote paidQuote() { return CallQuote::fromJson(paidBody(), phone(), false); }

// No credits and no components, and a shared limit of 1800 seconds that lies below the call's own
// 3600.
CallQuote freeQuote() {
  return CallQuote::fromJson(
      quoteBody(R"({"service":"in_app_call","estimated_credits":0,"minimum_required_credits":0,
          "max_duration_seconds":3600,"shared_max_duration_seconds":1800,"finalization_credits":0,
          "components":[]})"),
      phone(), false);
}

// Raises the minimum from 60 to 150, above the estimate of 120, and adds an error code. This is
// the one quote parsed with `true` as the last argument; the others pass false.
CallQuote shortQuote() {
  json body = paidBody();
  body["code"] = "insufficient_credits";
  body["minimum_required_credits"] = 150;
  return CallQuote::fromJson(body, phone(), true);
}

CallQuote unrecordedQuote() {
  json body = paidBody();
  body["recording_unavailable"] = "subscription_required";
  return CallQuote::fromJson(body, phone(), false);
}

// A loader that answers at once with `quote`, fails, or never answers.
CallQuoteLoader answering(std::function<CallQuote()> quote) {
  // `quote` lives in the closure, not in the coroutine's frame, so the loader must still exist
  // when the task's body runs. The function is called anew for each load.
  return [quote](CallQuoteTarget, engine::CancelToken) -> engine::Task<CallQuote> { co_return quote(); };
}
CallQuoteLoader failingWith(int status) {
  return [status](CallQuoteTarget, engine::CancelToken) -> engine::Task<CallQuote> {
    engine::http::HttpResponse response;
    response.statusCode = status;
    throw engine::http::HttpError(engine::http::HttpErrorKind::badResponse, "refused", {}, response);
    // Never reached, but the co_return is what makes this lambda a coroutine. Without it the throw
    // would leave the call of the loader itself instead of going through the task. The other
    // failing loaders here end in the same way.
    co_return paidQuote();
  };
}
CallQuoteLoader waiting() {
  return [](CallQuoteTarget, engine::CancelToken cancel) -> engine::Task<CallQuote> {
    // Far longer than a page is shown, so the view stays in its loading state. The cancel token is
    // handed on so that the sleep can be cancelled together with the load.
    co_await engine::sleepFor(std::chrono::hours(24), cancel);
    co_return paidQuote();
  };
}

// Shares its name with the `preview()` further down, which takes no arguments and returns a result
// target; the arguments tell the two apart. `now` is replaced only for the expired sample.
Gtk::Widget* preview(CallQuoteLoader loader, bool compact, WallClock now = systemWallClock) {
  auto* view =
      Gtk::make_managed<widgets::CallQuotePreview>(ref(), texts(), samplesNavigator(),
                                                   CallQuotePreviewConfig{.target = phone(),
                                                                          .compact = compact,
                                                                          .loadQuote = std::move(loader),
                                                                          .now = now,
                                                                          .walletRevision = 1});
  view->set_halign(Gtk::ALIGN_FILL);
  return view;
}

// A clock that starts a moment before the quotes' expiry: the quote shows, then expires.
WallClock nearExpiry() {
  // The preview asks 500 ms after it is built.
  return [start = wallNow()] { return quoteExpiry() - 900ms + (wallNow() - start); };
}

// The loading sample has to stay the first cell: settleQuotes knows it by its place and would
// otherwise wait for it until its time runs out.
Gtk::Widget* quotePage(bool compact) {
  auto* page = column();
  page->pack_start(*grid({sample("LOADING", preview(waiting(), compact)),
                          sample("A PAID CALL", preview(answering(paidQuote), compact)),
                          sample("FREE FOR YOU", preview(answering(freeQuote), compact)),
                          sample("SHORT OF CREDITS", preview(answering(shortQuote), compact)),
                          sample("RECORDING OFF", preview(answering(unrecordedQuote), compact)),
                          sample("EXPIRED", preview(answering(paidQuote), compact, nearExpiry())),
                          sample("THE DETAILS ARE WRONG (422)", preview(failingWith(422), compact)),
                          sample("NO ESTIMATE", preview(failingWith(500), compact))}),
                   Gtk::PACK_SHRINK);
  return scrolledPage(compact ? "Call quote preview, one line" : "Call quote preview", page);
}

// Waits until every preview on the page has its answer (the debounce and the expiry run on real time).
void settleQuotes(Stage& stage) {
  // Collected once, before the loop runs, so the page must keep these previews for as long as the
  // wait lasts.
  const auto previews = allOf<widgets::CallQuotePreview>(stage.page());
  // The default limit of 3 s has to cover the slowest sample, the one that expires: its clock
  // reaches the expiry 900 ms after it was made, and the 500 ms before the preview asks are part
  // of that.
  pumpUntil([&] {
    for (widgets::CallQuotePreview* view : previews) {
      // A preview without a loader has nothing to wait for, so its loading state does not hold up
      // the page.
      if (view->state().loading() && view->state().config().loadQuote) {
        // The loading sample never answers.
        if (view->state().display() == CallQuotePreviewDisplay::loading && view == previews.front()) continue;
        return false;
      }
      // Holds the wait while a quote is about to expire. The clock of nearExpiry starts 900 ms
      // before the expiry, under the 1 s tested here, so the wait goes on until that preview stops
      // showing its quote. The other quotes have about an hour left and pass at once.
      if (view->state().display() == CallQuotePreviewDisplay::quote && view->state().config().now &&
          view->state().quote()->expiresAt() - view->state().config().now() < 1s) {
        return false;
      }
    }
    return true;
  });
}

// --- Billing and receptionist checks
// ---------------------------------------------------------------------------

BillingReservationStatus hold(std::int64_t charged, bool final, std::int64_t authorized = 100) {
  // The literal holds what is the same for each hold; the fields set below depend on the
  // arguments.
  json body = parsed(R"({"session_id":"call_1","service":"pstn_outbound","price_version":"pv-1",
      "deadline":"2025-01-01T10:05:00Z","wallet_revision":7})");
  body["reservation_id"] = kReservation;
  body["authorized_credits"] = authorized;
  body["state"] = final ? "settled" : "active";
  body["credits_charged"] = charged;
  // Charged, reserved and released always add up to the authorized credits. hold(40, false) gives
  // 40 charged, 60 reserved and 0 released; hold(55, true) gives 55, 0 and 45. `charged` must lie
  // between 0 and `authorized`, or one of the rests turns negative.
  body["reserved_credits"] = final ? 0 : authorized - charged;
  body["released_credits"] = final ? authorized - charged : 0;
  body["customer_charge_final"] = final;
  body["termination_confirmed"] = final;
  // The target repeats the reservation, the session and the amount of the body above. Change them
  // together, and in billing(), which configures the check with the same three.
  return BillingReservationStatus::fromJson(body,
                                            BillingReservationTarget(kReservation, "call_1", authorized));
}

// Calls `status` for each load, so a second press on the check builds a fresh answer.
receptionist::BillingReservationLoader holdLoader(std::function<BillingReservationStatus()> status) {
  return [status](BillingReservationTarget, engine::CancelToken) -> engine::Task<BillingReservationStatus> {
    co_return status();
  };
}
receptionist::BillingReservationLoader holdFailing() {
  return [](BillingReservationTarget, engine::CancelToken) -> engine::Task<BillingReservationStatus> {
    throw std::runtime_error("down");
    co_return hold(0, false);
  };
}
receptionist::BillingReservationLoader holdWaiting() {
  return [](BillingReservationTarget, engine::CancelToken cancel) -> engine::Task<BillingReservationStatus> {
    co_await engine::sleepFor(std::chrono::hours(24), cancel);
    co_return hold(0, false);
  };
}

// Checks marked "press" are pressed when the specimen opens.
Gtk::Widget* pressed(Gtk::Widget* check) {
  // The widget name serves as the mark that pressChecks looks for. It returns the widget it was
  // given, so that the call can be wrapped around a check inside a sample.
  check->set_name("press");
  return check;
}

// The 100 here is the default `authorized` of hold(), which the loaders of the billing page leave
// as it is.
Gtk::Widget* billing(receptionist::BillingReservationLoader loader) {
  return Gtk::make_managed<receptionist::BillingReservationCheck>(
      ref(), texts(), receptionist::BillingReservationCheckConfig{kReservation, "call_1", 100},
      std::move(loader));
}

// The first check is left unmarked and so keeps the look it has before a press. Nothing is pressed
// while the page is built; that waits for pressChecks.
Gtk::Widget* billingPage() {
  auto* page = column();
  page->pack_start(
      *grid({sample("BEFORE A CHECK", billing(holdLoader([] { return hold(0, false); }))),
             sample("CHECKING", pressed(billing(holdWaiting()))),
             sample("CHARGED SO FAR", pressed(billing(holdLoader([] { return hold(40, false); })))),
             sample("FINAL CHARGE", pressed(billing(holdLoader([] { return hold(55, true); })))),
             sample("NOT CONFIRMED", pressed(billing(holdFailing())))}),
      Gtk::PACK_SHRINK);
  return scrolledPage("Billing reservation check", page);
}

// The same request id stands in the bodies of savedResult and pendingResult, which are parsed
// against this target.
const ReceptionistResultTarget& preview() {
  static const ReceptionistResultTarget target = ReceptionistResultTarget::preview("req-1");
  return target;
}

// Starts from a complete result and, for the incomplete one, changes fields of the same body, so
// both share the call, the revision and the authorization.
ReceptionistCallResult savedResult(bool incomplete) {
  json body = parsed(R"({"call_id":"call_1","preview_request_id":"req-1","revision":2,"state":"completed",
    "result":{"agent_id":"agent-1","service":"receptionist_preview",
      "original_authorization":{"authorized_credits":12,"initial_max_duration_seconds":600,
        "original_deadline":"2025-03-01T10:10:00Z"},
      "answered":true,"human_answered":false,"termination_confirmed":true,"reconciliation_required":false,
      "billing_pending_as_recorded":false,"capture_incomplete":false,"outcome_incomplete":false,
      "outcome":{"title":"Table booked","summary":"Booked a table for two at eight on Friday, under Gómez.",
        "confirmed_outcome":"appointment_booked","processing_incomplete":false}}})");
  body["result"]["original_authorization"]["reservation_id"] = kReservation;
  if (incomplete) {
    body["state"] = "incomplete";
    // An incomplete result has no outcome at all rather than an empty one; the flags below say so
    // and add a failure and a charge that is still open.
    body["result"].erase("outcome");
    body["result"]["outcome_incomplete"] = true;
    body["result"]["capture_incomplete"] = true;
    body["result"]["reconciliation_required"] = true;
    body["result"]["billing_pending_as_recorded"] = true;
    body["result"]["termination_confirmed"] = false;
    body["result"]["failure"] = "caller_hung_up_early";
  }
  // The last argument is 200 for a saved result, complete or not, and 202 for one that is still
  // pending.
  return ReceptionistCallResult::fromJson(body, preview(), 200);
}

// Carries no `result` object, and revision 1 where the saved result has 2.
ReceptionistCallResult pendingResult() {
  return ReceptionistCallResult::fromJson(
      parsed(R"({"call_id":"call_1","preview_request_id":"req-1","revision":1,"state":"pending"})"),
      preview(), 202);
}

receptionist::ReceptionistResultLoader resultLoader(std::function<ReceptionistCallResult()> result) {
  return [result](ReceptionistResultTarget, engine::CancelToken) -> engine::Task<ReceptionistCallResult> {
    co_return result();
  };
}
receptionist::ReceptionistResultLoader resultFailing() {
  return [](ReceptionistResultTarget, engine::CancelToken) -> engine::Task<ReceptionistCallResult> {
    throw std::runtime_error("down");
    co_return pendingResult();
  };
}

// The hold is final with 12 of 12 credits charged, which matches the 12 authorized credits in
// savedResult. The agent id is the one in that body too.
Gtk::Widget* result(receptionist::ReceptionistResultLoader loader) {
  return Gtk::make_managed<receptionist::ReceptionistResultCheck>(
      ref(), texts(),
      receptionist::ReceptionistResultCheckConfig{.target = preview(), .agentId = "agent-1", .onResult = {}},
      std::move(loader), holdLoader([] { return hold(12, true, 12); }));
}

Gtk::Widget* resultPage() {
  auto* page = column();
  page->pack_start(
      *grid({sample("BEFORE A CHECK", result(resultLoader(pendingResult))),
             sample("NOT FINAL YET", pressed(result(resultLoader(pendingResult)))),
             sample("SAVED, WITH ITS HOLD CHECKED",
                    pressed(result(resultLoader([] { return savedResult(false); })))),
             sample("INCOMPLETE", pressed(result(resultLoader([] { return savedResult(true); })))),
             sample("COULDN’T LOAD", pressed(result(resultFailing())))}),
      Gtk::PACK_SHRINK);
  return scrolledPage("Receptionist result check", page);
}

// Presses every check marked so, then the billing checks the results brought.
void pressChecks(Stage& stage) {
  // The list is complete before the first press, so widgets that a press adds are not visited in
  // this round.
  for (Gtk::Widget* marked : allOf<Gtk::Widget>(stage.page())) {
    if (marked->get_name() != "press") continue;
    // The mark does not tell which kind of check it is on, so both types are tried; a marked
    // widget of another type is passed over.
    if (auto* check = dynamic_cast<receptionist::BillingReservationCheck*>(marked))
      check->checkButton().clicked();
    if (auto* check = dynamic_cast<receptionist::ReceptionistResultCheck*>(marked))
      check->checkButton().clicked();
  }
  // The condition never holds, so this runs the loop for the full 200 ms. The answers arrive in
  // that time, and only then can the results have billing checks to press.
  pumpUntil([] { return false; }, 200ms);
  for (auto* check : allOf<receptionist::ReceptionistResultCheck>(stage.page())) {
    // Null where a result check has no billing check to offer, such as one without a saved result.
    // These inner checks carry no mark and are found through their parent.
    if (check->billingCheck()) check->billingCheck()->checkButton().clicked();
  }
  // Gives the second round of presses time to show its answers before the caller goes on.
  pumpUntil([] { return false; }, 200ms);
}

// --- Integration hand-off
// --------------------------------------------------------------------------------------

IntegrationReturn& returns() {
  // One registry for both return dialog specimens, kept for the life of the process.
  static IntegrationReturn registry("app.example.com");
  return registry;
}

void openReturnDialog(Stage& stage, const std::string& typed) {
  auto pending = returns().begin(std::string(43, 'g'));
  engine::RootNavigator& navigator = stage.router().rootNavigator();
  widgets::AppDialogOptions options;
  options.accessibleTitle = texts()->mcpServerOAuthPendingTitle();
  // The task may go on after this function has returned, so the builder keeps its own copies of
  // `pending` and `typed`. The navigator is held by reference and belongs to the stage, which has
  // to outlive the dialog.
  engine::spawn(widgets::showAppDialog<std::string>(
                    stage.context(),
                    [pending, &navigator, typed](engine::DialogHandle handle) -> Gtk::Widget* {
                      auto* dialog = Gtk::make_managed<integrations::AuthorizationReturnDialog>(
                          texts(), pending, navigator, handle);
                      // Filled in before the dialog is handed over, so it opens with the code in
                      // place. An empty string leaves the field untouched.
                      if (!typed.empty()) dialog->codeField().entry()->set_text(typed);
                      return dialog;
                    },
                    std::move(options)),
                "gallery return dialog");
}

// --- Tool activities
// -------------------------------------------------------------------------------------------

TranscriptToolActivity activity(const char* object, bool finished = true) {
  // The result is dereferenced unchecked, so the object passed in must be one that fromJson
  // accepts. `finished` is false for an activity that is still running.
  return *TranscriptToolActivity::fromJson(parsed(object), finished);
}

Gtk::Widget* activityRow(const TranscriptToolActivity& value) {
  return Gtk::make_managed<widgets::TranscriptToolActivityRow>(ref(), texts(), samplesNavigation(), value);
}

Gtk::Widget* activityPage() {
  auto* rows = column(0);
  rows->set_size_request(500, -1);
  rows->pack_start(*activityRow(activity(R"({"id":"1","kind":"event_search","entity":"event","opens":"found",
          "found_ids":["e1","e2"],"count":2})")),
                   Gtk::PACK_SHRINK);
  // The second source has an empty title and no date, so one row shows a full source beside a bare
  // one.
  rows->pack_start(*activityRow(activity(R"({"id":"2","kind":"web_search","opens":"links","sources":[
          {"title":"Opening hours and holidays","url":"https://www.northwind-dental.example/hours","date":"2025-03-04"},
          {"title":"","url":"https://maps.example.org/place/northwind"}]})")),
                   Gtk::PACK_SHRINK);
  rows->pack_start(*activityRow(activity(R"({"id":"3","kind":"contact_search","outcome":"empty"})")),
                   Gtk::PACK_SHRINK);
  rows->pack_start(*activityRow(activity(R"({"id":"4","kind":"email_sent","outcome":"failed"})")),
                   Gtk::PACK_SHRINK);
  rows->pack_start(*activityRow(activity(R"({"id":"5","kind":"job_lookup"})", false)), Gtk::PACK_SHRINK);
  // The account name holds characters that change the text direction and angle-bracket markup, so
  // the sample shows how the row treats both.
  rows->pack_start(
      *activityRow(activity(R"({"id":"6","kind":"connected_tool","account":"‮Linear‬ <b>CRM</b>"})")),
      Gtk::PACK_SHRINK);
  rows->pack_start(*activityRow(activity(R"({"id":"7","kind":"time_check","visibility":"system"})")),
                   Gtk::PACK_SHRINK);
  rows->pack_start(*activityRow(activity(R"({"id":"8","kind":"connected_tool","account":"مدير التقويم"})")),
                   Gtk::PACK_SHRINK);

  auto* lines = column(10);
  // Wider than the 360 its sample asks for, and the larger minimum wins. The page therefore needs
  // 500 + 48 + 420 + 64 for the margins = 1032, the width given to its specimen; change these
  // numbers together.
  lines->set_size_request(420, -1);
  for (const char* object :
       {R"({"id":"l1","kind":"contact_search","count":1})",
        R"({"id":"l2","kind":"web_search","sources":[{"url":"https://www.example.com/a"},
                                {"url":"https://news.example.org/b"}]})",
        R"({"id":"l3","kind":"call_ended"})", R"({"id":"l4","kind":"note_search","outcome":"failed"})"}) {
    lines->pack_start(*Gtk::make_managed<widgets::TranscriptToolActivityLine>(*texts(), activity(object)),
                      Gtk::PACK_SHRINK);
  }
  // Added outside the loop because the loop's activities are all finished, while this one is still
  // running.
  lines->pack_start(*Gtk::make_managed<widgets::TranscriptToolActivityLine>(
                        *texts(), activity(R"({"id":"l5","kind":"web_search"})", false)),
                    Gtk::PACK_SHRINK);

  auto* page = column();
  auto* both = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 48);
  both->pack_start(*sample("TRANSCRIPT ROWS", rows, 500), Gtk::PACK_SHRINK);
  both->pack_start(*sample("LIVE TRANSCRIPT LINES", lines, 360), Gtk::PACK_SHRINK);
  page->pack_start(*both, Gtk::PACK_SHRINK);
  return scrolledPage("Transcript tool activity", page);
}

ToolItem item(const char* entity, const char* id, const char* title, std::optional<std::int64_t> seconds,
              bool allDay, std::optional<std::string> subtitle) {
  ToolItem out;
  out.entity = entity;
  out.id = id;
  out.title = title;
  // Seconds since the Unix epoch; without a value the item keeps no date. 1767268800 is noon UTC,
  // which falls on the same calendar day in zones from UTC-12 to UTC+11 and so suits the all-day
  // item.
  if (seconds) out.date = std::chrono::system_clock::time_point(std::chrono::seconds(*seconds));
  out.allDay = allDay;
  out.subtitle = std::move(subtitle);
  return out;
}

void openFoundItems(Stage& stage, std::function<engine::Task<std::vector<std::optional<ToolItem>>>()> loader,
                    const std::string& title) {
  widgets::BottomSheetOptions options;
  options.title = title;
  // The list of ids is empty because the loader passed in takes no arguments and decides alone
  // what the sheet shows. The builder keeps a copy of it, since the task may outlast this call.
  engine::spawn(widgets::showAppBottomSheet<bool>(
                    stage.context(),
                    [loader](engine::DialogHandle) -> Gtk::Widget* {
                      return Gtk::make_managed<widgets::ToolFoundItems>(
                          ref(), texts(), samplesNavigation(), "event", std::vector<std::string>{}, loader);
                    },
                    std::move(options)),
                "gallery found items");
}

std::function<engine::Task<std::vector<std::optional<ToolItem>>>()> foundItems() {
  return []() -> engine::Task<std::vector<std::optional<ToolItem>>> {
    // The entries differ on purpose: an all-day item, one with a time, a missing one given as
    // nullopt, and a contact with an empty title that has only its subtitle to show.
    co_return std::vector<std::optional<ToolItem>>{
        item("event", "e1", "Dentist appointment", 1767268800, true, std::nullopt),
        item("event", "e2", "Call back the landlord about the heating", 1767357000, false, std::nullopt),
        std::nullopt, item("contact", "c1", "", std::nullopt, false, std::string("sam@example.com"))};
  };
}

}  // namespace

// Each entry gives name, title, width, height, the page builder and the step run once the page is
// shown. The name becomes part of the screenshot's file name, so two entries with one name would
// overwrite each other's pictures. The builders run again for each palette and must return a new
// widget each time.
void addDomainSpecimens(std::vector<Specimen>& out) {
  out.push_back({"call-quote-preview-compact", "Call quote preview (one line)", 1024, 720,
                 [] { return quotePage(true); }, settleQuotes});
  out.push_back(
      {"call-quote-preview", "Call quote preview", 1024, 820, [] { return quotePage(false); }, settleQuotes});
  // `free` is captured by value because the step runs long after the loop has ended. The paid
  // sheet uses unrecordedQuote, so it shows the paid price together with the missing recording.
  for (bool free : {false, true}) {
    out.push_back({free ? "call-quote-details-free" : "call-quote-details",
                   free ? "Call quote details (free call)" : "Call quote details", 420, 720,
                   [] { return scrolledPage("Keypad", column()); },
                   [free](Stage& stage) {
                     engine::spawn(widgets::showCallQuoteDetails(stage.context(),
                                                                 free ? freeQuote() : unrecordedQuote()),
                                   "gallery quote details");
                   }});
  }
  out.push_back(
      {"billing-reservation-check", "Billing reservation check", 1024, 620, billingPage, pressChecks});
  out.push_back(
      {"receptionist-result-check", "Receptionist result check", 1024, 900, resultPage, pressChecks});
  out.push_back({"integration-return-dialog", "Integration hand-off dialog", 1024, 720,
                 [] { return scrolledPage("Integrations", column()); },
                 [](Stage& stage) { openReturnDialog(stage, ""); }});
  // The typed code has a space at each end, as a pasted one may have.
  out.push_back({"integration-return-dialog-code", "Integration hand-off dialog (code typed)", 420, 720,
                 [] { return scrolledPage("Integrations", column()); },
                 [](Stage& stage) { openReturnDialog(stage, " abcdefghijklmn23 "); }});
  // As wide as the page's two columns of fixed width with their margins: a narrower frame is never reached.
  out.push_back({"transcript-tool-activity", "Transcript tool activity", 1032, 820, activityPage, nullptr});
  out.push_back(
      {"tool-found-items", "Tool items (list sheet)", 420, 720,
       [] { return scrolledPage("Conversation", column()); },
       [](Stage& stage) { openFoundItems(stage, foundItems(), texts()->transcriptToolEventSearch()); }});
  // The loader throws as soon as its task runs, so the sheet opens and then shows its failure.
  out.push_back({"tool-found-items-failed", "Tool items (could not load)", 1024, 720,
                 [] { return scrolledPage("Conversation", column()); },
                 [](Stage& stage) {
                   openFoundItems(
                       stage,
                       []() -> engine::Task<std::vector<std::optional<ToolItem>>> {
                         throw std::runtime_error("down");
                         co_return std::vector<std::optional<ToolItem>>{};
                       },
                       texts()->transcriptToolContactSearch());
                 }});
}

}  // namespace velmora::gallery
