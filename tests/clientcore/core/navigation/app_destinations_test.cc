// The destination table of the Build tab's search, in English and in the pseudo-locale: its fixed rows, what
// a query keeps and in which order, and which locations replace the current one and which are pushed.
#include "clientcore/core/navigation/app_destinations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clientcore/l10n/generated/app_localizations_en.h"
#include "clientcore/l10n/generated/app_localizations_en_xa.h"

namespace velmora {
namespace {

// Reduces rows to their paths, which do not change with the language, so one expected list serves
// both the English and the pseudo-locale table. Order and duplicates are kept, so comparing the
// result also checks the sequence of the rows.
std::vector<std::string> pathsOf(const std::vector<AppDestination>& rows) {
  std::vector<std::string> paths;
  for (const AppDestination& row : rows) paths.push_back(row.path);
  return paths;
}

// Serves twice: as the whole table, and as the expected result of queries that filter nothing out.
// Position matters, because the tests index rows by number: counting from 0, "/actions" is 1,
// "/job/create" is 13 and "/settings/security" is 31. A row inserted in the middle shifts those
// indexes as well as the size of 39.
const std::vector<std::string> kAllPaths = {
    "/dashboard",
    "/actions",
    "/calendar",
    "/phone",
    "/build",
    "/profile",
    "/build/ai_receptionist",
    "/build/ai_assistant",
    "/build/meeting_recorder",
    "/build/recruiting_outreach",
    "/build/calling",
    "/build/sms",
    "/jobs",
    "/job/create",
    "/job-templates",
    "/inbound-agents",
    "/inbound-agent-templates",
    "/inbound-agents/recording-optouts",
    "/mcp-marketplace",
    "/chat",
    "/profile?tab=1",
    "/profile/select-number",
    "/settings",
    "/onboarding/outcomes?edit=1",
    "/settings/notifications",
    "/settings/voicemail",
    "/settings/reminders",
    "/settings/recording",
    "/settings/ai-voice",
    "/settings/assistant-tools",
    "/settings/integrations",
    "/settings/security",
    "/settings/devices",
    "/settings/passkeys",
    "/settings/mfa",
    "/settings/change-password",
    "/settings/change-email",
    "/settings/language",
    "/settings/about",
};

TEST(AppDestinations, TheTableHoldsEveryDestinationInItsFixedOrder) {
  AppLocalizationsEn en;
  const std::vector<AppDestination> rows = appDestinations(en);
  // Stops the test here when the size is wrong, since the fixed indexes below, up to 32, would
  // otherwise read past the end of a shorter vector.
  ASSERT_EQ(rows.size(), 39u);
  EXPECT_EQ(pathsOf(rows), kAllPaths);
  // A few rows whole: the breadcrumbs name where the page lives.
  EXPECT_EQ(rows[1], (AppDestination{"Outcomes", "Activity", "/actions"}));
  EXPECT_EQ(rows[9], (AppDestination{"Outgoing AI calls", "Build", "/build/recruiting_outreach"}));
  // A page nested two levels deep carries both parents in its breadcrumb, joined by " › ".
  EXPECT_EQ(rows[13], (AppDestination{"New call task", "Build › Outgoing AI calls", "/job/create"}));
  EXPECT_EQ(rows[31], (AppDestination{"Security", "Settings", "/settings/security"}));
  EXPECT_EQ(rows[32], (AppDestination{"Devices", "Settings › Security", "/settings/devices"}));
  AppLocalizationsEnXa xa;
  const std::vector<AppDestination> pseudo = appDestinations(xa);
  EXPECT_EQ(pathsOf(pseudo), kAllPaths) << "the same rows in every language";
  EXPECT_EQ(pseudo[31].label, xa.settingsSectionSecurity());
  // Guards the line above against passing for the wrong reason: if both catalogs held the same
  // text, the label could come from either.
  EXPECT_NE(pseudo[31].label, rows[31].label);
}

TEST(AppDestinations, AQueryKeepsTheRowsWhoseNameContainsItInTableOrder) {
  AppLocalizationsEn en;
  AppLocalizationsEnXa xa;
  // `texts` is a borrowed pointer to one of the two catalogs on the test's stack, which outlive
  // the list of cases.
  struct Case {
    const AppLocalizations* texts;
    std::string query;
    std::vector<std::string> paths;
    const char* why;
  };
  // Matching is by substring of the label after both sides are lower-cased. "cal" therefore finds
  // row 9, "Outgoing AI calls", and row 13, "New call task", although neither path contains it,
  // and "ai" finds row 9 too.
  const std::vector<Case> cases = {
      {&en, "", kAllPaths, "a blank query keeps every row"},
      {&en, "   ", kAllPaths, "only blanks"},
      {&en, "  SeCuRiTy\t", {"/settings/security"}, "trimmed, any case; breadcrumbs are not searched"},
      {&en,
       "cal",
       {"/calendar", "/build/recruiting_outreach", "/build/calling", "/jobs", "/job/create",
        "/settings/reminders", "/settings/recording"},
       "table order, no ranking"},
      {&en,
       "ai",
       {"/build/ai_receptionist", "/build/ai_assistant", "/build/recruiting_outreach", "/jobs",
        "/inbound-agents", "/chat", "/settings/voicemail", "/settings/ai-voice", "/settings/change-email"},
       "inside words too (voicemail, e-mail)"},
      {&en, "settings", {"/settings"}, "\"Settings ›\" breadcrumbs do not match"},
      {&en, "/settings", {}, "paths are not searched"},
      {&en, "zzz", {}, "nothing"},
      {&xa, "šëçüŕïţÿ", {"/settings/security"}, "pseudo-locale letters"},
      {&xa, "ŠËÇÜŔÏŢŸ", {"/settings/security"}, "lower-cased beyond ASCII"},
      {&xa, "security", {}, "the English text is not in the pseudo catalog"},
      {&xa, "\u27e6", kAllPaths, "the wrapper of every pseudo text"},
      {&xa,
       "äï",
       {"/build/ai_receptionist", "/build/ai_assistant", "/build/recruiting_outreach", "/jobs",
        "/inbound-agents", "/chat", "/settings/voicemail", "/settings/ai-voice", "/settings/change-email"},
       "the same rows as in English"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.why) + ": '" + c.query + "'");
    EXPECT_EQ(pathsOf(matchAppDestinations(*c.texts, c.query)), c.paths);
  }
  // Only the ends are trimmed; the blank between the words stays, so a query of several words
  // still has to match a label with its spacing.
  EXPECT_EQ(normalizeDestinationQuery("  Ünïcode Ä "), "ünïcode ä");
}

// Tab roots match exactly once the query is cut off: "/profile?tab=1" replaces the location, but
// "/profile/select-number" and "/dashboard/x" are pushed. "/build" is the exception, because its
// subpages such as "/build/sms" replace the location too.
TEST(AppDestinations, TabRootsAndWorkflowsReplaceTheLocationOtherPagesArePushed) {
  const std::vector<std::pair<std::string, DestinationOpen>> cases = {
      {"/build", DestinationOpen::go},
      {"/build/sms", DestinationOpen::go},
      {"/dashboard", DestinationOpen::go},
      {"/actions", DestinationOpen::go},
      {"/calendar", DestinationOpen::go},
      {"/phone", DestinationOpen::go},
      {"/profile", DestinationOpen::go},
      {"/profile?tab=1", DestinationOpen::go},
      {"/profile/select-number", DestinationOpen::push},
      {"/settings/devices", DestinationOpen::push},
      {"/settings", DestinationOpen::push},
      {"/onboarding/outcomes?edit=1", DestinationOpen::push},
      {"/chat", DestinationOpen::push},
      {"/dashboard/x", DestinationOpen::push},
  };
  for (const auto& [path, open] : cases) EXPECT_EQ(destinationOpenFor(path), open) << path;
}

}  // namespace
}  // namespace velmora
