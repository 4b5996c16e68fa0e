#pragma once

// What the caller-id block of the create-job wizard shows for the registered numbers as they stand: a
// field that waits while they load, one that offers a retry when they failed, the choice among the numbers
// that may be shown, or the reason none may. A choice that is no longer selectable (released, no longer
// verified, refused for prepaid calls) goes back to automatic. Plain values, no toolkit type.
//
//   const CallerIdBlock block = callerIdBlock(ref.read(registeredNumbersProvider), draft.callerId);
//   if (block.resetChoice) draft.callerId.reset();   // after the frame that showed it

#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/numbers/registered_numbers.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/state/async_value.h"

namespace velmora::jobs {

enum class CallerIdBlockKind {
  loading,  // "Auto (recommended)" with a progress ring, not tappable
  failed,   // "Auto (recommended)", not tappable, and a retry
  choose,   // a field that opens the choice of selectable numbers
  none,     // no selectable number: why, and the way to the profile's numbers
};

struct CallerIdBlock {
  CallerIdBlockKind kind = CallerIdBlockKind::loading;
  std::vector<ProfileRegisteredNumber> selectable;
  std::vector<ProfileRegisteredNumber> blocked;
  // The chosen number's row, or the first selectable one while a stale choice waits for its reset.
  std::optional<ProfileRegisteredNumber> shown;
  // The choice names no selectable number (only when the numbers are known).
  bool resetChoice = false;
};

CallerIdBlock callerIdBlock(const engine::AsyncValue<RegisteredNumbersData>& numbers,
                            const std::optional<std::string>& callerId);

// The field's text: "Auto (recommended)" without a choice, else "From {label} · {number}".
std::string callerIdFieldText(const AppLocalizations& texts, const CallerIdBlock& block,
                              const std::optional<std::string>& callerId);

// The card of `none`: its title and its hint.
std::string noCallerIdTitle(const AppLocalizations& texts, const CallerIdBlock& block);
std::string noCallerIdHint(const AppLocalizations& texts, const CallerIdBlock& block);

}  // namespace velmora::jobs
