#pragma once

// InboundAgentTemplate: one template a receptionist is cloned from, as GET "/me/inbound-agent-templates"
// lists it under "templates": a system preset the service keeps (user id "SYSTEM") or one of the user's own.
// Only what the templates screen and the editor show is kept; the rest of the answer is still checked.
//
//   for (const engine::JsonReader& row : ...) templates.push_back(InboundAgentTemplate::fromJson(row));
//
// Reading: each member is looked up in PascalCase first and in snake case when that is absent or null. A text
// or number member of another JSON type fails the whole read, also for the members that are not kept
// (category, greeting, persona, tone, usage count). The lists and nested records are read as a
// receptionist's are: a value of another type reads as an empty list or as absent, and each nested record
// found is read (and must read) even where it is then dropped.

#include <string>
#include <string_view>
#include <vector>

#include "clientcore/features/receptionist/records/inbound_agent.h"
#include "engine/json/json_reader.h"

namespace velmora::receptionist {

struct InboundAgentTemplate {
  std::string templateId;
  std::string userId;
  std::string name;
  std::string description;
  std::string icon;
  std::string objective;
  std::vector<ServiceItem> serviceCatalog;
  std::vector<std::string> tags;

  bool operator==(const InboundAgentTemplate&) const = default;

  // A preset of the service (the user id is exactly "SYSTEM").
  bool isSystem() const { return userId == "SYSTEM"; }
  bool hasTag(std::string_view tag) const;

  static InboundAgentTemplate fromJson(const engine::JsonReader& in);
};

}  // namespace velmora::receptionist
