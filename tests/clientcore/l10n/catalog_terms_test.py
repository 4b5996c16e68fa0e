"""Wording that must hold across whole catalogs, checked over every text of the sources: one word per thing
(clientcore/l10n/glossary.json), one form of address per area, Portuguese texts that Brazilian Portuguese
inherits reading right in Brazil too, and Turkish spellings. Each check is first shown, on a small table, to
catch the fault it is there for."""
import json
import os
import re
import unittest

SOURCES = os.environ.get("VELMORA_L10N_SOURCES", os.path.join(os.path.dirname(__file__), "../../../clientcore/l10n"))

# Languages that write a term as a word of its own: there the term starts a word. German and Dutch join it into
# compounds ("Nummernbestellung"), Arabic joins articles and prepositions to it, and Chinese, Japanese and
# Korean write no spaces or attach particles.
SPACED = {"es", "fr", "it", "pl", "pt", "pt_BR", "tr"}


def read(locale):
    with open(os.path.join(SOURCES, f"app_{locale}.json"), encoding="utf-8") as f:
        return json.load(f)


def texts(locale):
    """Every text a catalog shows, those it inherits included."""
    data = read(locale)
    out = texts(data["@@extends"]) if "@@extends" in data else {}
    out.update({k: v for k, v in data.items() if not k.startswith("@")})
    return out


with open(os.path.join(SOURCES, "glossary.json"), encoding="utf-8") as _f:
    GLOSSARY = {k: v for k, v in json.load(_f).items() if not k.startswith("@")}


def _without_placeholders(text):
    return re.sub(r"\{[^{}]*\}", "", text)


def term_pattern(locale, term):
    return re.compile((r"(?<!\w)(?:" if locale in SPACED else "(?:") + term + ")", re.I)


def other_words(glossary, english, catalogs):
    """(thing, locale, key) of every text whose English names a thing of the glossary and whose translation
    says it with another word."""
    found = []
    for thing, entry in glossary.items():
        named = re.compile(entry["english"], re.I)
        keys = [k for k, text in english.items()
                if k not in entry.get("notKeys", ()) and named.search(_without_placeholders(text))]
        for locale, term in entry["terms"].items():
            if locale not in catalogs:
                continue
            pattern = term_pattern(locale, term)
            allowed = entry.get("exceptions", {}).get(locale, {})
            for key in keys:
                text = catalogs[locale].get(key)
                if text is not None and key not in allowed and not pattern.search(text):
                    found.append((thing, locale, key))
    return found


# The form of address of an area: the keys of the area (a pattern of key names), the register its catalog
# keeps there, and the keys that speak otherwise by design.
GERMAN_INFORMAL = re.compile(r"\b(du|dich|dir|dein\w*|Du|Dich|Dir|Dein\w*|Sieh|Prüfe)\b")
GERMAN_FORMAL = re.compile(r"\b(Sie|Ihnen|Ihr|Ihre|Ihren|Ihrem|Ihrer|Ihres)\b")
# The second person plural (siz) endings of Turkish: possessives and verbs ("numaralarınız", "yapabilirsiniz").
TURKISH_FORMAL = re.compile(r"\w(ınız|iniz|unuz|ünüz)")
PORTUGUESE_INFORMAL = re.compile(r"(?i)\b(tu|teu|tua|teus|tuas|contigo)\b")
CHINESE_INFORMAL = re.compile("你")

JOBS = r"^(jobs|job[A-Z])"
REGISTERS = [
    # locale, area, keys of the area, the marks of the register it does not use, the keys named otherwise
    ("de", "jobs", JOBS, GERMAN_INFORMAL, {}),
    ("de", "number orders", r"^numberOrder", GERMAN_INFORMAL, {}),
    ("de", "regulatory documents", r"^regulatory", GERMAN_INFORMAL, {}),
    ("de", "receptionist", r"^(receptionist|inboundAgent)", GERMAN_FORMAL, {
        "inboundAgentGreetingHint": "what the receptionist says to a caller",
        "inboundAgentPreset\\w*Description": "the built-in templates speak to the business with Sie",
    }),
    ("tr", "number orders", r"^numberOrder", TURKISH_FORMAL, {}),
    ("tr", "regulatory documents", r"^(regulatory|numberRequirements)", TURKISH_FORMAL, {}),
    ("pt", "every area", r"", PORTUGUESE_INFORMAL, {
        "callShareSpeakerYou": "the speaker label \"Tu\" of the reference text",
        "navigationYou": "the speaker label \"Tu\" of the reference text",
    }),
    ("zh", "jobs", JOBS, CHINESE_INFORMAL, {}),
    ("zh_Hans", "jobs", JOBS, CHINESE_INFORMAL, {}),
]


def register_departures(registers, catalogs):
    """(locale, area, key) of every text that speaks to the user in the register its area does not use."""
    found = []
    for locale, area, keys, other, named in registers:
        if locale not in catalogs:
            continue
        for key, text in catalogs[locale].items():
            if not re.match(keys, key) or any(re.fullmatch(p, key) for p in named):
                continue
            if other.search(text):
                found.append((locale, area, key))
    return found


# Words and forms of European Portuguese that read wrong in Brazil, or mean something else there: a text that
# Brazilian Portuguese inherits from the Portuguese catalog uses none of them.
EUROPEAN_ONLY = [
    (r"\bregist(o|os|ar)\b", "registro"), (r"\bdeixa(m)? de poder\b", "não poderá(ão) mais"),
    (r"\b\w+ámos\b", "past tense without the accent (enviamos)"), (r"\bencomenda", "pedido"),
    (r"\bguardad[oa]s?\b", "salvo"), (r"\b(desta|nesta|da|na|esta) app\b(?! store)", "app is masculine"),
    (r"\bpredefini", "padrão"), (r"\bfoi desligad[oa]\b", "desconectado"), (r"\bmantêm-se\b", "continuam"),
    (r"\bo operador\b", "a operadora"), (r"\bpode ser anulad", "desfeito"), (r"\becrã", "tela"),
    (r"\btelemóve", "celular"), (r"\bficheiro", "arquivo"), (r"\butilizador", "usuário"), (r"\bpartilh", "compartilhar"),
    (r"\bligação\b", "a call in Brazil"), (r"\bacerca\b", "sobre"), (r"\bsubscrev", "assinar"),
    (r"\bpor agora\b", "por enquanto"), (r"\bbrowser\b", "navegador"), (r"\binicie sessão\b", "faça login"),
    (r"\bterminar sessão\b", "sair"), (r"\binterveniente", "participante"), (r"\bsubmiss", "envio"),
    (r"\bkoweit\b", "Kuwait"), (r"\bmarcação\b", "agendamento"), (r"\bcontacto", "contato"), (r"\bequipa\b", "equipe"),
]


def european_words(text):
    return [word for word, _ in EUROPEAN_ONLY if re.search(word, text, re.I)]


def inherited(portuguese, brazilian):
    """The Portuguese texts that the Brazilian catalog shows unchanged."""
    return {k: v for k, v in portuguese.items() if not k.startswith("@") and k not in brazilian}


# Turkish doubles the d of "ret" (refusal) before a vowel: "reddi", "reddini", "reddetti".
TURKISH_RET = re.compile(r"\bret(i|e|in|ini|ine|inde|ten)\b", re.I)


class Glossary(unittest.TestCase):
    def test_another_word_for_a_thing_of_the_glossary_is_found(self):
        glossary = {"call task": {"english": r"\bcall tasks?\b", "terms": {"de": "Anrufauftr[aä]g", "zh": "呼叫委托"}},
                    "plan": {"english": r"\bplans?\b", "notKeys": ["callPlan"], "terms": {"de": "Tarif"},
                             "exceptions": {"de": {"oldPlan": "why"}}}}
        english = {"discard": "Look in your call tasks before you create it again.", "switch": "Switch to {plan}?",
                   "callPlan": "Call plan", "oldPlan": "Your plan ended", "keep": "Keep current plan"}
        cases = [
            ("de", "discard", "Sieh in deinen Anrufaufgaben nach.", True),
            ("de", "discard", "Sehen Sie in Ihren Anrufaufträgen nach.", False),
            ("zh", "discard", "再次创建前请先查看你的通话任务。", True),
            ("zh", "discard", "再次创建前请先查看您的呼叫委托。", False),
            ("de", "keep", "Aktuellen Plan behalten", True),
            ("de", "keep", "Aktuellen Tarif behalten", False),
            ("de", "switch", "Zu {plan} wechseln?", False),  # the placeholder's name is no word of the text
            ("de", "callPlan", "Anrufplan", False),
            ("de", "oldPlan", "Dein Abo ist beendet", False),
        ]
        for locale, key, text, caught in cases:
            with self.subTest(locale=locale, text=text):
                found = other_words(glossary, {key: english[key]}, {locale: {key: text}})
                self.assertEqual(bool(found), caught, found)

    def test_every_catalog_names_each_thing_with_its_word(self):
        english = texts("en")
        catalogs = {loc: texts(loc) for entry in GLOSSARY.values() for loc in entry["terms"]}
        found = other_words(GLOSSARY, english, catalogs)
        self.assertEqual([f"{loc} {key} ({thing}): {catalogs[loc][key]}" for thing, loc, key in found], [])

    def test_the_glossary_names_only_keys_the_catalogs_have(self):
        english = texts("en")
        for thing, entry in GLOSSARY.items():
            for key in entry.get("notKeys", []):
                self.assertIn(key, english, thing)
            for locale, keys in entry.get("exceptions", {}).items():
                for key in keys:
                    self.assertIn(key, english, f"{thing} {locale}")


class FormOfAddress(unittest.TestCase):
    def test_a_text_in_the_other_register_of_its_area_is_found(self):
        cases = [
            ("de", "numberOrderDiscardBody", "Falls ja, erscheint die Nummer unter deinen Nummern.", True),
            ("de", "numberOrderDiscardBody", "Falls ja, erscheint die Nummer unter Ihren Nummern.", False),
            ("de", "jobsSubmissionDiscardBody", "Sieh in deinen Anrufaufträgen nach.", True),
            ("de", "receptionistPreviewRecoveryResetBody", "Ihre Anrufergebnisse bleiben unverändert.", True),
            ("de", "receptionistPreviewRecoveryResetBody", "Deine Anrufergebnisse bleiben unverändert.", False),
            ("de", "inboundAgentPresetTradesDescription", "Serviceanfragen für Ihre Handwerker sammeln.", False),
            ("de", "settingsTitle", "Ihre Einstellungen", False),  # an area no register is stated for here
            ("tr", "numberOrderDiscardBody", "Aldıysa numara numaralarınız arasında görünür.", True),
            ("tr", "numberOrderDiscardBody", "Aldıysa numara numaraların arasında görünür.", False),
            ("tr", "regulatoryRecoveryDiscardBody", "Operatörün belgelerinizi alıp almadığını bilemiyoruz.", True),
            ("pt", "billingCancelledToast", "A tua subscrição foi cancelada.", True),
            ("pt", "billingCancelledToast", "A sua subscrição foi cancelada.", False),
            ("zh", "jobsSubmissionDiscardBody", "再次创建前请先查看你的呼叫委托。", True),
            ("zh", "jobsSubmissionDiscardBody", "再次创建前请先查看您的呼叫委托。", False),
            ("zh", "receptionistPreviewRecoveryResetBody", "你的通话结果和积分记录保持不变。", False),
        ]
        for locale, key, text, caught in cases:
            with self.subTest(locale=locale, text=text):
                self.assertEqual(bool(register_departures(REGISTERS, {locale: {key: text}})), caught)

    def test_every_area_keeps_its_form_of_address(self):
        catalogs = {loc: texts(loc) for loc, *_ in REGISTERS}
        found = register_departures(REGISTERS, catalogs)
        self.assertEqual([f"{loc} {key} ({area}): {catalogs[loc][key]}" for loc, area, key in found], [])


class BrazilianInheritance(unittest.TestCase):
    def test_a_european_word_in_an_inherited_text_is_found(self):
        cases = [
            ("O seu dispositivo de áudio foi desligado.", True),
            ("O seu dispositivo de áudio foi desconectado.", False),
            ("Esta integração está desligada.", False),  # switched off, as in Brazil
            ("Enviámos um código por SMS para {number}.", True),
            ("Enviamos um código por SMS para {number}.", False),
            ("Descartar a encomenda guardada", True),
            ("Não pode ser enviada a partir desta app.", True),
            ("Cancelar na App Store", False),
            ("Os registos de créditos mantêm-se inalterados.", True),
            ("Os registros de créditos não mudam.", False),
            ("Os resultados deixam de poder ser verificados aqui.", True),
        ]
        for text, caught in cases:
            with self.subTest(text=text):
                self.assertEqual(bool(european_words(text)), caught)
        self.assertEqual(inherited({"a": "x", "b": "y", "@b": {}}, {"b": "z"}), {"a": "x"})

    def test_every_text_brazil_inherits_reads_right_there(self):
        brazilian = read("pt_BR")
        self.assertEqual(brazilian.get("@@extends"), "pt")
        found = {key: european_words(text) for key, text in inherited(read("pt"), brazilian).items()}
        self.assertEqual({k: v for k, v in found.items() if v}, {})


class TurkishSpelling(unittest.TestCase):
    def test_ret_before_a_vowel_is_found(self):
        cases = [("Kayıt retini kaldır", True), ("Kayıt reddini kaldır", False), ("Bu kayıt reti kaldırılsın mı?", True),
                 ("Kayıt reddi kaldırıldı", False), ("Kayıt retleri", False), ("{date} tarihinde kaydı reddetti", False)]
        for text, caught in cases:
            with self.subTest(text=text):
                self.assertEqual(bool(TURKISH_RET.search(text)), caught)

    def test_no_turkish_text_writes_ret_before_a_vowel(self):
        for key, text in texts("tr").items():
            with self.subTest(key=key):
                self.assertIsNone(TURKISH_RET.search(text), text)


if __name__ == "__main__":
    unittest.main()
