#pragma once

// StripeCreditPackCheckoutStore: the journal of started Stripe credit-pack checkouts, so that a purchase the
// app was stopped in, or that the user starts again, reaches the service as the same request and never
// creates a second checkout. One record per (API base URL, user, pack) in the record store
// "velmora_stripe_pack_checkout_v1"; the record's request id (a version-7 UUID) goes to the service as the
// purchase's idempotency key.
//
//   StripeCreditPackCheckoutStore journal(storage, api.baseUrl());
//   PendingStripeCreditPackCheckout checkout = co_await journal.prepare(user, pack, back, back);
//   std::string page = co_await api.purchaseStripeCreditPack(pack, back, back, checkout.requestId);
//   if (co_await journal.openCheckout(checkout, [&] { return launchHostedBillingLink(launcher, page); }))
//     co_await journal.finish(checkout);
//
// A repeated purchase of the same pack with the same return addresses reuses the journaled request (its id
// and time); with other addresses it is refused with PendingStripeCreditPackCheckoutExists until the first
// one is finished. A record is removed only by finish() (the page was opened, or the service said the
// journaled checkout expired unpaid) or by discard(), which the user asks for: a record that cannot be read
// may stand for a checkout the service accepted, so it is never dropped on its own. It stays listed by
// entries() as unreadable, and prepare(), read() and finish() for its pack fail with
// UnreadablePackCheckoutRecord until the user discards it.
//
// Every operation is one transaction of the journal (JournalStore) on the record's key, so the read and the
// write of prepare() and finish() cannot interleave with another operation on the same pack.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/api/stripe_checkout.h"
#include "clientcore/core/storage/journal_store.h"
#include "clientcore/core/storage/record_storage_exception.h"
#include "clientcore/core/storage/record_transaction_abort.h"
#include "clientcore/core/storage/transactional_record_storage.h"
#include "engine/async/task.h"

namespace velmora::billing {

// The record store's name (the SQLite file is this name with ".db").
inline constexpr std::string_view kPackCheckoutStoreName = "velmora_stripe_pack_checkout_v1";
// The largest stored text a record may have, in UTF-8 bytes.
inline constexpr std::size_t kMaxPackCheckoutRecordBytes = 4608;

struct PendingStripeCreditPackCheckout {
  std::string apiBaseUrl;
  // 1 to 256 characters, none of them a control character, blank, DEL or comma.
  std::string userId;
  // The same rule, 1 to 128 characters.
  std::string packId;
  // A lower-case version-7 UUID: the purchase's idempotency key.
  std::string requestId;
  // 1 to 2048 characters each.
  std::string successUrl;
  std::string cancelUrl;
  // Milliseconds since the Unix epoch, above 0.
  std::int64_t createdAtMs = 0;

  // All seven members equal.
  bool same(const PendingStripeCreditPackCheckout& other) const;
  // The stored form: {"version":1,"api_base_url",...,"created_at_ms"} in this order, compact.
  std::string storedText() const;

  bool operator==(const PendingStripeCreditPackCheckout&) const = default;
};

// A different checkout of the same user and pack is journaled; nothing was written.
class PendingStripeCreditPackCheckoutExists : public RecordTransactionAbort {
 public:
  explicit PendingStripeCreditPackCheckoutExists(PendingStripeCreditPackCheckout journaled)
      : journaled_(std::move(journaled)) {}
  const char* what() const noexcept override { return "A Stripe credit pack checkout is already pending"; }
  const PendingStripeCreditPackCheckout& journaled() const { return journaled_; }

 private:
  PendingStripeCreditPackCheckout journaled_;
};

// The record of a user and pack cannot be read (malformed, oversized, of another version, of another
// account or service); it stays until the user discards it.
class UnreadablePackCheckoutRecord : public RecordStorageException {
 public:
  UnreadablePackCheckoutRecord()
      : RecordStorageException(Kind::corrupt, "A journaled Stripe credit pack checkout cannot be read") {}
};

// What the journal holds for one pack: a checkout, or a record that cannot be read.
struct PackCheckoutJournalEntry {
  std::string packId;
  std::optional<PendingStripeCreditPackCheckout> checkout;
  bool unreadable() const { return !checkout; }
};

class StripeCreditPackCheckoutStore {
 public:
  // Throws RecordStorageException unless the API base URL is at most 512 characters, http or https, with a
  // host and without user information, query or fragment.
  StripeCreditPackCheckoutStore(std::shared_ptr<TransactionalRecordStorage> storage, std::string apiBaseUrl);

  const std::string& apiBaseUrl() const { return apiBaseUrl_; }

  // The journaled checkout when its return addresses are these, else a new one written first.
  // RecordStorageException for invalid names or addresses (before anything is read), an unusable store or
  // an unreadable record; PendingStripeCreditPackCheckoutExists when the journaled one has other addresses.
  engine::Task<PendingStripeCreditPackCheckout> prepare(std::string userId, std::string packId,
                                                        std::string successUrl, std::string cancelUrl);
  // Checks the checkout, then runs `launch` and gives its answer (true: the page opened).
  engine::Task<bool> openCheckout(PendingStripeCreditPackCheckout checkout,
                                  std::function<engine::Task<bool>()> launch);
  // Removes the journaled record when it is exactly this checkout; nothing stored is done.
  // PendingStripeCreditPackCheckoutExists when another checkout is journaled.
  engine::Task<void> finish(PendingStripeCreditPackCheckout checkout);
  // The journaled checkout, or nothing.
  engine::Task<std::optional<PendingStripeCreditPackCheckout>> read(std::string userId, std::string packId);

  // What is journaled for the user's packs among `packIds`, in their order; packs without a record are left
  // out, unreadable records are listed.
  engine::Task<std::vector<PackCheckoutJournalEntry>> entries(std::string userId,
                                                              std::vector<std::string> packIds);
  // Removes whatever is stored for the user and pack, readable or not; the user asked for it.
  engine::Task<void> discard(std::string userId, std::string packId);

  // The record's key: the SHA-256 of ["<api base url>","<user>","<pack>"] in lower-case hex.
  // RecordStorageException for invalid names.
  std::string key(std::string_view userId, std::string_view packId) const;
  // The stored text read back for this user and pack; UnreadablePackCheckoutRecord for anything else.
  PendingStripeCreditPackCheckout decode(std::string_view text, std::string_view userId,
                                         std::string_view packId) const;
  // RecordStorageException unless every member keeps its rule and the URL is this store's.
  void validate(const PendingStripeCreditPackCheckout& checkout) const;

 private:
  JournalStore<PendingStripeCreditPackCheckout, UnreadablePackCheckoutRecord> journal_;
  std::string apiBaseUrl_;
};

// The two outside steps of a credit-pack checkout: the service's purchase request (the pack, both return
// addresses and the idempotency key; it answers the checkout page's address) and opening that page.
struct PackCheckoutSteps {
  std::function<engine::Task<std::string>(std::string packId, std::string successUrl, std::string cancelUrl,
                                          std::string idempotencyKey)>
      purchase;
  std::function<engine::Task<bool>(std::string checkoutUrl)> open;
  // Which pages count as Stripe's.
  StripeLinkSettings links = stripeLinkSettings();
};

// One credit-pack checkout through the journal, in this order: prepare with `returnUrl` as success and
// cancel address, the purchase request under the journaled request id, the page's address checked
// (stripeUrlFor; FormatError "Invalid Stripe Checkout URL" otherwise, the journal kept), the page opened, and
// once it opened, finish. Gives whether the page opened. A refusal with status 409, code
// "checkout_expired_unpaid" and the journaled "request_id" finishes the record before it reaches the caller,
// so that the next attempt starts a new request. A failing finish is logged and does not undo the purchase.
engine::Task<bool> runPackCheckout(StripeCreditPackCheckoutStore& store, std::string userId,
                                   std::string packId, std::string returnUrl, PackCheckoutSteps steps);

// The shared form of the user-id and pack-id rule: 1 to `maxLength` characters of valid UTF-8, none of
// U+0000 to U+0020, U+007F or ",".
bool isPackCheckoutName(std::string_view text, std::size_t maxLength);

}  // namespace velmora::billing
