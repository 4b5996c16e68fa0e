// The create-job draft's rules: sections and their parents, the launch label, the recipient checks, the
// validation before review and before a test call, the job request body the draft gives, applying a
// template, the dirty tracking, the listing of a variable a chip or a failure names, and the look at pasted
// numbers.

#include "clientcore/features/jobs/state/create_job_draft.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/features/jobs/state/bulk_numbers_preview.h"

namespace velmora::jobs {
namespace {

using nlohmann::json;

// The request id is handed in by the caller and not made while building, so two builds of the same
// draft can be compared as a whole.
constexpr const char* kId = "0190a0b2-7c3d-7e4f-8a5b-6c7d8e9f0a1b";

// Built at the first call and kept until the process ends, so the reference and the texts read
// through it stay valid for every test.
const AppLocalizations& t() {
  static const std::unique_ptr<AppLocalizations> en =
      i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  return *en;
}

JobTemplate read(const json& body) { return JobTemplate::fromJson(engine::JsonReader(body)); }

// A delivery template: one required recipient field, one optional one, a declared date and a profile
// variable, a data field required for success.
JobTemplate delivery() {
  // Several values are chosen for later checks: 80 targets lie above the cap of 50, the empty tone
  // has to fall back to "professional", and dynamic_info_keys mixes the shared variables date and
  // sender with the recipient field customer_name. Changing one of them changes the expected
  // results below.
  return read(
      {{"template_id", "tpl_delivery"},
       {"name", "Delivery check"},
       {"target_schema",
        {{"fields",
          {{{"key", "phone"}},
           {{"key", "customer_name"}},
           {{"key", "order_no"}, {"label", "Order number"}, {"required", true}},
           {{"key", "notes"}}}},
         {"allow_multiple", true},
         {"max_targets", 80},
         {"default_target_type", "customer"}}},
       {"mission_template",
        {{"objective", "Confirm the {{date}} delivery for {{customer_name}}"},
         {"tone", ""},
         {"dynamic_info_keys", {"date", "customer_name", "sender"}},
         {"data_to_collect", {{{"key", "email"}, {"description", "E-mail address"}}}},
         {"static_info", {{"Company", "Acme"}}}}},
       {"success_criteria_template", {{"primary", "Delivery confirmed"}, {"required_data", {"email"}}}},
       {"variables",
        {{{"key", "date"}, {"label", "Delivery date"}},
         {{"key", "sender"}, {"source", "profile"}},
         {{"key", "extra"}, {"optional", true}}}}});
}

CreateJobTarget target(const std::string& phone, std::optional<std::string> name = std::nullopt) {
  return CreateJobTarget{.phone = phone, .name = std::move(name)};
}

TEST(CreateJobDraft, SectionsClimbToTheirParents) {
  // These four go up to plan and plan goes up to draft, so limits is two steps away from the top.
  for (const TaskSection sub :
       {TaskSection::questions, TaskSection::outcomes, TaskSection::data, TaskSection::limits}) {
    EXPECT_EQ(parentSection(sub), TaskSection::plan);
  }
  // draft is in this list too: it is its own parent, so code that climbs has to stop there and
  // cannot wait for a missing parent.
  for (const TaskSection section :
       {TaskSection::templates, TaskSection::people, TaskSection::details, TaskSection::plan,
        TaskSection::timing, TaskSection::style, TaskSection::review, TaskSection::draft}) {
    EXPECT_EQ(parentSection(section), TaskSection::draft);
  }
  EXPECT_EQ(sectionTitle(t(), TaskSection::draft), "New call task");
  EXPECT_EQ(sectionTitle(t(), TaskSection::limits), "Limits");
  EXPECT_EQ(sectionTitle(t(), TaskSection::review), "Review task");
}

TEST(CreateJobDraft, TheLaunchLabelFollowsCountAndSchedule) {
  struct Row {
    int recipients;
    bool scheduled;
    const char* label;
  };
  // None and one recipient share a label; the count appears from two on. With a schedule set the
  // verb changes and the same rule for the count holds.
  const Row rows[] = {{0, false, "Call recipient"},
                      {1, false, "Call recipient"},
                      {2, false, "Call 2 recipients"},
                      {1, true, "Schedule call"},
                      {2, true, "Schedule 2 calls"}};
  for (const Row& row : rows) {
    CreateJobDraft draft;
    // The index becomes the last digit, giving +14155550100, +14155550101 and so on, so no two
    // recipients are the same.
    for (int i = 0; i < row.recipients; ++i)
      draft.targets.push_back(target("+1415555010" + std::to_string(i)));
    if (row.scheduled) draft.scheduledAt = utils::UtcInstant{std::chrono::seconds(1800000000)};
    EXPECT_EQ(launchLabel(t(), draft), row.label);
  }
}

TEST(CreateJobDraft, RecipientChecksInOrderOfPrecedence) {
  // Copies of the same template that differ in one rule each, so a changed message can be traced
  // to that rule.
  JobTemplate single = delivery();
  single.targetSchema->allowMultiple = false;
  JobTemplate several = delivery();
  several.targetSchema->minTargets = 3;
  struct Row {
    const char* name;
    std::optional<JobTemplate> chosen;
    int recipients;
    std::string pasted;
    std::optional<std::string> message;
  };
  // The row over the single template's limit also has pasted text waiting, which fixes the order:
  // the limit is told before "Add numbers". Pasted text made of blanks alone, wide ones such as
  // U+00A0 and U+3000 included, does not hold the draft up.
  const Row rows[] = {
      {"none", std::nullopt, 0, "", "Add at least one recipient"},
      {"one", std::nullopt, 1, "", std::nullopt},
      {"pasted numbers wait", std::nullopt, 1, " 555 ", "Add numbers"},
      {"over a single template's limit", single, 2, "x",
       "A call task can include up to 1 recipients. Create another call task for the rest."},
      {"below the template's minimum", several, 2, "", "Add at least 3 recipients for this template."},
      {"at the minimum", several, 3, "  \n", std::nullopt},
      {"wide blanks are no pasted numbers", several, 3, "\u00A0\u3000", std::nullopt},
  };
  for (const Row& row : rows) {
    CreateJobDraft draft;
    draft.selectedTemplate = row.chosen;
    for (int i = 0; i < row.recipients; ++i)
      draft.targets.push_back(target("+1415555010" + std::to_string(i)));
    draft.bulkNumbers = row.pasted;
    const auto failure = checkRecipients(t(), draft);
    // A passed check is mapped to no message, so a row without one fails when a message appears
    // and the other way round.
    EXPECT_EQ(failure ? std::optional(failure->message) : std::nullopt, row.message) << row.name;
  }
  CreateJobDraft draft;
  // Without a template the cap of 50 applies by itself.
  EXPECT_EQ(targetLimit(draft), 50);
  draft.selectedTemplate = delivery();
  EXPECT_EQ(targetLimit(draft), 50);  // 80 is held to 50
  // A maximum of zero is raised to 1, so a template can never shut out every recipient.
  draft.selectedTemplate->targetSchema->maxTargets = 0;
  EXPECT_EQ(targetLimit(draft), 1);
  // An allowMultiple that is not set counts as not allowed: the maximum of 10 is ignored and the
  // limit is 1.
  draft.selectedTemplate->targetSchema->allowMultiple.reset();
  draft.selectedTemplate->targetSchema->maxTargets = 10;
  EXPECT_EQ(targetLimit(draft), 1);
}

TEST(CreateJobDraft, AddingOneRecipient) {
  JobTemplate single = delivery();
  single.targetSchema->allowMultiple = false;
  struct Row {
    const char* name;
    std::optional<JobTemplate> chosen;
    std::vector<std::string> present;
    std::string text;
    std::optional<std::string> named;
    RecipientAdd outcome;
  };
  // "+1 415-555-0134" and the listed "+14155550134" count as one number, because they are compared
  // without the punctuation. The region matters for a number without a country code; the one
  // starting with +44 keeps its own.
  const Row rows[] = {
      {"a national number in the region", std::nullopt, {}, "(415) 555-0134", "Ana", RecipientAdd::added},
      {"a full number",
       std::nullopt,
       {"+14155550100"},
       "+44 20 7946 0958",
       std::nullopt,
       RecipientAdd::added},
      {"too short", std::nullopt, {}, "12", std::nullopt, RecipientAdd::invalid},
      {"no digits", std::nullopt, {}, "Ana", std::nullopt, RecipientAdd::invalid},
      {"the same digits", std::nullopt, {"+14155550134"}, "+1 415-555-0134", "Ana", RecipientAdd::duplicate},
      // The limit is told before anything else, also for a text that is no number.
      {"a single template with one",
       single,
       {"+14155550100"},
       "12",
       std::nullopt,
       RecipientAdd::limitReached},
  };
  for (const Row& row : rows) {
    CreateJobDraft draft;
    draft.selectedTemplate = row.chosen;
    for (const std::string& phone : row.present) draft.targets.push_back(target(phone));
    EXPECT_EQ(addRecipient(draft, row.text, row.named, "US"), row.outcome) << row.name;
    // A refused text leaves the recipients as they were; an accepted one adds exactly one.
    EXPECT_EQ(draft.targets.size(), row.present.size() + (row.outcome == RecipientAdd::added ? 1 : 0))
        << row.name;
    if (row.outcome == RecipientAdd::added) {
      EXPECT_EQ(draft.targets.back().name, row.named) << row.name;
    }
  }
  CreateJobDraft draft;
  // The number is stored in its full international form, which the recipients' values and later
  // duplicate checks rely on as the key.
  addRecipient(draft, "(415) 555-0134", "", "US");
  ASSERT_EQ(draft.targets.size(), 1u);
  EXPECT_EQ(draft.targets[0].phone, "+14155550134");
  EXPECT_FALSE(draft.targets[0].name) << "an empty name is no name";
  // Values typed before any recipient become the first one's.
  CreateJobDraft early;
  // The empty string is the key for values typed while there is no recipient yet.
  early.recipientValues[""] = {{"customer_name", "Ana"}};
  ASSERT_EQ(addRecipient(early, "+14155550134", std::nullopt, "US"), RecipientAdd::added);
  // The whole map is compared, so this also shows that the entry under the empty key is gone and
  // was not copied.
  EXPECT_EQ(early.recipientValues,
            (std::map<std::string, TextMap>{{"+14155550134", {{"customer_name", "Ana"}}}}));
}

TEST(CreateJobDraft, TheVoiceFollowsANewModel) {
  // The three models differ in what a voice can fall back to: gpt-live is the default model,
  // gemini-live has a default voice, and plain has just a list. verse is the voice that the first
  // two share.
  const AIModelsResponse catalogue = AIModelsResponse::fromJson(json::parse(R"({
    "selected": "gpt-live",
    "options": [
      {"model": "gpt-live", "default": true, "default_voice": "alloy",
       "voices": [{"name": "alloy"}, {"name": "verse"}]},
      {"model": "gemini-live", "default_voice": "Puck", "voices": [{"name": "Puck"}, {"name": "verse"}]},
      {"model": "plain", "voices": [{"name": "Kore"}]}
    ]})"));
  struct Row {
    const char* name;
    // Null while the catalogue has not been loaded.
    const AIModelsResponse* catalogue;
    std::string voice;
    std::string model;
    std::string expected;
  };
  // An empty model stands for the default one and an empty voice for the model's own default.
  // Going back from Puck to the empty model is therefore checked against gpt-live, which lacks
  // Puck and gives alloy. Without a catalogue nothing can be checked, so the voice stays as it is.
  const Row rows[] = {
      {"a voice the new model has", &catalogue, "verse", "gemini-live", "verse"},
      {"a voice it lacks: its default", &catalogue, "alloy", "gemini-live", "Puck"},
      {"no default voice: its first", &catalogue, "alloy", "plain", "Kore"},
      {"the default voice stays the default", &catalogue, "", "gemini-live", ""},
      {"back to the default model", &catalogue, "Puck", "", "alloy"},
      {"the catalogue not loaded", nullptr, "alloy", "gemini-live", "alloy"},
  };
  for (const Row& row : rows) {
    CreateJobDraft draft;
    draft.aiVoice = row.voice;
    selectAIModel(draft, row.catalogue, row.model);
    EXPECT_EQ(draft.aiModel, row.model) << row.name;
    EXPECT_EQ(draft.aiVoice, row.expected) << row.name;
  }
}

TEST(CreateJobDraft, ValidationStopsAtTheFirstGap) {
  CreateJobDraft draft;
  // The second text consists of wide blanks, U+00A0, U+3000 and U+2003; they count as blank just
  // like spaces and line breaks.
  for (const char* blankObjective : {"  \n", "\u00A0\u3000\u2003"}) {
    draft.objective = blankObjective;
    auto blankFailure = validateDraft(t(), draft, false);
    ASSERT_TRUE(blankFailure) << blankObjective;
    EXPECT_EQ(blankFailure->kind, DraftFailureKind::objective);
    EXPECT_EQ(blankFailure->message, "Add an objective");
  }
  auto failure = validateDraft(t(), draft, false);

  // An undeclared token in the context blocks until it has a value; a blank value is no value.
  draft.objective = "Call back";
  // No template is chosen, so date is declared nowhere: the token in the text alone makes it
  // needed, and its label is derived from the key, "date" giving "Date".
  draft.context = "On {{date}}";
  failure = validateDraft(t(), draft, false);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->kind, DraftFailureKind::details);
  EXPECT_EQ(failure->key, "date");
  EXPECT_EQ(failure->message,
            "Enter a value for \xe2\x80\x9c"
            "Date\xe2\x80\x9d");
  // A single space is still no value, so the draft stays blocked.
  draft.variableValues["date"] = " ";
  EXPECT_TRUE(validateDraft(t(), draft, false));
  draft.variableValues["date"] = "Monday";
  EXPECT_FALSE(validateDraft(t(), draft, false));

  // From the template: the declared date blocks, the profile and optional variables never do; the
  // required recipient field blocks only for the recipient that lacks it.
  applyTemplate(draft, delivery(), std::nullopt);
  // Applying the template lists date and sender only, so extra is added by hand to show that an
  // optional variable without a value does not block.
  draft.variableKeys.push_back("extra");
  failure = validateDraft(t(), draft, false);
  ASSERT_TRUE(failure);
  // The "Monday" typed before does not carry over: date is missing again after the template was
  // applied.
  EXPECT_EQ(failure->key, "date");
  // The label declared in the template now takes the place of the one derived from the key.
  EXPECT_EQ(failure->message,
            "Enter a value for \xe2\x80\x9c"
            "Delivery date\xe2\x80\x9d");
  draft.variableValues["date"] = "Friday";
  // The first recipient's name serves as its customer_name. The second has no name, which is the
  // gap found next.
  addTargets(draft, {target("+14155550100", "Ana"), target("+14155550101")});
  draft.recipientValues["+14155550100"]["order_no"] = "A-1";
  // Schema order: the referenced customer_name comes first, and the second recipient has no name.
  failure = validateDraft(t(), draft, false);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->key, "customer_name");
  EXPECT_EQ(failure->recipientPhone, "+14155550101");
  // Setting the name closes the customer_name gap without an entry in recipientValues, so the
  // check moves on to order_no.
  draft.targets[1].name = "Bo";
  failure = validateDraft(t(), draft, false);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->key, "order_no");
  EXPECT_EQ(failure->recipientPhone, "+14155550101");
  // A rehearsal checks only the recipient shown; a blank recipient value passes (it is not trimmed).
  EXPECT_FALSE(validateDraft(t(), draft, true));
  // Until this is set the rehearsal looks at the first recipient, whose values are complete.
  // Pointing it at the second brings the missing order_no back.
  draft.detailsRecipientPhone = "+14155550101";
  EXPECT_TRUE(validateDraft(t(), draft, true));
  // A blank is enough here, whereas the same blank in variableValues counted as missing above.
  draft.recipientValues["+14155550101"]["order_no"] = " ";
  EXPECT_FALSE(validateDraft(t(), draft, false));
  // The optional notes field, neither required nor referenced, never blocks.
  EXPECT_EQ(draft.recipientValues["+14155550101"].count("notes"), 0u);

  // With no recipient, a rehearsal checks the values typed before adding one.
  CreateJobDraft early;
  applyTemplate(early, delivery(), std::nullopt);
  // date is a shared variable and has its value, so the failure that follows comes from the
  // recipient fields.
  early.variableValues["date"] = "Friday";
  failure = validateDraft(t(), early, true);
  ASSERT_TRUE(failure);
  // An empty phone names the values typed before any recipient, the same key that recipientValues
  // uses for them.
  EXPECT_EQ(failure->recipientPhone, "");
  early.recipientValues[""] = {{"order_no", "B-2"}, {"customer_name", "Cy"}};
  EXPECT_FALSE(validateDraft(t(), early, true));
  // The first recipient takes over what stood under the empty key, so that entry is gone and
  // order_no is found under the phone.
  addTargets(early, {target("+14155550102")});
  EXPECT_EQ(early.recipientValues.count(""), 0u);
  EXPECT_EQ(early.recipientValues["+14155550102"]["order_no"], "B-2");
  // Removing a recipient removes its values too; otherwise they would come back if the number were
  // added again.
  removeTarget(early, 0);
  EXPECT_TRUE(early.recipientValues.empty());
}

TEST(CreateJobDraft, TheRequestBody) {
  struct Row {
    const char* name;
    std::function<void(CreateJobDraft&)> fill;
    json expected;
  };
  // The base that the next two rows start from. Its objective has blanks around it and its context
  // is nothing but blanks, so the expected body has a trimmed objective and no context.
  const auto blank = [](CreateJobDraft& draft) {
    draft.objective = " Book a table ";
    draft.context = "   ";
    draft.targets = {target("+14155550100", "Trattoria")};
  };
  // Keys without content are left out and not sent as null or empty, so each expected body shows
  // exactly what its draft holds. The tone is the exception: it falls back to "professional".
  const Row rows[] = {
      {"a blank draft",
       blank,
       {{"request_id", kId},
        {"job_type", "single"},
        {"targets", {{{"phone", "+14155550100"}, {"name", "Trattoria"}}}},
        {"mission", {{"objective", "Book a table"}, {"tone", "professional"}}}}},
      {"wide blanks around the texts",
       [&](CreateJobDraft& draft) {
         blank(draft);
         // The wide blanks must be trimmed like ordinary spaces; the expected body is the same as
         // that of the row above.
         draft.objective = "\u00A0Book a table\u3000";
         draft.context = "\u2003";
       },
       {{"request_id", kId},
        {"job_type", "single"},
        {"targets", {{{"phone", "+14155550100"}, {"name", "Trattoria"}}}},
        {"mission", {{"objective", "Book a table"}, {"tone", "professional"}}}}},
      {"two recipients, schedule, caller, model, limits",
       [&](CreateJobDraft& draft) {
         blank(draft);
         // A second recipient turns the job type from "single" into "parallel_batch". It has no
         // name, so its entry has no name key.
         draft.targets.push_back(target("+14155550101"));
         // Sent as whole seconds since 1970, so start_at is the same 1800000000.
         draft.scheduledAt = utils::UtcInstant{std::chrono::seconds(1800000000)};
         draft.callerId = "+14155550199";
         draft.aiModel = "model_a";
         // A duration of zero and an empty list both count as not set, and with nothing else in
         // them the constraints are left out entirely.
         draft.constraints.maxDurationSeconds = 0;
         draft.constraints.doNotShare = std::vector<std::string>{};
       },
       {{"request_id", kId},
        {"job_type", "parallel_batch"},
        {"targets", {{{"phone", "+14155550100"}, {"name", "Trattoria"}}, {{"phone", "+14155550101"}}}},
        {"mission", {{"objective", "Book a table"}, {"tone", "professional"}}},
        {"caller_id", "+14155550199"},
        {"ai_model", "model_a"},
        {"scheduling", {{"start_at", 1800000000}}}}},
      {"a template whose required data was deleted",
       [&](CreateJobDraft& draft) {
         // The third argument is the profile's name; it becomes the value of sender, the variable
         // whose source is the profile, and goes out in job_variables.
         applyTemplate(draft, delivery(), std::string("Dana"));
         // The template requires email for success, but it is no longer collected. With the
         // primary goal reset below as well, nothing is left of the success criteria and the body
         // has no such key.
         draft.dataFields.clear();
         draft.selectedTemplate->successCriteriaTemplate->primary.reset();
         draft.variableValues["date"] = "Friday";
         addTargets(draft, {target("+14155550100", "Ana"), target("+14155550101")});
         // An empty value that was entered is sent as it is, here notes. customer_name joins it
         // from the recipient's name, although it was not entered.
         draft.recipientValues["+14155550100"] = {{"order_no", "A-1"}, {"notes", ""}};
         // The type set on the recipient wins over the template's default; the first recipient has
         // none of its own and gets "customer".
         draft.targets[1].type = "vendor";
         draft.constraints.maxDurationSeconds = 120;
       },
       {{"request_id", kId},
        {"job_type", "parallel_batch"},
        {"template_id", "tpl_delivery"},
        {"targets",
         {{{"phone", "+14155550100"},
           {"name", "Ana"},
           {"type", "customer"},
           {"target_variables", {{"customer_name", "Ana"}, {"notes", ""}, {"order_no", "A-1"}}}},
          {{"phone", "+14155550101"}, {"type", "vendor"}}}},
        {"mission",
         {{"objective", "Confirm the {{date}} delivery for {{customer_name}}"},
          {"tone", "professional"},
          {"dynamic_info_keys", {"date", "sender"}},
          {"user_info_to_share", {{"Company", "Acme"}}}}},
        {"constraints", {{"max_duration_seconds", 120}}},
        {"job_variables", {{"date", "Friday"}, {"sender", "Dana"}}}}},
  };
  for (const Row& row : rows) {
    CreateJobDraft draft;
    row.fill(draft);
    // customer_name is missing from the expected dynamic_info_keys because it is a recipient field
    // and travels in target_variables instead; date and sender are shared and stay.
    const json body = buildJobRequest(draft, kId, std::nullopt).toJson();
    EXPECT_EQ(body, row.expected) << row.name << "\n" << body.dump(2);
    // Nothing but the draft decides: building again gives the same body.
    EXPECT_EQ(buildJobRequest(draft, kId, std::nullopt).toJson(), body) << row.name;
  }
  // A single-recipient template sends "single" even for two recipients.
  CreateJobDraft draft;
  applyTemplate(draft, delivery(), std::nullopt);
  // The template's rule decides before the count does, so two recipients still give "single" here.
  draft.selectedTemplate->targetSchema->allowMultiple = false;
  addTargets(draft, {target("+14155550100"), target("+14155550101")});
  EXPECT_EQ(buildJobRequest(draft, kId, std::nullopt).jobType, "single");
  // The success criteria keep the required data still collected.
  draft.selectedTemplate->successCriteriaTemplate->primary.reset();
  // email is still among the data fields this time, so it stays required although the primary goal
  // is gone.
  EXPECT_EQ(successCriteria(draft)->toJson(), json({{"required_data", {"email"}}}));
}

TEST(CreateJobDraft, ApplyingATemplateAndTheBlankChoice) {
  CreateJobDraft draft;
  // Set before the template is applied, to show that recipients and caller ID belong to the draft
  // and survive both choices.
  draft.targets = {target("+14155550100")};
  draft.callerId = "+14155550199";
  applyTemplate(draft, delivery(), std::string("Dana"));
  EXPECT_EQ(draft.objective, "Confirm the {{date}} delivery for {{customer_name}}");
  EXPECT_EQ(draft.tone, "professional");  // the template's empty tone
  // customer_name is left out although the template names it in dynamic_info_keys, because each
  // recipient has its own value for it.
  EXPECT_EQ(draft.variableKeys, (std::vector<std::string>{"date", "sender"}));
  // sender is filled from the profile's name; date has no entry at all until the user types one.
  EXPECT_EQ(draft.variableValues, (TextMap{{"sender", "Dana"}}));
  EXPECT_EQ(draft.dataFields.size(), 1u);
  EXPECT_EQ(keyLabel(draft.selectedTemplate, "order_no"), "Order number");
  // No label is declared for this field, so one is made from the key: the underscore becomes a
  // space and the first letter a capital.
  EXPECT_EQ(keyLabel(draft.selectedTemplate, "customer_name"), "Customer name");
  EXPECT_EQ(sharedKeys(draft), (std::vector<std::string>{"date", "sender"}));

  // No template means the blank choice. It takes away the data fields and variables that came with
  // the template, but leaves the objective, which the user may have edited by now.
  applyTemplate(draft, std::nullopt, std::nullopt);
  EXPECT_EQ(draft.objective, "Confirm the {{date}} delivery for {{customer_name}}");
  EXPECT_TRUE(draft.dataFields.empty());
  EXPECT_TRUE(draft.variableKeys.empty());
  EXPECT_EQ(draft.targets.size(), 1u);
  EXPECT_EQ(draft.callerId, "+14155550199");
}

TEST(CreateJobDraft, SavedAsATemplate) {
  CreateJobDraft draft;
  applyTemplate(draft, delivery(), std::nullopt);
  draft.objective = " Confirm the {{date}} delivery ";
  // The date's value, the recipient and the schedule below belong to one job only; they are set
  // here so that a leak into the template would show.
  draft.variableValues["date"] = "Friday";
  addTargets(draft, {target("+14155550100", "Ana")});
  draft.scheduledAt = utils::UtcInstant{std::chrono::seconds(1800000000)};
  draft.aiVoice = "Puck";
  // The time is handed in, so the result does not depend on when the test runs.
  const utils::UtcInstant now{std::chrono::seconds(1700000000)};

  // A system template is never replaced: a new user template with the draft's content.
  draft.selectedTemplate->isSystem = true;
  // replace is set and still has no effect on a system template: the empty id marks the result as
  // a new template.
  JobTemplate saved =
      templateFromDraft(draft, {.name = " Deliveries ", .description = "  ", .replace = true}, now);
  EXPECT_EQ(saved.templateId, "");
  EXPECT_FALSE(saved.isSystem);
  EXPECT_EQ(saved.name, "Deliveries");
  // A description of nothing but blanks is saved as none, while the name is trimmed and kept.
  EXPECT_EQ(saved.description, std::nullopt);
  // Compared with a freshly read template, so the recipient rules have to come through unchanged.
  EXPECT_EQ(saved.targetSchema, delivery().targetSchema);
  EXPECT_EQ(saved.missionTemplate->objective, "Confirm the {{date}} delivery");
  EXPECT_EQ(saved.missionTemplate->staticInfo, (TextMap{{"Company", "Acme"}}));
  EXPECT_EQ(saved.successCriteriaTemplate->requiredData, std::vector<std::string>{"email"});
  EXPECT_EQ(saved.aiVoice, "Puck");
  // No model was chosen, so none is written; the chosen voice is.
  EXPECT_EQ(saved.aiModel, std::nullopt);
  const json body = saved.toJson();
  // The whole text is searched, so the value would be found under whatever key it ended up.
  EXPECT_FALSE(body.dump().find("Friday") != std::string::npos) << "variable values stay out";
  EXPECT_FALSE(body.contains("scheduling")) << body.dump();

  // A user template is updated under its id only when the user chose to replace it.
  draft.selectedTemplate->isSystem = false;
  // replace is false unless it is asked for, so the default never overwrites the user's template.
  EXPECT_EQ(templateFromDraft(draft, {.name = "x"}, now).templateId, "");
  EXPECT_EQ(templateFromDraft(draft, {.name = "x", .replace = true}, now).templateId, "tpl_delivery");
}

TEST(CreateJobDraft, WhatTheSaveSheetStartsWith) {
  CreateJobDraft draft;
  // Null stands for nothing to replace, be it that no template is chosen or that it is a system
  // one.
  EXPECT_EQ(replaceableTemplate(draft), nullptr);
  TemplateSaveChoice blank = initialSaveChoice(draft);
  EXPECT_EQ(blank.name, "");
  EXPECT_FALSE(blank.icon || blank.category || blank.description || blank.replace);

  JobTemplate own = delivery();
  own.description = "Tomorrow's drops";
  own.icon = "truck";
  own.category = "business";
  // Assigned directly and not through applyTemplate: what the sheet starts with comes from the
  // chosen template itself.
  draft.selectedTemplate = own;
  draft.selectedTemplate->isSystem = true;
  EXPECT_EQ(replaceableTemplate(draft), nullptr) << "a system template is never replaced";
  // Name and description are held back so that a copy does not pass for the system template.
  const TemplateSaveChoice fromSystem = initialSaveChoice(draft);
  EXPECT_EQ(fromSystem.name, "") << "nor named after";
  EXPECT_EQ(fromSystem.description, std::nullopt);
  EXPECT_EQ(fromSystem.icon, "truck") << "its icon and category are offered";
  EXPECT_EQ(fromSystem.category, "business");

  draft.selectedTemplate->isSystem = false;
  // From here the template is the user's own and can be updated, so its name and description are
  // offered as well.
  ASSERT_NE(replaceableTemplate(draft), nullptr);
  const TemplateSaveChoice fromOwn = initialSaveChoice(draft);
  EXPECT_EQ(fromOwn.name, "Delivery check");
  EXPECT_EQ(fromOwn.description, "Tomorrow's drops");
  EXPECT_FALSE(fromOwn.replace) << "a new template unless the user chooses to update";
}

TEST(CreateJobDraft, DirtyTracking) {
  CreateJobDraft draft;
  // The seed records what the draft held at this moment; being dirty means differing from it, not
  // having been edited.
  DraftSeed seed = seedOf(draft);
  EXPECT_FALSE(draftIsDirty(draft, seed));
  draft.objective = "x";
  EXPECT_TRUE(draftIsDirty(draft, seed));
  draft.objective = "  ";
  EXPECT_FALSE(draftIsDirty(draft, seed));  // trimmed
  addTargets(draft, {target("+14155550100")});
  EXPECT_TRUE(draftIsDirty(draft, seed));
  // Back to the recipients of the start, so the draft is clean again although it was changed
  // twice.
  removeTarget(draft, 0);
  EXPECT_FALSE(draftIsDirty(draft, seed));
  draft.callerId = "+14155550199";
  EXPECT_TRUE(draftIsDirty(draft, seed));
  draft.callerId.reset();
  // Numbers that were pasted but not yet added count as unsaved work, since leaving would lose
  // them.
  draft.bulkNumbers = "555";
  EXPECT_TRUE(draftIsDirty(draft, seed));
  draft.bulkNumbers.clear();

  // A template applied counts as clean again, unless recipients were added since the start.
  applyTemplate(draft, delivery(), std::nullopt);
  EXPECT_TRUE(draftIsDirty(draft, seed));
  // Takes the template's content as the new starting point, so that choosing a template alone does
  // not ask the user to confirm leaving.
  seed = reseeded(draft, seed);
  EXPECT_FALSE(draftIsDirty(draft, seed));
  // The objective is untouched here; the question is noticed through the extras signature, which
  // the check below compares with the seed.
  draft.questions.push_back(JobQuestion{.question = "When?"});
  EXPECT_TRUE(draftIsDirty(draft, seed));
  EXPECT_NE(extrasSignature(draft), seed.extras);
  draft.questions.clear();
  // Reseeding does not take in recipients added since the start, so the draft stays dirty after it
  // and the user's numbers are not dropped unasked.
  addTargets(draft, {target("+14155550100")});
  seed = reseeded(draft, seed);
  EXPECT_TRUE(draftIsDirty(draft, seed));
}

TEST(CreateJobDraft, AVariableNamedByAChipOrAFailureIsListedOnce) {
  struct Row {
    const char* name;
    std::vector<std::string> listed;
    std::string key;
    std::vector<std::string> after;
  };
  const Row rows[] = {
      {"a shared variable not listed yet", {"date"}, "sender", {"date", "sender"}},
      {"one listed already", {"date", "sender"}, "date", {"date", "sender"}},
      // Recipient fields have their own values per recipient.
      {"a recipient field", {"date"}, "order_no", {"date"}},
      {"a recipient field named like a name", {}, "customer_name", {}},
  };
  for (const Row& row : rows) {
    CreateJobDraft draft;
    // Set directly instead of applied, so that variableKeys holds just what the row lists.
    draft.selectedTemplate = delivery();
    draft.variableKeys = row.listed;
    // A new key goes to the end; one that is listed already, or that is a recipient field of the
    // template, leaves the list alone.
    listVariableKey(draft, row.key);
    EXPECT_EQ(draft.variableKeys, row.after) << row.name;
  }
}

TEST(CreateJobDraft, PastedNumbersAreSortedBeforeTheyAreAdded) {
  JobTemplate two = delivery();
  // With one recipient present there is room for one more, so the second pasted number is the one
  // that goes over the limit.
  two.targetSchema->maxTargets = 2;
  struct Row {
    const char* name;
    std::optional<JobTemplate> chosen;
    std::vector<std::string> present;
    std::string pasted;
    std::vector<std::string> accepted;
    // Each entry holds the text as pasted, the reason to show, and whether it is a duplicate; a
    // duplicate has no reason text.
    std::vector<BulkNumbersPreview::Skipped> skipped;
    bool addable;
    std::string remaining;
  };
  // Taken from the catalog and not written out, so the rows keep to its wording.
  const std::string invalid = t().jobsCreateJobInvalidPhone();
  // Line breaks, commas and semicolons separate entries but spaces do not, which is why "+44 20
  // 7946 0958" stays one number. Blank entries are dropped without being reported as skipped.
  const Row rows[] = {
      {"lines, commas and semicolons",
       std::nullopt,
       {},
       "(415) 555-0134\n+44 20 7946 0958, +1 415 555 0100;",
       {"+14155550134", "+442079460958", "+14155550100"},
       {},
       true,
       ""},
      {"blank entries are no entries", std::nullopt, {}, " \n ,, ;", {}, {}, false, ""},
      {"a number already a recipient, and one pasted twice",
       std::nullopt,
       {"+14155550134"},
       "+1 415-555-0134\n+14155550100\n(415) 555-0100",
       {"+14155550100"},
       {{"+1 415-555-0134", "", true}, {"(415) 555-0100", "", true}},
       true,
       ""},
      {"only duplicates still add: they leave the paste",
       std::nullopt,
       {"+14155550134"},
       "+14155550134",
       {},
       {{"+14155550134", "", true}},
       true,
       ""},
      {"no number stays in the paste with its reason",
       std::nullopt,
       {},
       "12\n+14155550100\nAna",
       {"+14155550100"},
       {{"12", invalid, false}, {"Ana", invalid, false}},
       true,
       "12\nAna"},
      {"beyond the template's limit",
       two,
       {"+14155550134"},
       "+14155550100, +14155550101",
       {"+14155550100"},
       {{"+14155550101", t().jobsTargetCapReached(2), false}},
       true,
       "+14155550101"},
      {"nothing to add", std::nullopt, {}, "12", {}, {{"12", invalid, false}}, false, "12"},
  };
  for (const Row& row : rows) {
    CreateJobDraft draft;
    // Row by row the draft is built from scratch, as the preview weighs the paste against both the
    // template's limit and the recipients already there.
    draft.selectedTemplate = row.chosen;
    for (const std::string& phone : row.present) draft.targets.push_back(target(phone));
    draft.bulkNumbers = row.pasted;
    const BulkNumbersPreview preview = previewBulkNumbers(t(), draft, "US");
    EXPECT_EQ(preview.accepted, row.accepted) << row.name;
    EXPECT_EQ(preview.skipped, row.skipped) << row.name;
    // Duplicates alone make the paste addable, since adding clears them out of it; a text that
    // holds only invalid entries changes nothing and is not addable.
    EXPECT_EQ(preview.addable(), row.addable) << row.name;
    // What stays are the entries skipped for another reason than being a duplicate, one per line:
    // "12\n+14155550100\nAna" leaves "12\nAna".
    EXPECT_EQ(preview.remainingInput(), row.remaining) << row.name;
    // One target per accepted number; skipped entries never become recipients.
    EXPECT_EQ(preview.targets().size(), row.accepted.size()) << row.name;
  }
}

}  // namespace
}  // namespace velmora::jobs
