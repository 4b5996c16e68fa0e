/*
 * Writes the form's fields into one JSON text under fixed keys in a fixed order, so two forms can
 * be compared as strings.
 */
#include "clientcore/features/jobs/templates/state/job_template_form.h"

#include <nlohmann/json.hpp>

#include "clientcore/core/utils/text_trim.h"

namespace velmora::jobs {

std::string jobTemplateFormSignature(const JobTemplateFormValues& form) {
  nlohmann::ordered_json shown;
  // Outer blanks do not count as a change: "Dinner " and "Dinner" give the same signature.
  shown["name"] = utils::trimmedCopy(form.name);
  shown["description"] = utils::trimmedCopy(form.description);
  // No icon is written as null, which stays distinct from an icon with an empty name.
  shown["icon"] = form.icon ? nlohmann::ordered_json(*form.icon) : nlohmann::ordered_json();
  shown["objective"] = utils::trimmedCopy(form.objective);
  shown["context"] = utils::trimmedCopy(form.context);
  shown["tone"] = form.tone;
  shown["persona"] = utils::trimmedCopy(form.persona);
  shown["model"] = form.model;
  shown["voice"] = form.voice;
  nlohmann::json tools = nlohmann::json::array();
  for (const MCPServerSelection& one : form.tools) tools.push_back(one.toJson());
  shown["tools"] = nlohmann::ordered_json(tools);
  // Arrays keep their order, so moving a question up changes the signature too.
  const auto list = [](const auto& items) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& one : items) out.push_back(one.toJson());
    return nlohmann::ordered_json(out);
  };
  shown["questions"] = list(form.questions);
  shown["outcomes"] = list(form.outcomes);
  shown["data"] = list(form.dataFields);
  shown["constraints"] = nlohmann::ordered_json(form.constraints.toJson());
  return shown.dump();
}

}  // namespace velmora::jobs
