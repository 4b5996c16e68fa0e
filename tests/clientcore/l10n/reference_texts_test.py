"""The Italian, Dutch, Polish, Portuguese and Brazilian Portuguese catalogs against the texts their reference
documents fix, read at test time by clientcore/l10n/tools/reference_texts.py; and that reader itself on small
documents. The comparison is skipped, saying why, when the documents are not checked out beside the repository
or when none of these catalogs is written yet."""

import json
import os
import sys
import unittest

TOOLS = os.environ.get("VELMORA_L10N_TOOLS", os.path.join(os.path.dirname(__file__), "../../../clientcore/l10n/tools"))
SOURCES = os.environ.get("VELMORA_L10N_SOURCES", os.path.join(os.path.dirname(__file__), "../../../clientcore/l10n"))
sys.path.insert(0, TOOLS)
import message_format as mf  # noqa: E402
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


def read_source(locale):
    path = os.path.join(SOURCES, f"app_{locale}.json")
    if not os.path.exists(path):
        return None
    with open(path, encoding="utf-8") as f:
        return json.load(f)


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
        self.assertEqual(len(self.texts.own_keys), 39)

    def source_text(self, sources, locale, key):
        own = sources[locale]
        if key in own:
            return own[key], own.get("@" + key)
        if locale == "pt_BR" and sources.get("pt") and own.get("@@extends") == "pt":
            return sources["pt"].get(key), sources["pt"].get("@" + key)
        return None, None

    def test_every_text_the_documents_fix_is_the_catalogs(self):
        sources = {loc: read_source(loc) for loc in rt.LOCALES}
        written = [loc for loc, s in sources.items() if s is not None]
        if not written:
            self.skipTest("none of the catalogs it, nl, pl, pt, pt_BR is written yet")
        for locale in written:
            corrected = self.corrections.get(locale, {})
            for key, expected in self.texts.texts[locale].items():
                with self.subTest(locale=locale, key=key):
                    text, meta = self.source_text(sources, locale, key)
                    self.assertIsNotNone(text, f"{locale} has no text for {key}")
                    if key in corrected:
                        self.assertNotEqual(text, expected, f"{key} is listed as corrected: {corrected[key]}")
                        continue
                    self.assertEqual(text, expected)
                    if self.texts.placeholders(key):
                        self.assertEqual(meta, self.texts.message_meta(locale, key), "placeholder formats")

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


if __name__ == "__main__":
    unittest.main()
