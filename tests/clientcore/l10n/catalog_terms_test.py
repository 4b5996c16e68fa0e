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
            avoid = entry.get("avoid", {}).get(locale)
            wrong = term_pattern(locale, avoid) if avoid else None
            allowed = entry.get("exceptions", {}).get(locale, {})
            for key in keys:
                text = catalogs[locale].get(key)
                if text is None or key in allowed:
                    continue
                # A wrong word beside the right one is as wrong as the wrong word alone.
                if not pattern.search(text) or (wrong and wrong.search(text)):
                    found.append((thing, locale, key))
    return found


def borrowed_words(glossary, english, catalogs):
    """(thing, other thing, locale, key) of every text whose English names a thing of the glossary and not the
    thing its entry lists under `notThings`, and whose translation says it with that other thing's word: the
    glossary read the other way round, for the pairs of things that are easily taken for each other."""
    found = []
    for thing, entry in glossary.items():
        named = re.compile(entry["english"], re.I)
        for other in entry.get("notThings", ()):
            other_entry = glossary[other]
            other_named = re.compile(other_entry["english"], re.I)
            keys = [k for k, text in english.items() if k not in entry.get("notKeys", ())
                    and named.search(_without_placeholders(text)) and not other_named.search(_without_placeholders(text))]
            for locale, other_term in other_entry["terms"].items():
                if locale not in catalogs or locale not in entry["terms"]:
                    continue
                borrowed = term_pattern(locale, other_term)
                for key in keys:
                    text = catalogs[locale].get(key)
                    if text is not None and borrowed.search(text):
                        found.append((thing, other, locale, key))
    return found


# The form of address of an area: the keys of the area (a pattern of key names), the register its catalog
# keeps there, and the keys that speak otherwise by design.
# The informal pronouns, and the informal imperatives that stand without one ("Versuche es erneut.").
GERMAN_INFORMAL = re.compile(r"\b(du|dich|dir|dein\w*|Du|Dich|Dir|Dein\w*|Sieh|Prüfe|Versuche es|Gib|Wähle|Tippe|Öffne|"
                             r"Füge|Melde dich|Aktualisiere|Verbinde|Starte|Entferne|Lade)\b")
GERMAN_FORMAL = re.compile(r"\b(Sie|Ihnen|Ihr|Ihre|Ihren|Ihrem|Ihrer|Ihres)\b")
# The second person plural (siz) endings of Turkish: possessives after a consonant or a vowel and verbs
# ("numaralarınız", "bakiyenizde", "yapabilirsiniz"); "yalnız" (only) and "henüz" (yet) end the same way.
TURKISH_FORMAL = re.compile(r"(?<!\byal)(?<!\bhe)(?<=\w)n[ıiuü]z")
CHINESE_INFORMAL = re.compile("你")

ITALIAN_FORMAL = re.compile(r"\b(Lei|Suo|Sua|Suoi|Sue|Voi|Vostr[oaie])\b")
DUTCH_FORMAL = re.compile(r"\b(u|uw|U|Uw)\b")
# Polish speaks to the user informally with the pronouns written with a capital: a formal address, or a pronoun of
# the user in lower case, departs from it.
POLISH_DEPARTURE = re.compile(r"\b(Pan|Pani|Panu|Panią|Państw\w*|Pańsk\w*|ty|cię|ciebie|twój|twoja|twoje|twojego|"
                              r"twojej|twoim|twoich|twoją|twoi)\b")
PORTUGUESE_INFORMAL_VERBS = re.compile(r"(?i)\b(tu|teu|tua|teus|tuas|contigo|podes|tens|queres)\b")

JOBS = r"^(jobs|job[A-Z])"
THEIR = "\"Ihre\" is the callers' (their calls), not the user's"
DUTCH_FORMAL_KEYS = {
    key: "the consents, the legal texts, the AI's sample sentences and a few titles speak with \"u\""
    for key in ["biometricConsent(Intro|Point1|Point3)", "jobCallingConsent(Intro|Point1|Point3|Point4)",
                "recordingResponsibility(Title|Intro|Point[1-4])", "legalConsentUpdatedIntro",
                "manageConsentsMandatoryNote", "inboundAgentGreetingHint", "jobsTemplateQuestionTextHint",
                "billingCancelledToast", "dataExportReadyTitle", "dataExportTitle", "developerRevealTitle",
                "devicesDevicemanagementscreenSignOutInstead", "inboundAgentEnabledOffSubtitle",
                "mcpServerOAuthPendingTitle", "profileAddMoreNumbers"]}
REGISTERS = [
    # locale, area, keys of the area, the marks of the register it does not use, the keys named otherwise
    ("de", "sign-in and account security", r"^(auth|security|passkey|mfa|restore|device|accountDeletion)",
     GERMAN_FORMAL, {"passkeyError(MissingGoogleSignIn|NoProvider|SyncUnavailable)": "three passkey errors use Sie"}),
    ("de", "common texts", r"^common", GERMAN_FORMAL, {}),
    ("de", "phone and calls", r"^(phone|callHistory|callShare|voip|audioDevice|contact|recipient|recorderSharing)",
     GERMAN_INFORMAL, {"recorderSharingEnded": "the recorder's one note speaks with du"}),
    ("de", "settings, voicemail, voice recognition and opt-outs",
     r"^(settings|notificationSettings|avatarPicker|addReminder|about[A-Z]|editProfile|voicemail|voiceRecognition|"
     r"recordingOpt)", GERMAN_FORMAL, {"recordingOptOuts(EmptyBody|Hint)": THEIR}),
    ("de", "voice consent", r"^biometricConsent(Intro|Point[13])$", GERMAN_INFORMAL, {}),
    ("de", "activity views", r"^(editCategories|activity[A-Z]|searchBar|uiError|coreError|bottomBar|glassNavigation)",
     GERMAN_FORMAL, {}),
    ("de", "jobs", JOBS + r"|^(target|blockedNumbers)", GERMAN_INFORMAL, {}),
    ("de", "receptionist", r"^(receptionist|inboundAgent|inboundOutcome|inboundCollected)", GERMAN_FORMAL, {
        "inboundAgentGreetingHint": "what the receptionist says to a caller",
        "inboundAgentPreset\\w*Description": "the built-in templates speak to the business with Sie",
    }),
    ("de", "agreements", r"^(manageConsents(LoadFailed|MandatoryNote|WithdrawDialogBody)|recordingConsentSaveFailed)$",
     GERMAN_INFORMAL, {}),
    ("de", "number search, orders and regulatory documents", r"^(numberRequirements|selectNumber|numberOrder|regulatory)",
     GERMAN_INFORMAL, {}),
    ("de", "plan tab and billing", r"^(planChange|iap|prepaid|billing|creditPack|overlap)", GERMAN_INFORMAL,
     {"prepaidCallerIdNoneEligibleBody": "the one billing text that speaks with du"}),
    ("de", "account screen and usage", r"^(profile|usageHistory)", GERMAN_FORMAL, {
        "profilePlanChangeSubmittedToast": "\"Sie gilt\" is the change (it), not the user",
        "profileSelectnumberscreen\\w*": "the number selection screen speaks as the number search does",
    }),
    ("de", "developer access", r"^developer", GERMAN_FORMAL, {}),
    ("de", "tool servers and integrations", r"^(mcp|integration)", GERMAN_FORMAL, {}),
    ("de", "workspace", r"^workflow", GERMAN_FORMAL, {}),
    ("de", "legal consents and data export", r"^(legalConsent|dataExport|consentLabel|legalLink)", GERMAN_INFORMAL, {}),
    ("de", "transcript tool activity", r"^transcript(Tool|Web)", GERMAN_INFORMAL, {}),
    ("de", "conversations and the AI", r"^(aiChat|aiVoice|aiText|aiSelection|aiModel|conversation|"
     r"dashboardAskaichatpanel|dashboardConversation|chat[A-Z]|speakerLabel)", GERMAN_FORMAL,
     {"aiSelectionError(ModelNotOffered|VoiceNotOffered|ModelUnavailable)": "the model and voice refusals use Sie"}),
    ("de", "actions and events", r"^(recurrence|recurringSeries|actionItem|actions[A-Z]|dashboardRecurrencepicker|"
     r"dashboardActions|collapsibleSection)", GERMAN_FORMAL, {}),
    ("de", "calendar and reminders", r"^(calendar|dashboardCalendar|reminders|dayView)", GERMAN_FORMAL, {}),
    ("tr", "number orders", r"^numberOrder", TURKISH_FORMAL, {}),
    ("tr", "regulatory documents", r"^(regulatory|numberRequirements)", TURKISH_FORMAL, {}),
    ("tr", "plan changes", r"^(planChange|creditPack)", TURKISH_FORMAL, {}),
    ("it", "every area", r"", ITALIAN_FORMAL, {}),
    ("nl", "every area", r"", DUTCH_FORMAL, {
        **DUTCH_FORMAL_KEYS, "commonDurationHoursMinutes": "\"u\" is the abbreviation of uur"}),
    ("pl", "every area", r"", POLISH_DEPARTURE, {}),
    ("pt", "every area", r"", PORTUGUESE_INFORMAL_VERBS, {
        "callShareSpeakerYou": "the speaker label \"Tu\" of the reference text",
        "navigationYou": "the speaker label \"Tu\" of the reference text",
        "billingCancelledToast": "one of the two texts that speak with tu",
        "numberReleaseContinuesNote": "one of the two texts that speak with tu",
    }),
    ("pt_BR", "every area", r"", PORTUGUESE_INFORMAL_VERBS, {}),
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
    # The progressive "a + infinitive" ("está a carregar"), where Brazil says "carregando".
    (r"\b(est(á|ão|ou|amos|ava|avam)|continua(m)?|fica(m)?|anda(m)?) a \w+[aei]r\b", "gerund (carregando)"),
    (r"\bace(d|de|dem|der|deu|dido)\b", "acessar"), (r"\bdefiniç(ão|ões)\b", "configurações"),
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

    def test_a_wrong_word_beside_the_right_one_is_found(self):
        glossary = {"device": {"english": r"\bdevices?\b", "terms": {"ja": "デバイス"}, "avoid": {"ja": "端末"}}}
        english = {"gone": "Removed from this device. Other devices keep it."}
        cases = [
            ("このデバイスから削除されました。", False),
            ("この端末から削除されました。", True),
            ("この端末から削除されました。他のデバイスには残ります。", True),
        ]
        for text, caught in cases:
            with self.subTest(text=text):
                self.assertEqual(bool(other_words(glossary, english, {"ja": {"gone": text}})), caught)

    def test_the_word_of_another_thing_is_found(self):
        glossary = {"plan": {"english": r"\bplans?\b", "terms": {"zh": "套餐|方案", "ar": "(ال)?باق"}},
                    "credit pack": {"english": r"\b(credit )?packs?\b", "terms": {"zh": "积分包", "ar": "(ال)?حزم"},
                                    "notThings": ["plan"]}}
        english = {"pack": "A saved purchase of this pack can’t be continued.", "both": "Buy a pack for your plan.",
                   "plan": "Your plan renews."}
        cases = [
            ("zh", "pack", "此套餐的一笔已保存购买无法继续。", True),
            ("zh", "pack", "此积分包的一笔已保存购买无法继续。", False),
            ("ar", "pack", "لا يمكن متابعة عملية شراء محفوظة لهذه الباقة.", True),
            ("ar", "pack", "لا يمكن متابعة عملية شراء محفوظة لهذه الحزمة.", False),
            ("zh", "both", "为你的套餐购买积分包。", False),  # the English names both
            ("zh", "plan", "你的套餐将续订。", False),  # a plan may be called a plan
        ]
        for locale, key, text, caught in cases:
            with self.subTest(locale=locale, text=text):
                found = borrowed_words(glossary, {key: english[key]}, {locale: {key: text}})
                self.assertEqual(bool(found), caught, found)

    def test_no_catalog_names_a_thing_with_another_things_word(self):
        english = texts("en")
        catalogs = {loc: texts(loc) for entry in GLOSSARY.values() for loc in entry["terms"]}
        found = borrowed_words(GLOSSARY, english, catalogs)
        self.assertEqual([f"{loc} {key} ({thing}, said as {other}): {catalogs[loc][key]}"
                          for thing, other, loc, key in found], [])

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
            ("de", "settingsTitle", "Ihre Einstellungen", True),
            ("de", "settingsTitle", "Deine Einstellungen", False),
            ("de", "tooltipTitle", "Ihre Einstellungen", False),  # an area no register is stated for here
            ("tr", "numberOrderDiscardBody", "Aldıysa numara numaralarınız arasında görünür.", True),
            ("tr", "numberOrderDiscardBody", "Aldıysa numara numaraların arasında görünür.", False),
            ("tr", "regulatoryRecoveryDiscardBody", "Operatörün belgelerinizi alıp almadığını bilemiyoruz.", True),
            ("tr", "regulatoryRecoveryPending", "İlk gönderimin kaydedildi, ancak sonucu henüz onaylanmadı.", False),
            ("tr", "regulatoryRecoveryDiscardBody", "Atmak onu yalnızca bu cihazdan kaldırır.", False),
            ("pt", "jobsRetry", "A tua missão de chamada foi cancelada.", True),
            ("pt", "jobsRetry", "A sua missão de chamada foi cancelada.", False),
            ("zh", "jobsSubmissionDiscardBody", "再次创建前请先查看你的呼叫委托。", True),
            ("zh", "jobsSubmissionDiscardBody", "再次创建前请先查看您的呼叫委托。", False),
            ("zh", "receptionistPreviewRecoveryResetBody", "你的通话结果和积分记录保持不变。", False),
            ("de", "phoneActiveCallAudioOutputLost", "Dein Audiogerät wurde getrennt.", True),
            ("de", "phoneActiveCallMuteFailed", "Versuche es erneut.", True),
            ("de", "phoneActiveCallMuteFailed", "Versuchen Sie es erneut.", False),
            ("de", "recorderSharingEnded", "Dein Mikrofon nimmt weiter auf.", False),
            ("de", "creditPackRecoveryBody", "Falls ja, erscheinen die Credits in deinem Guthaben.", True),
            ("de", "creditPackRecoveryBody", "Falls ja, erscheinen die Credits in Ihrem Guthaben.", False),
            ("de", "authErrorTokenRevoked", "Melden Sie sich erneut an.", True),
            ("de", "passkeyErrorNoProvider", "Aktivieren Sie Passkeys in den Systemeinstellungen.", False),
            ("de", "calendarEventDiscardBody", "Ihre Änderungen an diesem Termin werden nicht gespeichert.", True),
            ("de", "transcriptToolNoteSearch", "Deine Notizen durchsucht", True),
            ("de", "legalConsentIntro", "Bitte bestätige Folgendes.", False),  # no pronoun, no mark
            ("de", "legalConsentIntro", "Dein Konto braucht deine Zustimmung.", True),
            ("tr", "creditPackRecoveryBody", "Ödendiyse krediler bakiyenizde görünür.", True),
            ("tr", "creditPackRecoveryBody", "Ödendiyse krediler bakiyende görünür.", False),
            ("it", "jobsRetry", "La preghiamo di riprovare più tardi con il Suo account.", True),
            ("it", "jobsRetry", "Riprova più tardi con il tuo account.", False),
            ("nl", "settingsTitle", "Uw instellingen", True),
            ("nl", "billingCancelledToast", "Uw abonnement is opgezegd.", False),
            ("nl", "commonDurationHoursMinutes", "{hours} u {minutes} min", False),
            ("pl", "authErrorTokenRevoked", "Wylogowano cię. Zaloguj się ponownie.", True),
            ("pl", "authErrorTokenRevoked", "Wylogowano Cię. Zaloguj się ponownie.", False),
            ("pl", "settingsTitle", "Czy Pan chce zmienić ustawienia?", True),
            ("pt", "numberReleaseContinuesNote", "Podes fechar esta janela.", False),
            ("pt", "numberReleaseUnknown", "Podes verificar o estado.", True),
            ("pt_BR", "billingCancelledToast", "A tua assinatura foi cancelada.", True),
            ("pt_BR", "billingCancelledToast", "Sua assinatura foi cancelada.", False),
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
            ("A chamada está a carregar.", True),
            ("A chamada está carregando.", False),
            ("Continuam a enviar mensagens.", True),
            ("Volte a tentar.", False),  # "a" before an infinitive without the progressive
            ("Não foi possível aceder à conta.", True),
            ("Não foi possível acessar a conta.", False),
            ("Abra as definições do sistema.", True),
            ("Abra as configurações do sistema.", False),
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
