/*
 * Journals a credit pack checkout before its purchase request is sent, so that a repeated attempt
 * sends the same request id again. runPackCheckout sets the order: prepare finds or stores the
 * record, the purchase step yields the page, openCheckout launches it, and finish erases the
 * record once the page has opened or the service has reported the checkout expired unpaid. Other
 * failures leave the record for the next attempt. Records are keyed by API base URL, user and
 * pack, and the same rules check them when written and when read back.
 */
#include "clientcore/features/billing/state/pack_checkout_journal.h"

#include <glib.h>

#include <chrono>
#include <exception>
#include <nlohmann/json.hpp>
#include <utility>

#include "clientcore/core/api/stripe_checkout.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/models/billing/plan_change_platform.h"
#include "clientcore/core/models/numbers/journaled_request_fields.h"
#include "clientcore/core/utils/uuid.h"
#include "clientcore/core/utils/wall_clock.h"
#include "engine/http/http_error.h"
#include "engine/json/json_number.h"

namespace velmora::billing {
namespace {

// These limits count code points, not bytes: 256 two-byte letters take 512 bytes and still fit.
constexpr std::size_t kMaxUserIdLength = 256;
constexpr std::size_t kMaxPackIdLength = 128;
constexpr std::size_t kMaxReturnUrlLength = 2048;

using Journal = JournalStore<PendingStripeCreditPackCheckout, UnreadablePackCheckoutRecord>;

// The 8 members are the fields storedText writes, version included, so the two change together.
constexpr JournalRecordShape kShape{.maxLength = kMaxPackCheckoutRecordBytes, .members = 8};

// Bad arguments and bad records raise the same exception type, which checkoutOf catches to turn a
// bad record into no value.
[[noreturn]] void invalid(const char* what) {
  throw RecordStorageException(RecordStorageException::Kind::bodyFailed, what);
}

// Length in characters (code points) of valid UTF-8; nothing for invalid UTF-8.
std::optional<std::size_t> characters(std::string_view text) {
  // g_utf8_strlen expects valid UTF-8, so validation comes first. With an explicit length it also
  // refuses an embedded NUL byte.
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::nullopt;
  return static_cast<std::size_t>(g_utf8_strlen(text.data(), static_cast<gssize>(text.size())));
}

bool isReturnUrl(std::string_view url) {
  const std::optional<std::size_t> length = characters(url);
  return length && *length >= 1 && *length <= kMaxReturnUrlLength;
}

void checkNames(std::string_view userId, std::string_view packId) {
  if (!isPackCheckoutName(userId, kMaxUserIdLength)) invalid("Invalid Stripe credit pack checkout user");
  if (!isPackCheckoutName(packId, kMaxPackIdLength)) invalid("Invalid Stripe credit pack checkout pack");
}

void validateRecord(const PendingStripeCreditPackCheckout& checkout, const std::string& apiBaseUrl) {
  if (checkout.apiBaseUrl != apiBaseUrl) invalid("Stripe credit pack checkout of another service");
  checkNames(checkout.userId, checkout.packId);
  if (!journal_fields::isRequestId(checkout.requestId))
    invalid("Invalid Stripe credit pack checkout request id");
  if (!isReturnUrl(checkout.successUrl) || !isReturnUrl(checkout.cancelUrl)) {
    invalid("Invalid Stripe credit pack checkout return address");
  }
  if (checkout.createdAtMs <= 0) invalid("Invalid Stripe credit pack checkout time");
}

// Reads a record's object back as a checkout of this service, user and pack.
Journal::Decode checkoutOf(std::string apiBaseUrl, std::string userId, std::string packId) {
  // The strings are captured by value because the returned function outlives this call's
  // parameters. A missing field, a wrong type or a broken rule gives nothing rather than an
  // exception.
  return [apiBaseUrl = std::move(apiBaseUrl), userId = std::move(userId), packId = std::move(packId)](
             const nlohmann::json& object) -> std::optional<PendingStripeCreditPackCheckout> {
    PendingStripeCreditPackCheckout checkout;
    const std::pair<const char*, std::string*> texts[] = {
        {"api_base_url", &checkout.apiBaseUrl}, {"user_id", &checkout.userId},
        {"pack_id", &checkout.packId},          {"request_id", &checkout.requestId},
        {"success_url", &checkout.successUrl},  {"cancel_url", &checkout.cancelUrl},
    };
    for (const auto& [key, field] : texts) {
      const auto found = object.find(key);
      if (found == object.end() || !found->is_string()) return std::nullopt;
      *field = found->get<std::string>();
    }
    const auto created = object.find("created_at_ms");
    // Accepts signed and unsigned JSON integers but no floating-point number, so 1.0 is refused;
    // the unchecked dereference below rests on this test.
    if (created == object.end() || !created->is_number_integer()) return std::nullopt;
    checkout.createdAtMs = *engine::saturatedInteger<std::int64_t>(*created);
    try {
      validateRecord(checkout, apiBaseUrl);
    } catch (const RecordStorageException&) {
      return std::nullopt;
    }
    // The key already names user and pack; comparing the contents too keeps a record stored under
    // a wrong key from passing as this checkout.
    if (checkout.userId != userId || checkout.packId != packId) return std::nullopt;
    return checkout;
  };
}

constexpr std::string_view kProfile = "Profile";

// The refusal says that the journaled checkout expired unpaid.
bool expiredUnpaid(const engine::http::HttpError& error, const std::string& requestId) {
  // Status, code and request id must all match, because a 409 about another request must not
  // retire this record.
  if (error.statusCode() != 409 || !error.response() || !error.response()->isJson()) return false;
  const nlohmann::json& body = error.response()->json();
  if (!body.is_object()) return false;
  const auto code = body.find("code");
  const auto request = body.find("request_id");
  // A JSON value of another type compares unequal to a string, so a numeric code or id is simply
  // no match.
  return code != body.end() && *code == "checkout_expired_unpaid" && request != body.end() &&
         *request == requestId;
}

// Erasing the record is clean-up whose failure must not hide the real outcome, an opened page or
// the expiry error, so it is logged and swallowed.
engine::Task<void> finishLogged(StripeCreditPackCheckoutStore& store,
                                PendingStripeCreditPackCheckout checkout, const char* failure) {
  try {
    engine::Task<void> finished = store.finish(std::move(checkout));
    co_await std::move(finished);
  } catch (const std::exception& error) {
    devWarn(std::string(failure) + ": " + error.what(), kProfile);
  }
}

}  // namespace

bool isPackCheckoutName(std::string_view text, std::size_t maxLength) {
  const std::optional<std::size_t> length = characters(text);
  if (!length || *length < 1 || *length > maxLength) return false;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Testing single bytes is enough: in UTF-8 the bytes of a multi-byte character are all 0x80 or
    // above, so none is mistaken for a space, a control character or a comma.
    if (byte <= 0x20 || byte == 0x7F || c == ',') return false;
  }
  return true;
}

bool PendingStripeCreditPackCheckout::same(const PendingStripeCreditPackCheckout& other) const {
  return *this == other;
}

std::string PendingStripeCreditPackCheckout::storedText() const {
  // ordered_json keeps the fields in the order written here, so equal checkouts give identical
  // text.
  nlohmann::ordered_json record{{"version", kJournalRecordVersion},
                                {"api_base_url", apiBaseUrl},
                                {"user_id", userId},
                                {"pack_id", packId},
                                {"request_id", requestId},
                                {"success_url", successUrl},
                                {"cancel_url", cancelUrl},
                                {"created_at_ms", createdAtMs}};
  return record.dump();
}

StripeCreditPackCheckoutStore::StripeCreditPackCheckoutStore(
    std::shared_ptr<TransactionalRecordStorage> storage, std::string apiBaseUrl)
    : journal_(std::move(storage), std::string(kPackCheckoutStoreName), kShape,
               [](const PendingStripeCreditPackCheckout& checkout) { return checkout.storedText(); }),
      apiBaseUrl_(std::move(apiBaseUrl)) {
  // Tests the member, as the parameter has been moved from. Keys built later rest on this check.
  if (!journal_fields::isApiBaseUrl(apiBaseUrl_))
    invalid("Invalid API base URL for the Stripe checkout journal");
}

std::string StripeCreditPackCheckoutStore::key(std::string_view userId, std::string_view packId) const {
  // Methods that build a key thereby refuse a bad user or pack before they reach the journal.
  checkNames(userId, packId);
  return journal_fields::journalKey(apiBaseUrl_, userId, packId);
}

PendingStripeCreditPackCheckout StripeCreditPackCheckoutStore::decode(std::string_view text,
                                                                      std::string_view userId,
                                                                      std::string_view packId) const {
  return Journal::decodeText(text, kShape, checkoutOf(apiBaseUrl_, std::string(userId), std::string(packId)));
}

void StripeCreditPackCheckoutStore::validate(const PendingStripeCreditPackCheckout& checkout) const {
  validateRecord(checkout, apiBaseUrl_);
}

engine::Task<PendingStripeCreditPackCheckout> StripeCreditPackCheckoutStore::prepare(std::string userId,
                                                                                     std::string packId,
                                                                                     std::string successUrl,
                                                                                     std::string cancelUrl) {
  const std::string recordKey = key(userId, packId);
  // Built before the lookup, so its fresh request id and time go unused when a stored record is
  // found.
  PendingStripeCreditPackCheckout candidate{.apiBaseUrl = apiBaseUrl_,
                                            .userId = userId,
                                            .packId = packId,
                                            .requestId = utils::uuidV7(),
                                            .successUrl = successUrl,
                                            .cancelUrl = cancelUrl,
                                            .createdAtMs = utils::wallClockMs()};
  validate(candidate);
  try {
    engine::Task<PendingStripeCreditPackCheckout> decided = journal_.update(
        recordKey, checkoutOf(apiBaseUrl_, userId, packId),
        [candidate](const std::optional<PendingStripeCreditPackCheckout>& stored, Journal::Write& write) {
          if (!stored) {
            write(candidate);
            return candidate;
          }
          // Only the return addresses are compared: the decoder has checked service, user and
          // pack, and request id and time differ between attempts by nature. A match returns the
          // stored record with its old request id; other addresses are a conflict.
          if (stored->successUrl == candidate.successUrl && stored->cancelUrl == candidate.cancelUrl)
            return *stored;
          throw PendingStripeCreditPackCheckoutExists(*stored);
        });
    co_return co_await std::move(decided);
  } catch (const UnreadablePackCheckoutRecord&) {
    // Rethrown ahead of the broader handler, so an unreadable record reaches the caller instead of
    // the second read below.
    throw;
  } catch (const RecordStorageException&) {
    // The write may have failed after another process journaled the same checkout: that one is as good.
  }
  // Reached only after a swallowed storage failure. The read stands outside the handler because
  // co_await is not allowed inside one.
  engine::Task<std::optional<PendingStripeCreditPackCheckout>> again = read(userId, packId);
  std::optional<PendingStripeCreditPackCheckout> stored = co_await std::move(again);
  if (stored && stored->successUrl == successUrl && stored->cancelUrl == cancelUrl)
    co_return std::move(*stored);
  throw RecordStorageException(RecordStorageException::Kind::statementFailed,
                               "Could not journal the Stripe credit pack checkout");
}

engine::Task<bool> StripeCreditPackCheckoutStore::openCheckout(PendingStripeCreditPackCheckout checkout,
                                                               std::function<engine::Task<bool>()> launch) {
  // The launch runs only for a valid checkout. The record is neither read nor erased here; that is
  // left to finish.
  validate(checkout);
  engine::Task<bool> opened = launch();
  co_return co_await std::move(opened);
}

engine::Task<void> StripeCreditPackCheckoutStore::finish(PendingStripeCreditPackCheckout checkout) {
  const std::string recordKey = key(checkout.userId, checkout.packId);
  validate(checkout);
  engine::Task<void> done = journal_.update(
      recordKey, checkoutOf(apiBaseUrl_, checkout.userId, checkout.packId),
      [checkout](const std::optional<PendingStripeCreditPackCheckout>& stored, Journal::Write& write) {
        // No record counts as done, so finishing twice succeeds. A record that differs, say by its
        // request id, belongs to another attempt and is kept.
        if (!stored) return;
        if (!stored->same(checkout)) throw PendingStripeCreditPackCheckoutExists(*stored);
        write.erase();
      });
  co_await std::move(done);
}

engine::Task<std::optional<PendingStripeCreditPackCheckout>> StripeCreditPackCheckoutStore::read(
    std::string userId, std::string packId) {
  const std::string recordKey = key(userId, packId);
  engine::Task<std::optional<PendingStripeCreditPackCheckout>> found =
      journal_.read(recordKey, checkoutOf(apiBaseUrl_, userId, packId));
  co_return co_await std::move(found);
}

engine::Task<std::vector<PackCheckoutJournalEntry>> StripeCreditPackCheckoutStore::entries(
    std::string userId, std::vector<std::string> packIds) {
  std::vector<PackCheckoutJournalEntry> listed;
  // Checked up front because read would catch a bad user only when the list holds a usable pack
  // id.
  if (!isPackCheckoutName(userId, kMaxUserIdLength)) invalid("Invalid Stripe credit pack checkout user");
  for (std::string& packId : packIds) {
    // A catalogue id that no record could be journaled under has nothing to list.
    if (!isPackCheckoutName(packId, kMaxPackIdLength)) continue;
    // The try sits inside the loop so that one unreadable record does not hide the rest; it is
    // listed without a checkout. Other storage errors end the listing. read gets a copy of packId,
    // which leaves it whole for either push_back to move.
    try {
      engine::Task<std::optional<PendingStripeCreditPackCheckout>> found = read(userId, packId);
      std::optional<PendingStripeCreditPackCheckout> checkout = co_await std::move(found);
      if (checkout) listed.push_back({.packId = std::move(packId), .checkout = std::move(checkout)});
    } catch (const UnreadablePackCheckoutRecord&) {
      listed.push_back({.packId = std::move(packId), .checkout = std::nullopt});
    }
  }
  co_return listed;
}

// Needs only the names, not a checkout to compare as finish does, so it can be asked for a record
// that entries lists without one.
engine::Task<void> StripeCreditPackCheckoutStore::discard(std::string userId, std::string packId) {
  const std::string recordKey = key(userId, packId);
  engine::Task<void> done = journal_.discard(recordKey);
  co_await std::move(done);
}

engine::Task<bool> runPackCheckout(StripeCreditPackCheckoutStore& store, std::string userId,
                                   std::string packId, std::string returnUrl, PackCheckoutSteps steps) {
  // One return address serves both success and cancel. A repeated call must pass the same one to
  // pick up its pending record; another address makes prepare throw.
  engine::Task<PendingStripeCreditPackCheckout> preparing =
      store.prepare(std::move(userId), std::move(packId), returnUrl, returnUrl);
  const PendingStripeCreditPackCheckout checkout = co_await std::move(preparing);
  std::string page;
  std::exception_ptr expired;
  try {
    // The arguments come from the journaled record: if a first attempt stored id A and then lost
    // its connection, the second sends A again, not a new id.
    engine::Task<std::string> purchasing =
        steps.purchase(checkout.packId, checkout.successUrl, checkout.cancelUrl, checkout.requestId);
    page = co_await std::move(purchasing);
  } catch (const engine::http::HttpError& error) {
    if (!expiredUnpaid(error, checkout.requestId)) throw;
    // Saved for after the handler, where the clean-up can be awaited.
    expired = std::current_exception();
  }
  if (expired) {
    engine::Task<void> retired =
        finishLogged(store, checkout, "Could not retire local expired Stripe checkout");
    co_await std::move(retired);
    // The caller still learns of the expiry. With the record erased, the next attempt starts under
    // a new request id.
    std::rethrow_exception(expired);
  }
  const std::optional<std::string> link = stripeUrlFor(page, kDesktopPlanChangePlatform, steps.links);
  // A refused address opens nothing and leaves the record in place.
  if (!link) throw FormatError("Invalid Stripe Checkout URL");
  engine::Task<bool> opening =
      store.openCheckout(checkout, [open = steps.open, link = *link] { return open(link); });
  const bool opened = co_await std::move(opening);
  // A page that did not open keeps its record, so trying again resumes this checkout.
  if (opened) {
    engine::Task<void> finished =
        finishLogged(store, checkout, "Could not finish local Stripe purchase attempt");
    co_await std::move(finished);
  }
  co_return opened;
}

}  // namespace velmora::billing
