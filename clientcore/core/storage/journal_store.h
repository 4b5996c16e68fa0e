#pragma once

// JournalStore: the one mechanism under every pending-operation journal (number orders, regulatory
// submissions, greeting requests, credit-pack checkouts). A journal keeps one record per key in a record
// store (TransactionalRecordStorage) and every operation on it is one transaction on that key: the stored
// text is read back as a record, the journal's step decides, and what it writes is encoded in the same
// transaction. What a record means, its key and its store file stay with each journal; this class owns what
// every journal does the same way:
//
//   JournalStore<NumberOrderRequest, UnreadableNumberOrderRecord> journal(storage, kNumberOrderStoreName,
//                                                                         shape, NumberOrderStore::encode);
//   engine::Task<NumberOrderRequest> started = journal.update(
//       key, decodeFor(user), [](const std::optional<NumberOrderRequest>& stored, auto& write) {
//         NumberOrderRequest next = stored->starting();
//         write(next);
//         return next;
//       });
//
// The recovery rule, for every journal alike. A record may stand for an operation the service has accepted,
// so none is ever dropped on its own:
// - A stored text that is not a record of this journal and key (cut short, not JSON, of the wrong types, an
//   older or newer version, too long, of another account) ends the transaction unchanged: the step never
//   runs, a warning names the journal (never the record's text), and the caller receives the journal's own
//   `Unreadable` failure (a RecordStorageException of kind corrupt), from every operation but discard().
// - discard() removes whatever is stored under the key, readable or not. It is for the user's explicit choice
//   after being told what is unknown (the recovery panel), so an unreadable record never locks anyone out.
// - A store file that is damaged as a whole is set aside under a name of its own and reported as corrupt by
//   the record store itself (record_connection.h); a crash mid-write leaves the last committed record.
//
// Like the transaction bodies of the record store, `Decode` and the steps run on the store's worker thread:
// they hold what they need by value and touch no main-loop state.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "clientcore/core/storage/record_storage_exception.h"
#include "clientcore/core/storage/record_transaction_abort.h"
#include "clientcore/core/storage/record_write.h"
#include "clientcore/core/storage/transactional_record_storage.h"
#include "engine/async/task.h"

namespace velmora {

// The version every journal writes as its record's "version" and the only one it reads back.
inline constexpr std::int64_t kJournalRecordVersion = 1;

// What a journal's stored text is before its record's own rules read it.
struct JournalRecordShape {
  // The longest stored text, counted in `length`.
  std::size_t maxLength = 2048;
  enum class Length { bytes, characters };
  Length length = Length::bytes;
  // How many members the record's object has, "version" included.
  std::size_t members = 0;
};

// The stored text as a record's object: at most `maxLength` (characters of valid UTF-8 when counted so), JSON
// nested at most 4 levels, an object of exactly `members` members whose "version" is the integer
// kJournalRecordVersion. Nothing for anything else.
std::optional<nlohmann::json> readJournalObject(std::string_view text, const JournalRecordShape& shape);

namespace journal_detail {

// An unreadable record met inside a transaction: it ends the transaction unchanged, and the caller turns it
// into the journal's own failure (a plain exception would reach the caller as a bare storage failure).
class UnreadableRecord : public RecordTransactionAbort {};

// The warning that goes with an unreadable record of the journal `journal`.
void warnUnreadable(std::string_view journal);

}  // namespace journal_detail

// The write function handed to a journal step: a record replaces the stored one, erase() deletes it; the last
// call wins, and nothing reaches the file before the step has returned.
template <typename Record>
class JournalWrite {
 public:
  JournalWrite(RecordWrite& raw, const std::function<std::string(const Record&)>& encode)
      : raw_(raw), encode_(encode) {}
  void operator()(const Record& record) { raw_(encode_(record)); }
  void erase() { raw_(std::nullopt); }

 private:
  RecordWrite& raw_;
  const std::function<std::string(const Record&)>& encode_;
};

template <typename Record, typename Unreadable>
class JournalStore {
 public:
  static_assert(std::is_base_of_v<RecordStorageException, Unreadable>,
                "a journal's unreadable failure is a record store failure");

  // Reads an object that readJournalObject accepted as the record of one key: the record's own rules, and
  // that it belongs to the key's account, service and scope. Nothing when it is not that record.
  using Decode = std::function<std::optional<Record>(const nlohmann::json& object)>;
  // The record's stored text.
  using Encode = std::function<std::string(const Record&)>;
  using Write = JournalWrite<Record>;

  // `name` is the journal's store name, for its log lines.
  JournalStore(std::shared_ptr<TransactionalRecordStorage> storage, std::string name,
               JournalRecordShape shape, Encode encode)
      : storage_(std::move(storage)), name_(std::move(name)), shape_(shape), encode_(std::move(encode)) {}

  const std::string& name() const { return name_; }
  const JournalRecordShape& shape() const { return shape_; }

  // A stored text of this shape read back as the record that `decode` accepts; Unreadable for anything else.
  static Record decodeText(std::string_view text, const JournalRecordShape& shape, const Decode& decode) {
    std::optional<Record> record = decodeStored(text, shape, decode);
    if (!record) throw Unreadable();
    return std::move(*record);
  }

  // The record stored under `key`, or nothing.
  engine::Task<std::optional<Record>> read(std::string key, Decode decode) {
    return update(std::move(key), std::move(decode),
                  [](const std::optional<Record>& stored, Write&) { return stored; });
  }

  // One transaction on `key`: `step(stored, write)` is given the stored record (nothing when none is stored)
  // and decides; what it returns is the result. Unreadable when a stored text does not read back (the step
  // never runs); the step's RecordTransactionAbort reaches the caller unchanged, any other failure of it as a
  // RecordStorageException; either way nothing changed.
  template <typename Step>
  auto update(std::string key, Decode decode, Step step)
      -> engine::Task<std::invoke_result_t<Step&, const std::optional<Record>&, Write&>> {
    using Result = std::invoke_result_t<Step&, const std::optional<Record>&, Write&>;
    engine::Task<Result> transaction = storage_->transaction(
        std::move(key),
        [shape = shape_, encode = encode_, decode = std::move(decode), step = std::move(step)](
            const std::optional<std::string>& current, RecordWrite& raw) mutable {
          std::optional<Record> stored;
          if (current) {
            stored = decodeStored(*current, shape, decode);
            if (!stored) throw journal_detail::UnreadableRecord();
          }
          Write write(raw, encode);
          return step(std::as_const(stored), write);
        });
    return unreadableAsFailure(std::move(transaction), name_);
  }

  // Removes whatever is stored under `key`, readable or not. Only for the user's explicit choice after being
  // told what is unknown.
  engine::Task<void> discard(std::string key) {
    return storage_->transaction(std::move(key),
                                 [](const std::optional<std::string>& current, RecordWrite& write) {
                                   if (current) write(std::nullopt);
                                 });
  }

 private:
  static std::optional<Record> decodeStored(std::string_view text, const JournalRecordShape& shape,
                                            const Decode& decode) {
    std::optional<nlohmann::json> object = readJournalObject(text, shape);
    if (!object) return std::nullopt;
    return decode(*object);
  }

  // The transaction, with an unreadable record turned into the journal's own failure and its warning.
  template <typename T>
  static engine::Task<T> unreadableAsFailure(engine::Task<T> transaction, std::string journal) {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await std::move(transaction);
        co_return;
      } else {
        co_return co_await std::move(transaction);
      }
    } catch (const journal_detail::UnreadableRecord&) {
    }
    journal_detail::warnUnreadable(journal);
    throw Unreadable();
  }

  std::shared_ptr<TransactionalRecordStorage> storage_;
  std::string name_;
  JournalRecordShape shape_;
  Encode encode_;
};

}  // namespace velmora
