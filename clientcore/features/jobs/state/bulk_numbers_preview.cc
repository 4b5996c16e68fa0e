/*
 * Splits the draft's pasted text into entries and sorts each into an accepted or a skipped list;
 * the other methods derive what the page needs from those two lists. One set of numbers, seeded
 * from the draft's recipients and grown by each acceptance, serves both the duplicate test and the
 * limit. The draft is only read here, so the caller applies the result.
 */
#include "clientcore/features/jobs/state/bulk_numbers_preview.h"

#include <algorithm>
#include <set>

#include "clientcore/core/utils/text_trim.h"

namespace velmora::jobs {

bool BulkNumbersPreview::addable() const {
  return !accepted.empty() ||
         std::any_of(skipped.begin(), skipped.end(), [](const Skipped& one) { return one.duplicate; });
}

std::int64_t BulkNumbersPreview::duplicateCount() const {
  return std::count_if(skipped.begin(), skipped.end(), [](const Skipped& one) { return one.duplicate; });
}

std::vector<CreateJobTarget> BulkNumbersPreview::targets() const {
  std::vector<CreateJobTarget> added;
  for (const std::string& phone : accepted) added.push_back(CreateJobTarget{.phone = phone});
  return added;
}

std::string BulkNumbersPreview::remainingInput() const {
  std::string remaining;
  for (const Skipped& one : skipped) {
    if (one.duplicate) continue;
    // A line break is one of the separators previewBulkNumbers splits at, so the kept entries come
    // apart again on the next preview.
    if (!remaining.empty()) remaining += "\n";
    remaining += one.input;
  }
  return remaining;
}

BulkNumbersPreview previewBulkNumbers(const AppLocalizations& texts, const CreateJobDraft& draft,
                                      const std::string& region) {
  BulkNumbersPreview made;
  std::set<std::string> present;
  for (const CreateJobTarget& one : draft.targets) present.insert(one.phone);
  const int limit = targetLimit(draft);
  std::string entry;
  const auto take = [&] {
    const std::string input = utils::trimmedCopy(entry);
    entry.clear();
    if (input.empty()) return;
    const std::optional<std::string> e164 = recipientE164(input, region);
    if (!e164) {
      made.skipped.push_back({input, texts.jobsCreateJobInvalidPhone(), false});
    } else if (present.count(*e164)) {
      // Tested before the limit, so a repeat is still a duplicate when the list is full. With a
      // limit of 3 and two other recipients, pasting A, A, B accepts A, marks the second A a
      // duplicate and refuses B.
      made.skipped.push_back({input, {}, true});
    } else if (static_cast<int>(present.size()) < limit) {
      present.insert(*e164);
      made.accepted.push_back(*e164);
    } else {
      made.skipped.push_back({input, texts.jobsTargetCapReached(limit), false});
    }
  };
  for (const char c : draft.bulkNumbers) {
    if (c == '\n' || c == ',' || c == ';') {
      take();
    } else {
      entry.push_back(c);
    }
  }
  // The last entry has no separator after it.
  take();
  return made;
}

}  // namespace velmora::jobs
