#pragma once

// BulkNumbersPreview: what the recipients page makes of the pasted numbers before adding them. The paste is
// split at line breaks, commas and semicolons; each entry is read as a number of `region` and is accepted,
// skipped as a duplicate of a recipient (or of an entry before it), or skipped with the reason shown (not a
// number, the recipient limit reached). Plain values, no toolkit type.
//
//   BulkNumbersPreview preview = previewBulkNumbers(texts, draft, "US");
//   addTargets(draft, preview.targets());
//   draft.bulkNumbers = preview.remainingInput();                     // the skipped entries, less duplicates

#include <cstdint>
#include <string>
#include <vector>

#include "clientcore/features/jobs/state/create_job_draft.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::jobs {

struct BulkNumbersPreview {
  struct Skipped {
    std::string input;
    std::string reason;
    bool duplicate = false;
    bool operator==(const Skipped&) const = default;
  };
  // E.164 numbers, in the order pasted.
  std::vector<std::string> accepted;
  std::vector<Skipped> skipped;

  // Adding does something: a number is accepted, or a duplicate is there to drop from the paste.
  bool addable() const;
  std::int64_t duplicateCount() const;
  // The accepted numbers as recipients.
  std::vector<CreateJobTarget> targets() const;
  // The skipped entries that are no duplicates, one per line: what stays in the paste field.
  std::string remainingInput() const;

  bool operator==(const BulkNumbersPreview&) const = default;
};

BulkNumbersPreview previewBulkNumbers(const AppLocalizations& texts, const CreateJobDraft& draft,
                                      const std::string& region);

}  // namespace velmora::jobs
