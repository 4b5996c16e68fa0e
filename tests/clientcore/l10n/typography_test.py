"""Typography of the translated catalogs, checked over every text of their sources. The checks of Italian,
Dutch, Polish, Portuguese and Brazilian Portuguese are skipped while their catalog is not written. Over every
catalog: no plural "one" form writes a literal count that a count other than 1 would show."""
import glob
import json
import os
import re
import sys
import unittest

SOURCES = os.environ.get("VELMORA_L10N_SOURCES", os.path.join(os.path.dirname(__file__), "../../../clientcore/l10n"))
TOOLS = os.environ.get("VELMORA_L10N_TOOLS", os.path.join(SOURCES, "tools"))
sys.path.insert(0, TOOLS)
import message_format as mf  # noqa: E402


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


# The counts of each language's "one" category (ICU's, which a C++ test checks).
with open(os.path.join(TOOLS, "plural_one_counts.json"), encoding="utf-8") as _f:
    ONE_COUNTS = json.load(_f)


def _forms(choice):
    return list(choice.forms.items()) if isinstance(choice.forms, dict) else list(choice.forms)


def _literal(nodes):
    return "".join(n.text for n in nodes if isinstance(n, mf.Literal))


def _inserts(nodes, name):
    return any(isinstance(n, mf.Argument) and n.name == name for n in nodes)


def literal_counts_in_one_forms(locale, text):
    """The one forms of `text` that write a number where the count stands although a count other than 1
    reaches them: exactly 0 and 2 take their own forms when present, every other count its category."""
    counts = ONE_COUNTS[locale.split("_")[0]]
    found = []

    def walk(nodes):
        for node in nodes:
            if not isinstance(node, mf.Choice):
                continue
            names = [name for name, _ in _forms(node)]
            for name, sub in _forms(node):
                if node.kind == "plural" and name == "one":
                    others = [n for n in counts
                              if n != 1 and not (n == 0 and "zero" in names) and not (n == 2 and "two" in names)]
                    literal = _literal(sub)
                    writes = re.search(r"(?<![\d.,])1(?![\d.,])", literal) or (
                        re.search(r"\d", literal) and not _inserts(sub, node.name))
                    if others and writes:
                        found.append(literal)
                walk(sub)

    walk(mf.parse(text))
    return found


# Portuguese texts that Brazilian Portuguese inherits, and the European word each had that reads wrong, or
# means something else, in Brazil.
PORTUGUESE_SHARED = {
    "commonReconnect": "ligar", "uiErrorOpenLink": "ligação",
    "settingsIntegrationsscreenGoogleAccountDisconnected": "desligada",
    "settingsIntegrationsscreenNotionAccountDisconnected": "desligada", "settingsRowAbout": "acerca",
    "settingsLanguageSystemDefault": "predefinição", "commonSubscribe": "subscrever",
    "commonSkipForNow": "por agora", "inboundAgentPresetMessageTitle": "registar",
    "inboundAgentPresetQuoteTitle": "recolher", "jobsTemplateDataFieldsTitle": "recolher",
    "jobsTemplateConstraintsDoNotShareTitle": "partilhar", "jobsTemplateNameExampleHint": "marcação",
    "commonCountryKuwait": "koweit", "integrationsScreenCouldNotOpenBrowser": "browser",
    "planChangeFinishPaymentBody": "browser", "planChangeSwitchCheckoutBody": "browser",
    "passkeyErrorMissingGoogleSignIn": "inicie sessão", "devicesDevicemanagementscreenSignOutInstead": "terminar sessão",
    "authErrorEmailTaken": "a ser utilizado", "transcriptSpeakerOtherParty": "interveniente",
    "regulatoryRecoveryCheck": "submissão", "authMfaSwitchToBackup": "usar antes", "passkeyErrorDomainNotAssociated": "esta app",
}
# The controls of the AI in a call, which Turkish calls "yapay zekâ" as every other text does.
TURKISH_IN_CALL_AI = ("prepaidAddAi", "prepaidAddAiAdding", "prepaidAddAiConnecting", "prepaidAddAiDidNotJoin",
                      "prepaidAddAiFailed", "prepaidAddAiUncertain", "prepaidDropAi", "prepaidDropAiRemoving",
                      "prepaidQuoteLiveAi")
# The two Japanese texts that the reference documents fix with "あなた"; every other leaves the subject out.
JAPANESE_FIXED_YOU = {"biometricConsentIntro", "settingsVoicerecognitionsettingsscreenThisWillRemoveYourVoiceSampl"}


class SharedAndPlainWording(unittest.TestCase):
    def test_portuguese_texts_that_brazil_inherits_read_right_in_both(self):
        pt, br = texts("pt"), texts("pt_BR")
        for key, word in PORTUGUESE_SHARED.items():
            with self.subTest(key=key):
                self.assertNotIn(key, br, "inherited, not overridden")
                self.assertIsNone(re.search(r"(?<!\w)" + re.escape(word) + r"(?!\w)", pt[key].lower()), pt[key])
        # The deletion screen's support button says what the settings help row says.
        self.assertEqual(pt["restoreContactSupportButton"], pt["settingsRowHelp"])

    def test_turkish_in_call_ai_controls_say_yapay_zeka(self):
        tr = texts("tr")
        for key in TURKISH_IN_CALL_AI:
            with self.subTest(key=key):
                self.assertIn("yapay zekâ", tr[key].lower())
                self.assertIsNone(re.search(r"\bAI\b", tr[key]), tr[key])

    def test_japanese_texts_leave_the_subject_out(self):
        for key, text in texts("ja").items():
            if key in JAPANESE_FIXED_YOU:
                continue
            with self.subTest(key=key):
                self.assertNotIn("あなた", text)


class Typography(unittest.TestCase):
    def test_the_one_form_check_catches_a_literal_count_that_another_count_reaches(self):
        cases = [
            ("fr", "{n, plural, one{1 crédit facturé} other{{n} crédits facturés}}", True),
            ("fr", "{n, plural, one{{n} crédit facturé} other{{n} crédits facturés}}", False),
            ("fr", "{n, plural, zero{aucun crédit} one{1 crédit} other{{n} crédits}}", False),
            ("fr", "{n, plural, one{{n} emplacement de 30 jours} other{{n} emplacements}}", False),
            ("fr", "{n, plural, one{Un crédit} other{{n} crédits}}", False),
            ("pt_BR", "{n, plural, one{1 mensagem} other{{n} mensagens}}", True),
            ("en", "{n, plural, one{1 credit charged} other{{n} credits charged}}", False),
            ("de", "{n, plural, one{1 Credit} other{{n} Credits}}", False),
        ]
        for locale, text, caught in cases:
            with self.subTest(locale=locale, text=text):
                self.assertEqual(bool(literal_counts_in_one_forms(locale, text)), caught)

    def test_no_one_form_writes_a_count_that_another_count_would_show(self):
        for path in sorted(glob.glob(os.path.join(SOURCES, "app_*.json"))):
            locale = os.path.basename(path)[len("app_"):-len(".json")]
            with open(path, encoding="utf-8") as f:
                data = json.load(f)
            for key, text in data.items():
                if key.startswith("@") or not isinstance(text, str):
                    continue
                with self.subTest(locale=locale, key=key):
                    self.assertEqual(literal_counts_in_one_forms(locale, text), [], text)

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
