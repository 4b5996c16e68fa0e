/*
 * Turns ids into localised words: each public function holds a table of ids and AppLocalizations
 * getters, and labelOf searches it and calls the getter on the texts it was given. The tables hold
 * getters rather than words, so one constant table serves whichever language is passed in.
 */
#include "clientcore/features/jobs/templates/state/job_template_labels.h"

#include <utility>

namespace velmora::jobs {
namespace {

using Label = const std::string& (AppLocalizations::*)() const;
using LabelRow = std::pair<std::string_view, Label>;

// N is deduced from the table, so a new row needs no count to be changed. The rows are tried in
// order and the first equal id wins.
template <std::size_t N>
std::string labelOf(const AppLocalizations& texts, std::string_view id, const LabelRow (&rows)[N]) {
  for (const auto& [known, label] : rows) {
    if (known == id) return (texts.*label)();
  }
  return std::string(id);
}

}  // namespace

// "hr" stops at the third row and calls its getter; "legal" matches none and comes back as
// "legal".
std::string jobTemplateCategoryLabel(const AppLocalizations& texts, std::string_view category) {
  static constexpr LabelRow kRows[] = {
      {"reservations", &AppLocalizations::jobsCategoryReservations},
      {"government", &AppLocalizations::jobsCategoryGovernment},
      {"hr", &AppLocalizations::jobsCategoryHr},
      {"medical", &AppLocalizations::jobsCategoryMedical},
      {"business", &AppLocalizations::jobsCategoryBusiness},
      {"personal", &AppLocalizations::jobsCategoryPersonal},
  };
  return labelOf(texts, category, kRows);
}

// An empty tone matches no row, so the result is empty too.
std::string jobToneLabel(const AppLocalizations& texts, std::string_view tone) {
  static constexpr LabelRow kRows[] = {
      {"professional", &AppLocalizations::jobsToneProfessional},
      {"friendly", &AppLocalizations::jobsToneFriendly},
      {"formal", &AppLocalizations::jobsToneFormal},
      {"casual", &AppLocalizations::jobsToneCasual},
      {"empathetic", &AppLocalizations::jobsToneEmpathetic},
      {"warm", &AppLocalizations::jobsToneWarm},
  };
  return labelOf(texts, tone, kRows);
}

// A type needs a row here to get a translated label; otherwise its raw id is what the user reads.
std::string jobDataFieldTypeLabel(const AppLocalizations& texts, std::string_view type) {
  static constexpr LabelRow kRows[] = {
      {"text", &AppLocalizations::jobsDataTypeText},
      {"number", &AppLocalizations::jobsDataTypeNumber},
      {"datetime", &AppLocalizations::jobsDataTypeDateTime},
      {"boolean", &AppLocalizations::jobsDataTypeBoolean},
      {"enum", &AppLocalizations::jobsDataTypeEnum},
      {"list", &AppLocalizations::jobsDataTypeList},
  };
  return labelOf(texts, type, kRows);
}

}  // namespace velmora::jobs
