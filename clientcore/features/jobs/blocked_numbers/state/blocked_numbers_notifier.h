#pragma once

// BlockedNumbersNotifier (blockedNumbersProvider): the blocked numbers page's changes: blocking a number
// with its note and unblocking one. Each runs as this notifier's own work, so that a change the page asked
// for still reloads the list (dncListProvider) after the page went; while one runs the state says so, and
// the page disables every button that sends.
//
//   co_await ref.read(blockedNumbersProvider.notifier()).block("+14155550100", "asked twice");

#include <string>

#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora::jobs {

struct BlockedNumbersState {
  // A block or an unblock is on its way.
  bool busy = false;
  bool operator==(const BlockedNumbersState&) const = default;
};

class BlockedNumbersNotifier : public engine::Notifier<BlockedNumbersState> {
 public:
  static constexpr std::string_view kLogName = "BlockedNumbers";

  explicit BlockedNumbersNotifier(engine::Ref ref);

  // Blocks the E.164 number with the note ("" for none), then reloads the list. A failure is thrown and
  // leaves the list as it was.
  engine::Task<void> block(std::string phone, std::string note);
  // Unblocks the number, then reloads the list. A failure is thrown and leaves the list as it was.
  engine::Task<void> unblock(std::string phone);

 private:
  engine::Task<void> change(engine::Task<void> sending);
};

inline const engine::NotifierProvider<BlockedNumbersNotifier> blockedNumbersProvider{"blockedNumbersProvider",
                                                                                     engine::autoDispose};

}  // namespace velmora::jobs
