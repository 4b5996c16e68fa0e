"""The Italian, Dutch, Polish, Portuguese and Brazilian Portuguese catalogs, and the Arabic, Japanese, Korean,
Turkish, Chinese and simplified-script Chinese ones, against the texts their reference documents fix, read at
test time by clientcore/l10n/tools/reference_texts.py and reference_cells.py; and those readers themselves on
small documents. The comparison is skipped, saying why, when the documents are not checked out beside the
repository or when a catalog is not written yet."""

import json
import os
import sys
import unittest

TOOLS = os.environ.get("VELMORA_L10N_TOOLS", os.path.join(os.path.dirname(__file__), "../../../clientcore/l10n/tools"))
SOURCES = os.environ.get("VELMORA_L10N_SOURCES", os.path.join(os.path.dirname(__file__), "../../../clientcore/l10n"))
sys.path.insert(0, TOOLS)
import message_format as mf  # noqa: E402
import reference_cells as rc  # noqa: E402
import reference_texts as rt  # noqa: E402

DOCS = rt.find_docs(os.path.join(SOURCES, "..", ".."))


def template(**messages):
    """A template of keys -> English text, a tuple (text, [(name, type)...]) for a message."""
    data = {}
    for key, value in messages.items():
        if isinstance(value, tuple):
            data[key] = value[0]
            data["@" + key] = {"placeholders": {n: {"type": t} for n, t in value[1]}}
        else:
            data[key] = value
    keys = [k for k in data if not k.startswith("@")]
    return {"keys": set(keys), "order": keys, "english": {k: data[k] for k in keys},
            "placeholders": {k: [(n, v["type"]) for n, v in data.get("@" + k, {}).get("placeholders", {}).items()]
                             for k in keys}}


TEMPLATE = template(
    save="Save", saving="Saving…", cancel="Cancel", open="Open Velmora", hint="+1 555 123 4567",
    days=("{count, plural, one{1 day} other{{count} days}}", [("count", "int")]),
    credits=("{left} of {total} credits", [("left", "int"), ("total", "int")]),
    cadence=("{c, select, yearly{Yearly} other{Monthly}}", [("c", "String")]),
    pair=("{first} · {second}", [("first", "String"), ("second", "String")]),
    ours="Save", joined=("{a} · {b}", [("a", "String"), ("b", "String")]),
)


class PatternNotation(unittest.TestCase):
    def test_positions_become_the_templates_names(self):
        days = TEMPLATE["placeholders"]["days"]
        credits = TEMPLATE["placeholders"]["credits"]
        cases = [
            ("{1, plural, one{1 giorno} other{{1} giorni}}", days,
             "{count, plural, one{1 giorno} other{{count} giorni}}", set()),
            ("{1, number} di {2, number} crediti", credits, "{left} di {total} crediti", {"left", "total"}),
            ("{2} · {1, number}", credits, "{total} · {left}", {"left"}),
            ("Righe:\\n{1}\\n\\n{2}", credits, "Righe:\n{left}\n\n{total}", set()),
            ("{1, plural, zero{{1, number} voci} one{1 voce} other{{1, number} voci}}", days,
             "{count, plural, zero{{count} voci} one{1 voce} other{{count} voci}}", {"count"}),
        ]
        for pattern, params, expected, numbered in cases:
            with self.subTest(pattern=pattern):
                self.assertEqual(rt.convert_pattern(pattern, params, "test"), (expected, numbered))
                mf.parse(expected)

    def test_a_position_beyond_the_template_or_written_both_ways_fails(self):
        credits = TEMPLATE["placeholders"]["credits"]
        for pattern, message in [("{3} crediti", "parameter 3, the template has 2"),
                                 ("{1} e {1, number}", "both plainly and with the number format")]:
            with self.subTest(pattern=pattern):
                with self.assertRaises(rt.ReferenceError) as ctx:
                    rt.convert_pattern(pattern, credits, "test")
                self.assertIn(message, str(ctx.exception))


SECTION = '''
Glossary:

| Concept | Term | Key | Text |
|---|---|---|---|
| save | salvare | `save` | "Salva" |
| days | giorni | `days` | "{1, plural, one{1 giorno} other{{1} giorni}}" |
| partial | niente | `cancel` | see "Annulla" |

(a) Names:

| Key | Text |
|---|---|
| `open` | "Apri Velmora" |

(b) Line breaks: `hint` is two numbers on two lines, "+39 333 123 4567\\n+39 333 987 6543".

The convention quotes `cancel` "Annul" only in part, so it is not taken.

Shared texts:

| Text | Members | Same text as |
|---|---|---|
| "Salvataggio…" | `saving` |  |

| Key | Pattern | Same text as |
|---|---|---|
| `credits` | "{1, number} di {2, number} crediti" |  |
| `cadence` | "{1, select, yearly{Annuale} other{Mensile}}" |  |
| `pair` | "{1} · {2}" |  |
'''


class ReadingASection(unittest.TestCase):
    def read(self, section, locale="it"):
        texts = rt.Texts(TEMPLATE)
        rt.read_language(locale, section, texts, "test")
        return texts

    def test_tables_and_fixed_sentences_give_whole_texts_and_prose_quotes_do_not(self):
        texts = self.read(SECTION)
        self.assertEqual(texts.texts["it"], {
            "save": "Salva",
            "days": "{count, plural, one{1 giorno} other{{count} giorni}}",
            "open": "Apri Velmora",
            "hint": "+39 333 123 4567\n+39 333 987 6543",
            "saving": "Salvataggio…",
            "credits": "{left} di {total} crediti",
            "cadence": "{c, select, yearly{Annuale} other{Mensile}}",
            "pair": "{first} · {second}",
        })
        self.assertEqual(texts.message_meta("it", "credits"), {"placeholders": {
            "left": {"type": "int", "format": "decimalPattern"},
            "total": {"type": "int", "format": "decimalPattern"}}})
        self.assertEqual(texts.message_meta("it", "days"), {"placeholders": {"count": {"type": "int"}}})

    def test_two_different_texts_for_one_key_fail(self):
        section = SECTION + '\n| Key | Text |\n|---|---|\n| `save` | "Salvare" |\n'
        with self.assertRaises(rt.ReferenceError) as ctx:
            self.read(section)
        self.assertIn("save", str(ctx.exception))

    def test_a_key_outside_the_template_fails(self):
        with self.assertRaises(rt.ReferenceError):
            self.read('| Key | Text |\n|---|---|\n| `nowhere` | "Da nessuna parte" |\n')

    def test_brazilian_differences_give_both_portuguese_texts(self):
        texts = rt.Texts(TEMPLATE)
        texts.overrides = {"save"}
        rt.read_language("pt_BR", '''
| Difference | Key | Portuguese catalog | This catalog |
|---|---|---|---|
| save: salvar | `save` | "Guardar" | "Salvar" |

A member not in the list gives the Portuguese text: `cancel` gives "Cancelar".
''', texts, "test")
        self.assertEqual(texts.texts["pt"], {"save": "Guardar", "cancel": "Cancelar"})
        self.assertEqual(texts.texts["pt_BR"], {"save": "Salvar"})

    def test_the_overridden_keys_are_counted_per_line_and_in_total(self):
        good = ("The overridden members (3 keys; more), grouped:\n\n"
                "- save (1): `save`.\n- pair (2): `pair`, `joined`.\n\n")
        self.assertEqual(rt.read_overrides(good), {"save", "pair", "joined"})
        for bad in (good.replace("(1): `save`", "(2): `save`"), good.replace("(3 keys", "(4 keys")):
            with self.assertRaises(rt.ReferenceError):
                rt.read_overrides(bad)

    def test_our_own_keys_follow_the_listed_members_of_the_same_english_text(self):
        texts = self.read(SECTION)
        texts.own_keys = {"ours", "joined"}
        derived = rt.derive_own_keys(texts, [])
        self.assertEqual(derived["it"], {"ours": "Salva", "joined": "{a} · {b}"})
        self.assertEqual(derived["nl"], {})  # nothing known in Dutch: left to the translators


    def test_the_comparison_takes_our_own_keys_too(self):
        texts = self.read(SECTION)
        texts.own_keys = {"ours"}
        texts.derived = rt.derive_own_keys(texts, [])
        given = {}
        for key, text in fixed_texts(texts, "it").items():
            given[key] = text
            if texts.placeholders(key):
                given["@" + key] = texts.message_meta("it", key)
        self.assertEqual(given["ours"], "Salva")
        cases = [
            ({}, {}, [], "the catalog as the documents give it"),
            ({"ours": "Salvare"}, {}, ["ours"], "our own key unlike the listed member of its English text"),
            ({"save": "Salvare"}, {}, ["save"], "a member the documents state"),
            ({"ours": None}, {}, ["ours"], "our own key missing"),
            ({}, {"ours": "a fault of the documents"}, ["ours"], "a correction that does not differ"),
            ({"@credits": {"placeholders": {"left": {"type": "int"}, "total": {"type": "int"}}}}, {}, ["credits"],
             "a message without the number format the documents give it"),
        ]
        for change, corrected, keys, why in cases:
            with self.subTest(why=why):
                source = {k: v for k, v in dict(given, **change).items() if v is not None}
                found = differences(texts, {"it": source}, "it", corrected)
                self.assertEqual(len(found), len(keys), found)
                for key, line in zip(keys, found):
                    self.assertIn(key, line)

CELL_TEMPLATE = template(
    save="Save", appName="Velmora", tray="Velmora is running", quit="Quit Velmora", label="AI",
    loopback="Loopback", hint="Select an item", open="Open", google="Google",
    rate=("{price}/mo", [("price", "String")]),
    credits=("{count, plural, one{1 credit} other{{count} credits}}", [("count", "int")]),
    filters=("{count} filters on", [("count", "int")]),
    daily=("{count, plural, one{Daily} other{Every {count} days}}", [("count", "int")]),
    minutes=("{minutes, plural, one{1 min before} other{{minutes} min before}}", [("minutes", "int")]),
    reset=("We sent a code to {email}.", [("email", "String")]),
    unblock=("Velmora can call {phoneNumber} again.", [("phoneNumber", "String")]),
    speaker=("Speaker {tag}", [("tag", "String")]),
    atTime=("{day} at {time}", [("day", "String"), ("time", "String")]),
    retry=("{message} (retry in {seconds} s)", [("message", "String"), ("seconds", "String")]),
)

SUBSYSTEM = "Subsystem: Localisation catalogs ar, ja, ko, tr, zh, zh-Hans."

DOMAIN = SUBSYSTEM + '''

**Interfaces**

| Message | Arguments | Composition | ar | ja | ko | tr | zh |
|---|---|---|---|---|---|---|---|
| `rate` | text price | price with the catalog's per-month mark | price, then " شهريًا" | price, then "/月" | "월 " before the price | price, then "/ay" | shared |
| `credits` | integer count of credits | plural on count | one other | other | other | one other; one is "1 kredi" | other |
| `filters` | integer count of filters | count with the locale's decimal grouping | - | - | - | - | - |
| `daily` | integer interval | plural on the interval | one other | one other | one other | one other | one other |
| `minutes` | integer minutes | plural on the number | zero one two few many other | other | one other | one other | other |
| `reset` | text e-mail address | text argument inserted | - | - | - | - | - |
| `unblock` | text phone number | text argument inserted | - | - | - | - | - |
| `speaker` | text speaker label | the word for speaker, a space, the label | - | - | - | - | - |
| `atTime` | text day, text time of day | both inserted | - | shared | shared | - | - |
| `retry` | text error message; text seconds | the message, then a hint | space, then ASCII parentheses | - | - | - | - |

**Algorithms**

- `save`: ar "احفظ الآن" is stated outside the binding texts and not taken.

| Message and form | ar | ja | ko | tr | zh |
|---|---|---|---|---|---|
| `daily` other | "كل ", interval, " يوم" | interval, "日ごと" | interval, "일마다" | "Her ", interval, " günde bir" | "每 ", interval, " 天" |
| `daily` one | "يوميًا" | "毎日" | "매일" | "Günlük" | "每天" |

Lead times. The ar catalog supplies all six forms:

| Form | `minutes` |
|---|---|
| zero | "0 دقيقة قبل" |
| one | "دقيقة واحدة قبل" |
| two | "دقيقتان قبل" |
| few | count, " دقائق قبل" |
| many | count, " دقيقة قبل" |
| other | count, " دقيقة قبل" |

| Catalog | `minutes` |
|---|---|
| ja | count, " 分前" |
| ko | count, "분 전" |
| ar | see above |

| Message | ar | ja | ko | tr | zh |
|---|---|---|---|---|---|
| `atTime` | day, " في ", time | shared | shared | day, " saat ", time | day, " ", time |

Binding texts.

- `appName`: "Velmora" in every catalog; it is the window title.
- `tray`: ar "لا يزال Velmora قيد التشغيل"; ja "Velmoraは実行中です"; ko shared; tr "Velmora hala çalışıyor"; zh "Velmora 仍在运行".
- `quit` (also the tray menu item): ar "إغلاق Velmora", ja "Velmoraを終了", ko "Velmora 종료", tr "Velmora’dan çık", zh "退出 Velmora".
- `reset`, the constant pieces around the e-mail address: ar "إذا كان لدى", a space, the address, a space, "حساب."; ko the address, then "에 코드를 보냈습니다."; ja shared.
- `unblock`, text before and after the number: ko "Velmora가 " and "(으)로 다시 전화합니다."; tr "Velmora " and " numarasını arayabilir.".
- Language-neutral or English: zh `label`: "AI" (ar "الذكاء", tr "Yapay zekâ"). ar and tr `loopback` keep the English word "(loopback)" in brackets; ja writes "（ループバック）", ko "(루프백)".
- `google` begins with "Google · " in every catalog.
- ko ends a label with a full stop where the others write none: `hint` "항목을 선택하세요.".
- `open` in tr is "Aç": the others say open.

| Key | ar | ja | ko | tr | zh |
|---|---|---|---|---|---|
| `save` | "حفظ" | "保存" | "저장" | "Kaydet" | shared |

Terms:

| English term | ar | ja | ko | tr | zh |
|---|---|---|---|---|---|
| save | "حفظ" | "保存" | "저장" | "Kaydet" | "保存" |

- `quit`: ar "خروج" stands after the terms and is not taken.
'''

OWN = SUBSYSTEM + '''

**Data model**

It overrides 3 members: 2 fixed texts and 1 parameterised message.

**Interfaces**

| Message | Domain Part | zh-Hans | zh (replaced) |
|---|---|---|---|
| `save` | common | "存储" | "保存" |
| `speaker` | activity | "发言人 ", then the speaker's label (text) | "讲话者 ", then the speaker's label |
| `rate` | billing | the price (text), then "/月"; the same as zh | the price, then "/月" |
'''

MINUTES_AR = ("{minutes, plural, zero{0 دقيقة قبل} one{دقيقة واحدة قبل} two{دقيقتان قبل} "
              "few{{minutes} دقائق قبل} many{{minutes} دقيقة قبل} other{{minutes} دقيقة قبل}}")


class ReadingTheCellsOfACatalogDocument(unittest.TestCase):
    def collect(self, domain=DOMAIN, own=OWN):
        return rc.collect(None, CELL_TEMPLATE, {"Common messages": domain, "Simplified-script catalog": own})

    def test_whole_texts_per_catalog_and_nothing_from_prose_pieces_forms_or_terms(self):
        facts = self.collect()
        daily = {
            "ar": "{count, plural, one{يوميًا} other{كل {count} يوم}}",
            "ja": "{count, plural, one{毎日} other{{count}日ごと}}",
            "ko": "{count, plural, one{매일} other{{count}일마다}}",
            "tr": "{count, plural, one{Günlük} other{Her {count} günde bir}}",
            "zh": "{count, plural, one{每天} other{每 {count} 天}}",
        }
        expected = {
            "ar": {"appName": "Velmora", "tray": "لا يزال Velmora قيد التشغيل", "quit": "إغلاق Velmora",
                   "label": "الذكاء", "save": "حفظ", "rate": "{price} شهريًا", "reset": "إذا كان لدى {email} حساب.",
                   "atTime": "{day} في {time}", "minutes": MINUTES_AR},
            "ja": {"appName": "Velmora", "tray": "Velmoraは実行中です", "quit": "Velmoraを終了", "save": "保存",
                   "rate": "{price}/月", "minutes": "{minutes} 分前"},
            "ko": {"appName": "Velmora", "quit": "Velmora 종료", "hint": "항목을 선택하세요.", "save": "저장",
                   "rate": "월 {price}", "reset": "{email}에 코드를 보냈습니다.",
                   "unblock": "Velmora가 {phoneNumber}(으)로 다시 전화합니다."},
            "tr": {"appName": "Velmora", "tray": "Velmora hala çalışıyor", "quit": "Velmora’dan çık",
                   "label": "Yapay zekâ", "open": "Aç", "save": "Kaydet", "rate": "{price}/ay",
                   "unblock": "Velmora {phoneNumber} numarasını arayabilir.", "atTime": "{day} saat {time}"},
            "zh": {"appName": "Velmora", "tray": "Velmora 仍在运行", "quit": "退出 Velmora", "label": "AI",
                   "save": "保存", "speaker": "讲话者 {tag}", "rate": "{price}/月", "atTime": "{day} {time}"},
            "zh_Hans": {"save": "存储", "speaker": "发言人 {tag}", "rate": "{price}/月"},
        }
        for locale in rc.LOCALES:
            with self.subTest(locale=locale):
                want = dict(expected[locale], **({"daily": daily[locale]} if locale in daily else {}))
                self.assertEqual(facts.texts[locale], want)
        self.assertEqual(facts.overrides, {"save", "speaker", "rate"})
        # ko supplies a one form of minutes that no table composes: only its other form is known.
        self.assertEqual(facts.partial, {("ko", "minutes"): {"other": "{minutes}분 전"}})

    def test_forms_and_number_formats_per_message(self):
        facts = self.collect()
        self.assertEqual(facts.forms["tr"]["credits"], {"one", "other"})
        self.assertEqual(facts.forms["ja"]["credits"], {"other"})
        self.assertEqual(facts.forms["ar"]["minutes"], set(mf.PLURAL_FORMS))
        self.assertNotIn("rate", facts.forms["ar"])
        self.assertEqual(facts.grouped["filters"], {"count"})
        self.assertEqual(facts.grouped["credits"], set())
        self.assertEqual(rc.message_meta(facts, "filters"),
                         {"placeholders": {"count": {"type": "int", "format": "decimalPattern"}}})

    def test_documents_that_contradict_themselves_fail(self):
        cases = [
            ("| `credits` | integer count of credits | plural on count | one other | other |",
             "| `credits` | integer count of credits | plural on count | one other | few other |",
             "beyond what ja can show"),
            ("| two | \"دقيقتان قبل\" |", "| two | \"دقيقتان قبل\" |\n| fews | count |", "not a plural form"),
            ("| \"Kaydet\" | shared |", "| \"Kaydet\" | \"储存\" |", "zh save"),
            ("- `tray`: ar", "- `nowhere`: ar \"X\".\n- `tray`: ar", "not a key of the English template"),
        ]
        for old, new, message in cases:
            with self.subTest(message=message):
                self.assertIn(old, DOMAIN)
                with self.assertRaises(rt.ReferenceError) as ctx:
                    self.collect(domain=DOMAIN.replace(old, new))
                self.assertIn(message, str(ctx.exception))
        with self.assertRaises(rt.ReferenceError) as ctx:
            self.collect(own=OWN.replace("It overrides 3", "It overrides 4"))
        self.assertIn("3 overrides listed", str(ctx.exception))

    def test_normalized_messages_compare_equal_however_their_forms_are_ordered(self):
        cases = [
            ("{n, plural, other{{n} 分} one{1 分}}", "{n, plural, one{1 分} other{{n} 分}}", True),
            ("{n, plural, other{{n} 分前}}", "{n} 分前", True),
            ("{n, plural, one{1 分} other{{n} 分}}", "{n, plural, other{{n} 分}}", False),
            ("{c, select, other{月} yearly{年}}", "{c, select, yearly{年} other{月}}", True),
        ]
        for a, b, same in cases:
            with self.subTest(a=a, b=b):
                self.assertEqual(rc.normalized(a) == rc.normalized(b), same)


def read_source(locale):
    path = os.path.join(SOURCES, f"app_{locale}.json")
    if not os.path.exists(path):
        return None
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def fixed_texts(texts, locale):
    """Every text the documents fix for a catalog: the texts they state for its members, and the texts of our
    own keys, which follow from the listed members of the same English text."""
    out = dict(texts.derived.get(locale, {}))
    out.update(texts.texts[locale])
    return out


def source_text(sources, locale, key):
    """The text and "@key" entry of a key in a catalog's source, the Brazilian catalog inheriting the rest."""
    own = sources[locale]
    if key in own:
        return own[key], own.get("@" + key)
    if locale == "pt_BR" and sources.get("pt") and own.get("@@extends") == "pt":
        return sources["pt"].get(key), sources["pt"].get("@" + key)
    return None, None


def differences(texts, sources, locale, corrected):
    """Each way a catalog departs from its documents: a missing text, a text other than theirs (or, for a text
    corrected on purpose, the same), the placeholder formats of a message they state."""
    found = []
    for key, expected in sorted(fixed_texts(texts, locale).items()):
        text, meta = source_text(sources, locale, key)
        if text is None:
            found.append(f"{locale} has no text for {key}")
        elif key in corrected:
            if text == expected:
                found.append(f"{locale} {key} is listed as corrected ({corrected[key]}) but is {text!r}")
        elif text != expected:
            found.append(f"{locale} {key}: {text!r}, the documents {expected!r}")
        elif key in texts.texts[locale] and texts.placeholders(key) and meta != texts.message_meta(locale, key):
            found.append(f"{locale} {key}: placeholder formats {meta}")
    return found


class CatalogsMatchTheirReference(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if DOCS is None:
            raise unittest.SkipTest("no reference documents beside the repository; the catalog "
                                    "texts are not compared with them")
        cls.texts = rt.collect(DOCS, os.path.join(SOURCES, "app_en.json"))
        path = os.path.join(SOURCES, "text_corrections.json")
        cls.corrections = {}
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                cls.corrections = json.load(f)

    def test_the_documents_fix_every_message_of_each_catalog(self):
        messages = {loc: [k for k in self.texts.texts[loc] if self.texts.placeholders(k)] for loc in rt.LOCALES}
        for locale in ("it", "nl", "pl", "pt"):
            self.assertEqual(len(messages[locale]), 310, locale)
        self.assertEqual(len(messages["pt_BR"]), 140)
        self.assertEqual(len(self.texts.overrides), 1378)
        self.assertEqual(len(self.texts.own_keys), 73)

    def test_every_text_the_documents_fix_is_the_catalogs(self):
        sources = {loc: read_source(loc) for loc in rt.LOCALES}
        written = [loc for loc, s in sources.items() if s is not None]
        if not written:
            self.skipTest("none of the catalogs it, nl, pl, pt, pt_BR is written yet")
        for locale in written:
            with self.subTest(locale=locale):
                self.assertEqual(differences(self.texts, sources, locale, self.corrections.get(locale, {})), [])

    def test_the_brazilian_catalog_lists_exactly_the_keys_it_overrides(self):
        br = read_source("pt_BR")
        if br is None:
            self.skipTest("the Brazilian Portuguese catalog is not written yet")
        self.assertEqual(br.get("@@extends"), "pt")
        keys = {k for k in br if not k.startswith("@")}
        self.assertEqual(sorted(self.texts.overrides - keys), [], "overridden keys missing")
        self.assertEqual(sorted(keys - self.texts.overrides - self.texts.own_keys), [], "keys it must inherit")
        pt = read_source("pt") or {}
        self.assertEqual(sorted(k for k in keys & self.texts.own_keys if br[k] == pt.get(k)), [],
                         "own keys that only repeat the Portuguese text")



class CellCatalogsMatchTheirReference(unittest.TestCase):
    """ar, ja, ko, tr, zh and zh_Hans against their documents; each locale is skipped while its catalog is
    not written."""

    @classmethod
    def setUpClass(cls):
        if DOCS is None:
            raise unittest.SkipTest("no reference documents beside the repository; the catalog "
                                    "texts are not compared with them")
        cls.texts = rt.collect(DOCS, os.path.join(SOURCES, "app_en.json"))
        cls.facts = cls.texts.cells
        cls.sources = {loc: read_source(loc) for loc in rc.LOCALES}
        path = os.path.join(SOURCES, "text_corrections.json")
        cls.corrections = {}
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                cls.corrections = json.load(f)

    def source(self, locale):
        source = self.sources[locale]
        if source is None:
            self.skipTest(f"app_{locale}.json is not written yet")
        return source

    def test_the_documents_fix_the_format_of_every_message_and_the_zh_hans_overrides(self):
        template = self.texts.template
        messages = {k for k in template["keys"] if template["placeholders"][k]}
        self.assertEqual(sorted(messages - set(self.facts.grouped) - self.texts.own_keys), [],
                         "messages whose number format no table states")
        self.assertEqual(len(self.facts.overrides), 63)
        for locale in rc.COLUMNS:
            self.assertGreater(len(self.texts.texts[locale]), 100, locale)

    def test_every_text_the_documents_fix_is_the_catalogs(self):
        for locale in rc.LOCALES:
            with self.subTest(locale=locale):
                source = self.source(locale)
                corrected = self.corrections.get(locale, {})
                for key, expected in self.texts.texts[locale].items():
                    with self.subTest(key=key):
                        text = source.get(key)
                        self.assertIsNotNone(text, f"{locale} has no text for {key}")
                        if key in corrected:
                            self.assertNotEqual(text, expected, f"{key} is listed as corrected: {corrected[key]}")
                            continue
                        self.assertEqual(rc.normalized(text), rc.normalized(expected))

    def test_every_message_has_the_number_format_and_the_plural_forms_the_documents_state(self):
        for locale in rc.LOCALES:
            with self.subTest(locale=locale):
                source = self.source(locale)
                corrected = self.corrections.get(locale, {})
                for key in sorted(k for k in self.facts.grouped if k in source):
                    with self.subTest(key=key):
                        self.assertEqual(source.get("@" + key), rc.message_meta(self.facts, key), "placeholders")
                for key, forms in sorted(self.facts.forms.get(locale, {}).items()):
                    with self.subTest(key=key):
                        self.assertIn(key, source)
                        # A corrected plural (a wrong plural of a document) has the forms its language needs.
                        if key in corrected:
                            continue
                        found = rc.plural_forms_of(source[key])
                        if forms <= {"other"}:
                            self.assertTrue(all(f == {"other"} for f in found), f"{key} chooses {found}")
                        else:
                            self.assertTrue(found and all(f == forms for f in found),
                                            f"{key} supplies {found}, the documents {sorted(forms)}")

    def test_the_zh_hans_catalog_extends_zh_with_exactly_its_overrides(self):
        own = self.source("zh_Hans")
        self.assertEqual(own.get("@@extends"), "zh")
        keys = {k for k in own if not k.startswith("@")}
        self.assertEqual(sorted(self.facts.overrides - keys), [], "overridden keys missing")
        self.assertEqual(sorted(keys - self.facts.overrides), [], "keys it must take from zh")

if __name__ == "__main__":
    unittest.main()
