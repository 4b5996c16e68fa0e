// The job template record read from and written back to JSON (both spellings, strict types, the lenient
// members, what the writers leave out, the update body), the vocabulary labels (the icons are the kit's), and
// the variable tokens: the keys a text refers to, substitution and the highlighted runs, as tables.

#include "clientcore/core/models/jobs/job_template.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/features/jobs/state/template_variables.h"
#include "clientcore/features/jobs/templates/state/job_template_form.h"
#include "clientcore/features/jobs/templates/state/job_template_labels.h"

namespace velmora::jobs {
namespace {

using nlohmann::json;

// Checks the job template record and the helpers around it: JSON in and out, display labels,
// variable tokens and the signature of the editor's form. Record tests send a JSON object through
// read() and compare the fields, or what toJson() and toUpdateJson() write back. fullTemplate() is
// the sample shared by the round trip and the copy. Table tests name the failing row in their
// message. t() builds the English texts on first use and keeps them for the whole run, which is
// why labels are compared with English words.
const AppLocalizations& t() {
  static const std::unique_ptr<AppLocalizations> en =
      i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  return *en;
}

// Does not catch decode errors: the strict-type test relies on them reaching the caller.
JobTemplate read(const json& body) { return JobTemplate::fromJson(engine::JsonReader(body)); }

// A template with a member of every kind, as the service sends one.
json fullTemplate() {
  // Parsed afresh on each call, so a caller may erase keys from its own copy. The round trip
  // compares whole objects, so a member added here must be written back by toJson() or be put on
  // that test's erase list.
  return json::parse(R"({
    "template_id": "t1", "name": "Book a table", "description": "Reserve", "icon": "utensils",
    "category": "reservations", "is_system": true, "usage_count": 4, "created_at": 1700000000,
    "updated_at": "2024-01-02T03:04:05Z", "tags": ["food"], "ai_model": "m1", "ai_voice": "v1",
    "target_schema": {"fields": [{"key": "party", "label": "Party", "required": true}],
                      "allow_multiple": false, "min_targets": 1, "max_targets": 3},
    "mission_template": {"objective": "Book {{party}}", "tone": "friendly", "static_info": {"a": "b"},
                         "dynamic_info_keys": ["k"],
                         "questions": [{"question": "When?", "store_as": "when"}],
                         "data_to_collect": [{"key": "time", "type": "datetime", "ask_directly": true,
                           "extraction_hints": {"examples": [{"input": "7pm", "output": "19:00"}]}}]},
    "success_criteria_template": {"primary": "Booked", "required_data": ["time"],
                                  "possible_outcomes": [{"outcome": "booked", "is_success": true}]},
    "constraints_template": {"do_not_share": ["card"], "max_duration_seconds": 600,
                             "verification_required": {"verify_speaking_to": "host"}},
    "scheduling_defaults": {"calling_windows": [{"days": ["mon"], "start_time": "09:00", "end_time": "17:00"}],
                            "retry_policy": {"max_retries": 2, "retry_on": ["busy"]}},
    "post_call_actions_template": {"create_calendar_event": {"enabled": true, "use_collected_datetime": "time"},
                                   "send_notification": {"channels": ["push"]},
                                   "trigger_webhook": {"url": "https://example.test/h", "include_transcript": true}},
    "chain_config": {"type": "sequential", "max_attempts_before_failure": 2,
                     "batch_settings": {"max_concurrent": 1, "aggregate_results": true}},
    "mcp_server_selections": [{"server_id": "s1", "enabled_tool_names": ["*"]}],
    "variables": [{"key": "party", "label": "Party size"}]
  })");
}

TEST(JobTemplateRecord, ReadsEveryMemberAndWritesItBackWithoutTheServiceOwnedOnes) {
  const JobTemplate one = read(fullTemplate());
  EXPECT_EQ(one.templateId, "t1");
  EXPECT_TRUE(one.isSystem);
  EXPECT_EQ(one.usageCount, 4);
  // created_at is sent as epoch seconds and updated_at as ISO text, so the sample covers both
  // forms of a time.
  EXPECT_EQ(one.createdAt, utils::UtcInstant(std::chrono::seconds(1700000000)));
  ASSERT_TRUE(one.updatedAt.has_value());
  EXPECT_EQ(one.targetSchema->allowMultiple, false);
  EXPECT_EQ(one.missionTemplate->dataToCollect.at(0).extractionHints->examples->at(0).output, "19:00");
  ASSERT_EQ(one.variables.size(), 1u);
  EXPECT_EQ(one.variable("party")->label, "Party size");
  // Lookup by key is case-sensitive.
  EXPECT_FALSE(one.variable("Party").has_value());

  // Take away the six keys the writer omits and the rest must match exactly, so a lost member and
  // an extra one both fail.
  json expected = fullTemplate();
  for (const char* key : {"template_id", "is_system", "usage_count", "created_at", "updated_at", "variables"})
    expected.erase(key);
  EXPECT_EQ(one.toJson(), expected);
  // What it wrote reads back to the same template, but for what only the service writes.
  JobTemplate again = read(one.toJson());
  // These six were not written, so the second read gave them defaults; createdAt, for one, became
  // the time of that read. They are copied over so that the comparison covers all the other
  // members.
  again.templateId = one.templateId;
  again.isSystem = one.isSystem;
  again.usageCount = one.usageCount;
  again.createdAt = one.createdAt;
  again.updatedAt = one.updatedAt;
  again.variables = one.variables;
  EXPECT_EQ(again, one);
}

TEST(JobTemplateRecord, PascalCaseIsReadWhenTheSnakeCaseKeyIsAbsentOrNull) {
  // The null template_id gives way to TemplateId. AIModel is read but AiVoice is not, so the
  // capitals of the PascalCase spelling matter. Both spellings of the post-call object are
  // present: the snake_case one is not null and wins, and the calendar event in the other is never
  // used.
  const JobTemplate one = read({{"template_id", nullptr},
                                {"TemplateId", "t1"},
                                {"AIModel", "m"},
                                {"AiVoice", "ignored"},
                                {"MissionTemplate", {{"Objective", "o"}, {"StaticInfo", {{"a", 1}}}}},
                                {"PostCallActionsTemplate", {{"CreateCalendarEvent", {{"enabled", true}}}}},
                                {"post_call_actions_template", {{"trigger_webhook", {{"Url", "u"}}}}}});
  EXPECT_EQ(one.templateId, "t1");
  EXPECT_EQ(one.aiModel, "m");
  EXPECT_FALSE(one.aiVoice.has_value());
  EXPECT_EQ(one.missionTemplate->objective, "o");
  // The number 1 is turned into the text "1", as the map holds only text.
  EXPECT_EQ(one.missionTemplate->staticInfo, (TextMap{{"a", "1"}}));
  // The post-call classes read snake_case only.
  EXPECT_FALSE(one.postCallActionsTemplate->createCalendarEvent.has_value());
  EXPECT_FALSE(one.postCallActionsTemplate->triggerWebhook->url.has_value());
}

TEST(JobTemplateRecord, AnEmptyObjectReadsEmpty) {
  const auto before = std::chrono::system_clock::now();
  const JobTemplate one = read(json::object());
  EXPECT_EQ(one.templateId, "");
  EXPECT_FALSE(one.isSystem);
  // A missing created_at becomes the time of the read. The earlier clock value is cut to
  // microseconds, because its finer digits could otherwise make it look later than a createdAt
  // taken within the same microsecond.
  EXPECT_GE(one.createdAt, std::chrono::time_point_cast<std::chrono::microseconds>(before));
  EXPECT_FALSE(one.name || one.targetSchema || one.missionTemplate || one.updatedAt || one.aiModel);
  EXPECT_TRUE(one.tags.empty() && one.variables.empty() && one.mcpServerSelections.empty());
  // The defaulted createdAt is not written either.
  EXPECT_EQ(one.toJson(), json::object());
}

TEST(JobTemplateRecord, AValueOfAnotherTypeFailsTheWholeRead) {
  // No value is converted: "true" is not a boolean, 1 is not one either, and 3.0 is not an integer
  // although it is whole. One bad element deep inside a list is enough to fail the read. In the
  // tags row, {"a", 1} becomes a JSON array, since its elements are not key and value pairs.
  const json cases[] = {
      {{"is_system", "true"}},
      {{"target_schema", {{"max_targets", 3.0}}}},
      {{"target_schema", {{"min_targets", 1.5}}}},
      {{"name", 5}},
      {{"tags", {"a", 1}}},
      {{"mission_template", "text"}},
      {{"mission_template", {{"questions", {"not an object"}}}}},
      {{"mcp_server_selections", "s1"}},
      {{"created_at", "yesterday"}},
      {{"chain_config", {{"batch_settings", {{"aggregate_results", 1}}}}}},
  };
  // The error must come from read() itself, not from a later use of the member.
  for (const json& body : cases) EXPECT_THROW(read(body), engine::JsonDecodeError) << body.dump();
}

TEST(JobTemplateRecord, LenientMembersSkipWhatTheyCannotUse) {
  // In these members a bad entry is dropped and the rest is kept. The selection 1 goes, as do the
  // variable with a blank key and the bare "x". The key " city " is trimmed, its blank label
  // counts as unset, and its empty source becomes "job". A static_info that is a list reads as
  // unset instead of failing.
  const JobTemplate one = read(json::parse(R"({
    "mcp_server_selections": [1, {"server_id": "s1"}],
    "variables": [{"key": "  "}, {"key": " city ", "label": " ", "source": ""}, "x"],
    "mission_template": {"static_info": ["a"]}
  })"));
  ASSERT_EQ(one.mcpServerSelections.size(), 1u);
  ASSERT_EQ(one.variables.size(), 1u);
  EXPECT_EQ(one.variables[0].key, "city");
  EXPECT_FALSE(one.variables[0].label.has_value());
  EXPECT_EQ(one.variables[0].source, "job");
  EXPECT_FALSE(one.missionTemplate->staticInfo.has_value());

  // A null value keeps its key and becomes the text "null".
  const JobTemplate nulls = read({{"mission_template", {{"static_info", {{"a", 1}, {"b", nullptr}}}}}});
  EXPECT_EQ(nulls.missionTemplate->staticInfo, (TextMap{{"a", "1"}, {"b", "null"}}));
}

TEST(JobTemplateRecord, WritersLeaveOutUnsetEmptyAndFalseMembers) {
  struct Row {
    json in;
    json out;
  };
  // Durations of 0 and -5 are left out, while 600 stays. A parent object that was given is still
  // written when nothing is left in it, as {}. False is not treated alike everywhere:
  // allow_multiple is written as false, but required is left out.
  const Row rows[] = {
      {{{"constraints_template", {{"max_duration_seconds", 0}}}}, {{"constraints_template", json::object()}}},
      {{{"constraints_template", {{"max_duration_seconds", -5}}}},
       {{"constraints_template", json::object()}}},
      {{{"constraints_template", {{"max_duration_seconds", 600}}}},
       {{"constraints_template", {{"max_duration_seconds", 600}}}}},
      {{{"target_schema", {{"allow_multiple", false}, {"fields", json::array()}}}},
       {{"target_schema", {{"allow_multiple", false}}}}},
      {{{"mission_template", {{"data_to_collect", {{{"key", "k"}, {"required", false}}}}}}},
       {{"mission_template", {{"data_to_collect", {{{"key", "k"}}}}}}}},
      {{{"ai_model", ""}, {"ai_voice", ""}, {"tags", json::array()}}, json::object()},
      {{{"mission_template", {{"static_info", json::object()}}}}, {{"mission_template", json::object()}}},
  };
  // Each row goes through the reader and the writer, so it pins their joint result, not which of
  // the two drops a value.
  for (const Row& row : rows) EXPECT_EQ(read(row.in).toJson(), row.out) << row.in.dump();
}

TEST(JobTemplateRecord, TheUpdateBodyAlwaysCarriesModelVoiceAndTools) {
  const JobTemplate one = read({{"ai_model", ""}, {"name", "n"}});
  // ai_voice and the tool list were never set, yet they appear as "" and []. toJson() leaves such
  // members out, so the two bodies are not interchangeable: only this one states that a model,
  // voice or tool list is empty.
  EXPECT_EQ(
      one.toUpdateJson(),
      json({{"name", "n"}, {"ai_model", ""}, {"ai_voice", ""}, {"mcp_server_selections", json::array()}}));
  // A copy takes the new name and stops being a system template, but it keeps the templateId of
  // its source, so the id alone does not tell the two apart.
  const JobTemplate copy = read(fullTemplate()).copyWith("Copy of Book a table");
  EXPECT_EQ(copy.name, "Copy of Book a table");
  EXPECT_FALSE(copy.isSystem);
  EXPECT_EQ(copy.templateId, "t1");
  EXPECT_EQ(copy.toUpdateJson()["mcp_server_selections"], fullTemplate()["mcp_server_selections"]);
}

// A value without a label of its own comes back as it was given, as "travel" and "money" do, so a
// word new to the vocabulary still shows as text.
TEST(JobTemplateVocabulary, Labels) {
  EXPECT_EQ(jobToneLabel(t(), "friendly"), "Friendly");
  EXPECT_EQ(jobToneLabel(t(), "Friendly"), "Friendly");
  EXPECT_EQ(jobToneLabel(t(), ""), "");
  EXPECT_EQ(jobTemplateCategoryLabel(t(), "hr"), "HR");
  EXPECT_EQ(jobTemplateCategoryLabel(t(), "travel"), "travel");
  EXPECT_EQ(jobDataFieldTypeLabel(t(), "boolean"), "Yes or no");
  EXPECT_EQ(jobDataFieldTypeLabel(t(), "money"), "money");
}

TEST(TemplateVariables, ReferencedKeys) {
  struct Row {
    const char* text;
    std::vector<std::string> keys;
  };
  // Keys come in text order with repeats kept, so name is listed twice. A token allows no spaces
  // inside its braces, and a hyphen, a dot or é in the key also rules it out. The scan goes on
  // after such a near miss: {{été}} is passed over and {{x}} is found. In {{{a}}} the inner token
  // still counts.
  const Row rows[] = {
      {"Hi {{name}}, call {{name}} at {{ phone }}", {"name", "name"}},
      {"{{a}}{{b_2}}", {"a", "b_2"}},
      {"{{{a}}}", {"a"}},
      {"{{a-b}} {{}} {{a.b}} {a}", {}},
      {"{{été}} {{x}}", {"x"}},
      {"", {}},
  };
  for (const Row& row : rows) EXPECT_EQ(referencedVariableKeys(row.text), row.keys) << row.text;
}

TEST(TemplateVariables, GoalBriefPieces) {
  // The angle brackets set a label apart from the raw key and from a value, so the cases show
  // which one was used.
  const auto label = [](std::string_view key) { return "<" + std::string(key) + ">"; };
  // time is present but empty, and guest, used below, is absent; both count as unfilled and show
  // their label.
  const std::map<std::string, std::string> values = {{"party_size", "4"}, {"time", ""}};
  const struct {
    const char* text;
    std::vector<GoalBriefPiece> pieces;
  } cases[] = {
      {"", {}},
      {"Book a table", {{.text = "Book a table"}}},
      {"Book for {{party_size}} at {{time}}",
       {{.text = "Book for "},
        {.text = "4", .key = "party_size", .filled = true, .label = "<party_size>"},
        {.text = " at "},
        {.text = "<time>", .key = "time", .filled = false, .label = "<time>"}}},
      {"{{guest}}{{party_size}}.",
       {{.text = "<guest>", .key = "guest", .label = "<guest>"},
        {.text = "4", .key = "party_size", .filled = true, .label = "<party_size>"},
        {.text = "."}}},
      {"{{ spaced }} stays text", {{.text = "{{ spaced }} stays text"}}},
      {"Réserver {{party_size}} 席",
       {{.text = "Réserver "},
        {.text = "4", .key = "party_size", .filled = true, .label = "<party_size>"},
        {.text = " 席"}}},
  };
  // Pieces are compared whole, so members a case does not name must hold their defaults. "Book for
  // {{party_size}} at {{time}}" gives four: plain text, "4" as filled, plain text, and "<time>" as
  // unfilled. A text without a valid token stays one plain piece.
  for (const auto& c : cases) EXPECT_EQ(goalBriefPieces(c.text, values, label), c.pieces) << c.text;
}

TEST(TemplateVariables, Substitution) {
  struct Row {
    const char* text;
    std::map<std::string, std::string> values;
    const char* result;
  };
  // Replacement is a single pass: with a = "{{b}}" and b = "y", {{a}}{{b}} gives {{b}}y, and the
  // inserted {{b}} is not expanded again. A key without a value keeps its token, while an empty
  // value removes it, so "Hi {{a}}!" becomes "Hi !". Goal brief pieces differ here, showing the
  // label for an empty value. Keys are case-sensitive.
  const Row rows[] = {
      {"{{a}}{{b}}", {{"a", "x"}}, "x{{b}}"},
      {"{{a}}{{b}}", {{"a", "{{b}}"}, {"b", "y"}}, "{{b}}y"},
      {"Hi {{a}}!", {}, "Hi {{a}}!"},
      {"Hi {{a}}!", {{"a", ""}}, "Hi !"},
      {"{{Name}} {{name}}", {{"name", "Ada"}}, "{{Name}} Ada"},
      {"Café {{city}} ✓", {{"city", "Zürich"}}, "Café Zürich ✓"},
      {"", {{"a", "x"}}, ""},
  };
  for (const Row& row : rows) EXPECT_EQ(substituteVariables(row.text, row.values), row.result) << row.text;
}

TEST(TemplateVariables, HighlightedRuns) {
  using S = VariableRunStyle;
  struct Row {
    const char* text;
    std::set<std::string> known;
    std::vector<VariableRun> runs;
  };
  // An empty set of known keys turns highlighting off, giving one base run for the whole text
  // instead of marking each token unknown. Otherwise the runs, joined in order, give back the
  // text, and {{Name}} is unknown when only name is known. Empty text yields no runs at all.
  const Row rows[] = {
      {"{{a}}{{b}}", {"a"}, {{"{{a}}", S::known}, {"{{b}}", S::unknown}}},
      {"{{a}}{{b}}", {}, {{"{{a}}{{b}}", S::base}}},
      {"Hi {{Name}}.", {"name"}, {{"Hi ", S::base}, {"{{Name}}", S::unknown}, {".", S::base}}},
      {"no tokens", {"a"}, {{"no tokens", S::base}}},
      {"", {"a"}, {}},
  };
  for (const Row& row : rows) EXPECT_EQ(tokenizeWithHighlights(row.text, row.known), row.runs) << row.text;
}

// The editor's form is changed when what it would save changed: spaces around a text are no change.
TEST(JobTemplateForm, TheSignatureTellsAChangedForm) {
  JobTemplateFormValues opened{.name = "Dentist", .objective = "Book a check-up", .tone = "friendly"};
  opened.questions.push_back(JobQuestion{.question = "Any time next week?"});
  struct Row {
    const char* name;
    // A plain function pointer, so a row's lambda can capture nothing and changes only the form it
    // is given.
    void (*edit)(JobTemplateFormValues&);
    bool changed;
  };
  const Row rows[] = {
      {"nothing", [](JobTemplateFormValues&) {}, false},
      {"spaces around the texts",
       [](JobTemplateFormValues& form) {
         // Covers leading and trailing spaces, a trailing line break, and a persona of one space,
         // which must count the same as one never filled in.
         form.name = "  Dentist ";
         form.objective = "Book a check-up\n";
         form.persona = " ";
       },
       false},
      {"the name", [](JobTemplateFormValues& form) { form.name = "Dentist 2"; }, true},
      {"the tone", [](JobTemplateFormValues& form) { form.tone = "formal"; }, true},
      {"an icon", [](JobTemplateFormValues& form) { form.icon = "tooth"; }, true},
      {"a question", [](JobTemplateFormValues& form) { form.questions.clear(); }, true},
      {"a limit", [](JobTemplateFormValues& form) { form.constraints.maxDurationSeconds = 300; }, true},
  };
  for (const Row& row : rows) {
    // Each row edits a fresh copy, so no change carries over into the next row.
    JobTemplateFormValues now = opened;
    row.edit(now);
    EXPECT_EQ(jobTemplateFormSignature(now) != jobTemplateFormSignature(opened), row.changed) << row.name;
  }
}

}  // namespace
}  // namespace velmora::jobs
