"""Typography of the translated catalogs, checked over every text of their sources. The checks of Italian,
Dutch, Polish, Portuguese and Brazilian Portuguese are skipped while their catalog is not written."""
import json
import os
import re
import unittest

SOURCES = os.environ.get("VELMORA_L10N_SOURCES", os.path.join(os.path.dirname(__file__), "../../../clientcore/l10n"))


def texts(locale):
    with open(os.path.join(SOURCES, f"app_{locale}.json"), encoding="utf-8") as f:
        data = json.load(f)
    return {k: v for k, v in data.items() if not k.startswith("@")}


def written(locale):
    return os.path.exists(os.path.join(SOURCES, f"app_{locale}.json"))


# The texts that keep a straight apostrophe or straight quotes by their language's conventions.
ITALIAN_STRAIGHT_APOSTROPHE = {
    "actionsFabChatWithAi", "billingCancelDialogTitle", "billingCancelSubscription", "billingKeepSubscription",
    "billingManageAppStore", "billingResumeSubscription", "biometricConsentCheckbox", "consentLabelEula",
    "dialogTrayHideBannerBody", "inboundAgentFieldBusinessName", "inboundAgentRoutingAlwaysAi",
    "inboundCollectedAppointmentTime", "legalConsentEula", "recordingOptOutRemoveConfirmBody",
    "recordingResponsibilityCheckbox", "recordingResponsibilityPoint4", "restoreScheduledTitle", "restoreTitle",
    "settingsSubtitleConnectGoogle",
}
DUTCH_STRAIGHT_APOSTROPHE = {"calendarCalendarsTitle", "calendarFilterAll", "calendarLoadCalendarsFailed",
                             "calendarViewCalendarsTooltip", "dialogTrayHideBannerBody"}
# Marks none of the five languages uses: the em dash and the exclamation mark.
NEVER = ("\u2014", "!")
# The user's pronouns and possessives, which Polish always writes with a capital.
POLISH_PRONOUNS = re.compile(r"\b(ty|ci|cię|ciebie|twój|twoja|twoje|twojego|twojej|twoim|twoich|twoją|twojemu)\b")


# Spaces that may stand before French high punctuation: an ordinary one or a no-break one.
FRENCH_SPACES = " \u00a0\u202f"


class Typography(unittest.TestCase):
    def test_german_and_spanish_never_use_the_straight_apostrophe(self):
        for locale in ("de", "es"):
            for key, text in texts(locale).items():
                self.assertNotIn("'", text, f"{locale} {key}: {text}")

    def test_german_quotes_are_low_and_high(self):
        for key, text in texts("de").items():
            for mark in ("\u201d", "\u00ab", "\u00bb"):
                self.assertNotIn(mark, text, f"de {key}: {text}")
            self.assertEqual(text.count("\u201e"), text.count("\u201c"), f"de {key}: {text}")

    def test_spanish_quotes_are_angle_quotes_with_at_most_two_exceptions(self):
        curly = [k for k, t in texts("es").items() if "\u201c" in t]
        self.assertLessEqual(len(curly), 2, curly)
        for key, text in texts("es").items():
            self.assertNotIn("\u201e", text, f"es {key}: {text}")
            self.assertEqual(text.count("\u00ab"), text.count("\u00bb"), f"es {key}: {text}")

    def test_french_puts_a_space_inside_quotes_and_before_high_punctuation(self):
        for key, text in texts("fr").items():
            for match in re.finditer("\u00ab", text):
                after = text[match.end():match.end() + 1]
                self.assertIn(after, FRENCH_SPACES, f"fr {key}: no space after «: {text}")
            for match in re.finditer("[»?]", text):
                before = text[match.start() - 1:match.start()] if match.start() > 0 else " "
                nxt = text[match.end():match.end() + 1]
                if match.group() == "?" and nxt not in ("", " ", "\n", "\u00a0", "}", "»", ")"):
                    continue  # a query string or similar, not a question mark
                self.assertIn(before, FRENCH_SPACES + "{}", f"fr {key}: no space before {match.group()}: {text}")
            for match in re.finditer(":", text):
                nxt = text[match.end():match.end() + 1]
                if nxt not in ("", " ", "\n", "\u00a0"):
                    continue  # a time, a URL or a shortcut
                before = text[match.start() - 1:match.start()] if match.start() > 0 else " "
                self.assertIn(before, FRENCH_SPACES + "}", f"fr {key}: no space before ':': {text}")

    def test_the_product_word_and_running_actions(self):
        for locale in ("de", "es", "fr"):
            for key, text in texts(locale).items():
                self.assertNotIn("...", text, f"{locale} {key}: three dots instead of …: {text}")
                for word in re.findall(r"(?i)\bvelmora\b", text):
                    self.assertEqual(word, "Velmora", f"{locale} {key}: {text}")


class FiveLanguages(unittest.TestCase):
    """Italian, Dutch, Polish, Portuguese and Brazilian Portuguese."""

    def sources(self, *locales):
        found = [loc for loc in locales if written(loc)]
        if not found:
            self.skipTest(f"none of the catalogs {', '.join(locales)} is written yet")
        return {loc: texts(loc) for loc in found}

    def test_marks_they_never_use(self):
        for locale, catalog in self.sources("it", "nl", "pl", "pt", "pt_BR").items():
            for key, text in catalog.items():
                for mark in NEVER:
                    self.assertNotIn(mark, text, f"{locale} {key}: {text}")
                self.assertNotIn("\u00a0", text, f"{locale} {key}: a no-break space: {text}")
                if key != "developerScreenApiKeyPrefix" or locale != "it":
                    self.assertNotIn("...", text, f"{locale} {key}: three dots instead of …: {text}")
                for word in re.findall(r"(?i)\bvelmora\b", text):
                    self.assertEqual(word, "Velmora", f"{locale} {key}: {text}")

    def test_apostrophes(self):
        allowed = {"it": ITALIAN_STRAIGHT_APOSTROPHE, "nl": DUTCH_STRAIGHT_APOSTROPHE}
        for locale, catalog in self.sources("it", "nl", "pl", "pt", "pt_BR").items():
            for key, text in catalog.items():
                if locale in ("pl", "pt"):
                    self.assertNotIn("\u2019", text, f"{locale} {key}: {text}")
                if key not in allowed.get(locale, ()):
                    self.assertNotIn("'", text, f"{locale} {key}: a straight apostrophe: {text}")

    def test_quotation_marks(self):
        straight_quotes = {"dialogTrayHideBannerBody"}
        for locale, catalog in self.sources("it", "nl", "pl", "pt", "pt_BR").items():
            for key, text in catalog.items():
                if key not in straight_quotes or locale in ("pl", "nl"):
                    self.assertNotIn('"', text, f"{locale} {key}: straight quotes: {text}")
                if locale == "pl":
                    for mark in ("\u201c", "\u00ab", "\u00bb", "\u2018"):
                        self.assertNotIn(mark, text, f"pl {key}: only „…” quotes: {text}")
                    self.assertEqual(text.count("\u201e"), text.count("\u201d"), f"pl {key}: {text}")
                if locale == "pt_BR":
                    self.assertNotIn("\u00ab", text, f"pt_BR {key}: {text}")
                if locale in ("it", "pt"):
                    self.assertEqual(text.count("\u00ab"), text.count("\u00bb"), f"{locale} {key}: {text}")
                    self.assertEqual(text.count("\u201c"), text.count("\u201d"), f"{locale} {key}: {text}")

    def test_polish_capitalises_the_users_pronouns(self):
        for key, text in self.sources("pl").get("pl", {}).items():
            self.assertIsNone(POLISH_PRONOUNS.search(text), f"pl {key}: {text}")


if __name__ == "__main__":
    unittest.main()
