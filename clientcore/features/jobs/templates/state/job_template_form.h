#pragma once

// JobTemplateFormValues: what the template editor's form holds, and its signature, which tells a changed
// form from the one that was opened: the texts trimmed, the lists and limits as the service would get them.
//
//   const bool dirty = jobTemplateFormSignature(now) != jobTemplateFormSignature(opened);

#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/agents/mcp_server_selection.h"
#include "clientcore/core/models/jobs/job_template.h"

namespace velmora::jobs {

struct JobTemplateFormValues {
  std::string name;
  std::string description;
  std::optional<std::string> icon;
  std::string objective;
  std::string context;
  std::string tone;
  std::string persona;
  std::string model;
  std::string voice;
  std::vector<MCPServerSelection> tools;
  std::vector<JobQuestion> questions;
  std::vector<JobOutcome> outcomes;
  std::vector<JobDataField> dataFields;
  JobConstraints constraints;
};

std::string jobTemplateFormSignature(const JobTemplateFormValues& form);

}  // namespace velmora::jobs
