#pragma once

// InboundAgent: one AI receptionist as the service keeps it, with its part records. The service owns it;
// the client reads it (the list, one by id or by number, the answer of a template clone), lets the user
// change a copy, and writes it back whole with toUpdateJson().
//
//   InboundAgent agent = InboundAgent::fromJson(engine::JsonReader(body));   // JsonDecodeError, FormatError
//   InboundAgent next = agent;
//   next.greeting = "Hello, Acme Salon.";
//   co_await updateInboundAgent(api, next.agentId, next);   // the feature's request: sends toUpdateJson()
//
// Reading: the receptionist's own members are looked up in PascalCase first and snake case second (the
// model under "ai_model" first and "Model" second); a null counts as absent. The part records read snake case
// only. A member of the wrong JSON type fails the whole read, so a record is never half read; a malformed
// date text fails it too. Nested records and lists of records are read leniently (a value of another type
// leaves the record absent or the list empty, a non-object row is skipped), except the working hours inside
// a part, which must be a list of objects.
//
// Writing: snake case only, in a fixed order; texts, lists, zero numbers and false flags are left out, except
// "did_phone_e164" and "enabled" (always) and "record_calls" (whenever it is set). The dates and the usage
// count belong to the service and are never written. Members this client does not know are kept as they
// came and written back after the known ones, so that an edit never drops what a newer service added.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/agents/mcp_server_selection.h"
#include "clientcore/core/utils/utc_instant.h"
#include "clientcore/features/receptionist/records/tool_selection.h"
#include "engine/json/json_reader.h"

namespace velmora::receptionist {

struct BusinessProfile {
  std::string name;
  std::string type;
  std::string address;
  std::string timezone;
  std::string email;
  std::string website;

  // Members this client does not know, kept as they came and written back after the known ones.
  nlohmann::json unknownMembers = nlohmann::json::object();

  bool operator==(const BusinessProfile&) const = default;
  static BusinessProfile fromJson(const engine::JsonReader& in);
  nlohmann::json toJson() const;
};

// One weekday's hours; also the working hours of services, staff and the calendar.
struct DayHours {
  std::string day;  // "mon" ... "sun"
  std::string open;
  std::string close;
  bool closed = false;

  // Members this client does not know, kept as they came and written back after the known ones.
  nlohmann::json unknownMembers = nlohmann::json::object();

  bool operator==(const DayHours&) const = default;
  static DayHours fromJson(const engine::JsonReader& in);
  nlohmann::json toJson() const;
};

struct ServiceItem {
  std::string name;
  std::int64_t durationMinutes = 0;
  std::string price;  // free text
  std::string notes;
  std::vector<DayHours> workingHours;
  std::vector<std::string> assignedEmployeeIds;

  // Members this client does not know, kept as they came and written back after the known ones.
  nlohmann::json unknownMembers = nlohmann::json::object();

  bool operator==(const ServiceItem&) const = default;
  static ServiceItem fromJson(const engine::JsonReader& in);
  nlohmann::json toJson() const;
};

struct EmployeeBinding {
  std::string employeeId;
  std::string displayName;
  std::string calendarId;
  std::string calendarName;
  std::vector<DayHours> workingHours;
  std::int64_t bufferBeforeMinutes = 0;
  std::int64_t bufferAfterMinutes = 0;
  bool active = false;

  // Members this client does not know, kept as they came and written back after the known ones.
  nlohmann::json unknownMembers = nlohmann::json::object();

  bool operator==(const EmployeeBinding&) const = default;
  static EmployeeBinding fromJson(const engine::JsonReader& in);
  nlohmann::json toJson() const;
};

struct CalendarBindings {
  std::string provider;
  std::string calendarId;
  std::string calendarName;
  bool autoCreate = false;
  std::vector<DayHours> workingHours;
  std::int64_t slotDurationMinutes = 30;
  std::int64_t bufferBeforeMinutes = 0;
  std::int64_t bufferAfterMinutes = 0;
  bool useInternalStore = false;

  // Members this client does not know, kept as they came and written back after the known ones.
  nlohmann::json unknownMembers = nlohmann::json::object();

  bool operator==(const CalendarBindings&) const = default;
  static CalendarBindings fromJson(const engine::JsonReader& in);
  nlohmann::json toJson() const;
};

struct FAQEntry {
  std::string question;
  std::string answer;

  // Members this client does not know, kept as they came and written back after the known ones.
  nlohmann::json unknownMembers = nlohmann::json::object();

  bool operator==(const FAQEntry&) const = default;
  static FAQEntry fromJson(const engine::JsonReader& in);
  nlohmann::json toJson() const;
};

struct EscalationRules {
  std::vector<std::string> urgentKeywords;
  std::vector<std::string> vipNumbers;
  bool escalateOnRequest = false;

  // Members this client does not know, kept as they came and written back after the known ones.
  nlohmann::json unknownMembers = nlohmann::json::object();

  bool operator==(const EscalationRules&) const = default;
  static EscalationRules fromJson(const engine::JsonReader& in);
  nlohmann::json toJson() const;
};

struct InboundConstraints {
  std::vector<std::string> doNotShare;
  std::vector<std::string> doNotDiscuss;
  std::int64_t maxDurationSeconds = 0;  // 0: no limit

  // Members this client does not know, kept as they came and written back after the known ones.
  nlohmann::json unknownMembers = nlohmann::json::object();

  bool operator==(const InboundConstraints&) const = default;
  static InboundConstraints fromJson(const engine::JsonReader& in);
  nlohmann::json toJson() const;
};

namespace routing_modes {
inline constexpr const char* alwaysAi = "always_ai";
inline constexpr const char* listedCallersAi = "listed_callers_ai";
inline constexpr const char* timeBased = "time_based";
inline constexpr const char* noAnswerFallback = "no_answer_fallback";
inline constexpr const char* ringFirst = "ring_first";  // the older name of the no-answer fallback
}  // namespace routing_modes

struct InboundAgentRouting {
  std::string mode;          // routing_modes; empty: not configured
  std::string answerWindow;  // "out_of_hours", "in_hours", "always"
  std::int64_t noAnswerSeconds = 0;
  std::vector<std::string> aiCallerPhones;  // written whenever the mode is listed_callers_ai, and only then
  std::vector<std::string> whitelistPhones;
  std::vector<std::string> blacklistPhones;

  // Members this client does not know, kept as they came and written back after the known ones.
  nlohmann::json unknownMembers = nlohmann::json::object();

  bool operator==(const InboundAgentRouting&) const = default;
  static InboundAgentRouting fromJson(const engine::JsonReader& in);
  nlohmann::json toJson() const;
};

struct OutcomeWiring {
  bool notifyOwnerSMS = false;
  std::string notifyOwnerSMSPhone;
  bool createActionItem = false;
  std::string webhook;
  // Made by the service; shown to the user, never logged.
  std::string webhookSecret;

  // Members this client does not know, kept as they came and written back after the known ones.
  nlohmann::json unknownMembers = nlohmann::json::object();

  bool operator==(const OutcomeWiring&) const = default;
  static OutcomeWiring fromJson(const engine::JsonReader& in);
  nlohmann::json toJson() const;
};

struct InboundAgent {
  std::string agentId;
  std::string userId;
  std::optional<std::string> templateId;
  std::string didPhoneE164;  // blank: no number yet
  bool enabled = false;
  std::optional<BusinessProfile> businessProfile;
  std::vector<DayHours> businessHours;
  std::string voice;
  std::string locale;
  std::string aiModel;
  std::string greeting;
  std::string persona;
  std::string tone;
  std::string objective;
  std::vector<FAQEntry> knowledgeBase;
  std::vector<ServiceItem> serviceCatalog;
  std::vector<EmployeeBinding> employees;
  std::optional<InboundConstraints> constraints;
  std::optional<EscalationRules> escalationRules;
  std::optional<ToolSelection> toolSelection;
  std::vector<MCPServerSelection> mcpServerSelections;
  std::optional<InboundAgentRouting> routing;
  std::optional<OutcomeWiring> outcomeWiring;
  std::optional<CalendarBindings> calendarBindings;
  // Read only: kept through every copy, never written.
  utils::UtcInstant createdAt{};
  utils::UtcInstant updatedAt{};
  std::optional<utils::UtcInstant> lastUsedAt;
  std::int64_t usageCount = 0;
  // Absent: not set on this receptionist.
  std::optional<bool> recordCalls;
  // The members of the answer this client does not read, as they came (an object).
  nlohmann::json unknownMembers = nlohmann::json::object();

  bool operator==(const InboundAgent&) const = default;

  bool hasNumber() const;
  // The business name when it is set, else empty.
  std::string businessName() const;

  static InboundAgent fromJson(const engine::JsonReader& in);
  // The body of the update request.
  nlohmann::json toUpdateJson() const;
};

}  // namespace velmora::receptionist
