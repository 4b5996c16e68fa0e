"""The catalog generator: message syntax, the pseudo-locale rules and the consistency checks that fail the
build. Runs the generator's own modules on small sources written into a temporary folder."""

import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.environ.get("VELMORA_L10N_TOOLS", os.path.join(os.path.dirname(__file__),
                                                                  "../../../clientcore/l10n/tools")))
import generate_catalogs as gen  # noqa: E402
import message_format as mf  # noqa: E402


def source(locale, messages, **extra):
    data = {"@@locale": locale}
    data.update({"@@" + k: v for k, v in extra.items()})
    data.update(messages)
    return data


class PseudoLocale(unittest.TestCase):
    def test_dash_count_at_the_boundaries(self):
        cases = [(1, 2), (6, 2), (7, 3), (10, 3), (11, 4), (13, 4), (14, 5), (16, 5), (17, 6), (20, 6),
                 (21, 7), (23, 7), (24, 8), (26, 8), (27, 9), (30, 9), (31, 10), (33, 10), (34, 11), (36, 11),
                 (37, 12), (500, 12)]
        for length, dashes in cases:
            with self.subTest(length=length):
                self.assertEqual(mf.dash_count(length), dashes)
                self.assertTrue(mf.pseudo_text("x" * length).endswith(" " + "\u2013" * dashes + "\u27e7"))

    def test_examples(self):
        self.assertEqual(mf.pseudo_text("Next"), "⟦Ñëẋţ ––⟧")
        self.assertEqual(mf.pseudo_text("Starting…"), "⟦Šţäŕţïñġ… –––⟧")
        self.assertEqual(mf.pseudo_text("Couldn’t load contacts."), "⟦Çöüļðñ’ţ ļöäð çöñţäçţš. –––––––⟧")
        self.assertEqual(mf.pseudo_text("A symbol, like # or @"), "⟦Ä šÿṁƀöļ, ļïķë # öŕ @ –––––––⟧")
        self.assertEqual(mf.pseudo_text("+1 555 123 4567"), "⟦+1 555 123 4567 –––––⟧")

    def test_letter_map_is_one_character_for_one_letter(self):
        self.assertEqual(len(mf.LETTER_MAP), 52)
        self.assertEqual(len(set(mf.LETTER_MAP.values())), 52)
        self.assertTrue(all(len(v) == 1 for v in mf.LETTER_MAP.values()))

    def test_email_addresses_stay_unmapped(self):
        self.assertEqual(mf.pseudo_letters("Write to help@velmora.example or me."),
                         "Ŵŕïţë ţö help@velmora.example öŕ ṁë.")
        self.assertEqual(mf.pseudo_letters("a@b and c@d.io"), "ä@ƀ äñð c@d.io")  # no dot: not an address
        self.assertEqual(mf.pseudo_letters("x.y+tag@mail.example.com."), "x.y+tag@mail.example.com.")

    def test_only_ascii_letters_change(self):
        self.assertEqual(mf.pseudo_letters("Türkiye 42 · “é” ’\n"), "Ţüŕķïÿë 42 · “é” ’\n")

    def test_parameters_count_as_their_braced_names_and_stay_unmapped(self):
        nodes = mf.parse("Added {date}")
        out = mf.pseudo_nodes(nodes)
        self.assertEqual([n.text if isinstance(n, mf.Literal) else "{" + n.name + "}" for n in out],
                         ["⟦", "Äððëð ", "{date}", " ––––⟧"])


class MessageSyntax(unittest.TestCase):
    def test_parses_nested_choices(self):
        nodes = mf.parse("{n, plural, zero{none} one{1 of {total}} other{{n} of {total}}}!")
        self.assertEqual(mf.argument_names(nodes), {"n", "total"})
        self.assertTrue(mf.has_choice(nodes))

    def test_rejects_broken_messages(self):
        broken = {
            "{n, select, a{x}}": "The 'other' case must be specified",
            "{n, plural, one{x} other{y}": "",
            "text }": "unbalanced",
            "{n, plural, lots{x} other{y}}": "not a plural form",
            "{n, plural, one{x} one{y} other{z}}": "twice",
            "{n, number}": "plural",
            "{}": "argument name",
        }
        for text, message in broken.items():
            with self.subTest(text=text):
                with self.assertRaises(mf.MessageError) as ctx:
                    mf.parse(text)
                self.assertIn(message, str(ctx.exception))

    def test_apostrophes_and_quotes_are_plain_text(self):
        nodes = mf.parse("It’s 'quoted' and \"here\"")
        self.assertEqual(nodes[0].text, "It’s 'quoted' and \"here\"")


class ConsistencyCheck(unittest.TestCase):
    EN = source("en", {
        "hello": "Hello",
        "added": "Added {date}",
        "@added": {"placeholders": {"date": {"type": "String"}}},
        "count": "{n, plural, one{1 item} other{{n} items}}",
        "@count": {"placeholders": {"n": {"type": "int"}}},
    })

    def run_generator(self, *sources):
        with tempfile.TemporaryDirectory() as tmp:
            paths = []
            for i, s in enumerate(sources):
                path = os.path.join(tmp, f"app_{i}.json")
                with open(path, "w", encoding="utf-8") as f:
                    json.dump(s, f, ensure_ascii=False)
                paths.append(path)
            loaded = [gen.load_source(p) for p in paths]
            keys, _, catalogs = gen.build_catalogs(loaded)
            out = os.path.join(tmp, "out")
            os.makedirs(out)
            interface, plain, messages = gen.emit_interface(keys, catalogs)
            generated = {"interface": interface}
            for locale, cat in catalogs.items():
                generated[locale] = gen.emit_catalog(cat, plain, messages)
            return catalogs, generated

    def assert_fails(self, message, *sources):
        with self.assertRaises((gen.CatalogError, mf.MessageError)) as ctx:
            self.run_generator(*sources)
        self.assertIn(message, str(ctx.exception))

    def de(self, **changes):
        messages = {
            "hello": "Hallo",
            "added": "Hinzugefügt am {date}",
            "@added": {"placeholders": {"date": {"type": "String"}}},
            "count": "{n, plural, one{1 Eintrag} other{{n} Einträge}}",
            "@count": {"placeholders": {"n": {"type": "int"}}},
        }
        messages.update(changes)
        return source("de", {k: v for k, v in messages.items() if v is not None})

    def test_a_complete_translation_passes(self):
        catalogs, generated = self.run_generator(self.EN, self.de())
        self.assertIn("class AppLocalizationsDe : public AppLocalizations", generated["de"][0])
        self.assertIn("virtual std::string added(std::string_view date) const = 0;", generated["interface"])

    def test_a_missing_key_fails(self):
        self.assert_fails("keys missing", self.EN, self.de(hello=None))

    def test_other_parameters_fail(self):
        self.assert_fails("has the parameters", self.EN,
                          self.de(**{"@added": {"placeholders": {"when": {"type": "String"}}},
                                     "added": "am {when}"}))
        self.assert_fails("has the parameters", self.EN,
                          self.de(**{"@count": {"placeholders": {"n": {"type": "String"}}}}))
        self.assert_fails("has the parameters", self.EN, self.de(**{"@added": None, "added": "Hinzugefügt"}))

    def test_a_key_outside_the_template_fails(self):
        self.assert_fails("not a key of the English template", self.EN, self.de(extra="Extra"))

    def test_an_undeclared_argument_fails(self):
        self.assert_fails("not a placeholder", self.EN, self.de(hello="Hallo {name}"))

    def test_a_plural_on_a_text_fails(self):
        en = dict(self.EN)
        en["@count"] = {"placeholders": {"n": {"type": "String"}}}
        self.assert_fails("chooses plural on n", en)

    def test_a_number_format_on_a_text_fails(self):
        en = dict(self.EN)
        en["@added"] = {"placeholders": {"date": {"type": "String", "format": "decimalPattern"}}}
        self.assert_fails("formats a String as a number", en)

    def test_the_pseudo_locale_derives_all_but_choices_and_keeps_its_stored_exception(self):
        xa = source("en_XA", {"added": "⟦Äððëð {date} ––⟧",
                              "@added": {"placeholders": {"date": {"type": "String"}}}},
                    extends="en", pseudo=True)
        catalogs, generated = self.run_generator(self.EN, xa)
        own = catalogs["en_XA"]["own"]
        self.assertIn("hello", own)
        self.assertNotIn("count", own)  # plural: inherited from English
        header, body = generated["en_XA"]
        self.assertIn("class AppLocalizationsEnXa : public AppLocalizationsEn", header)
        self.assertIn('"⟦Ĥëļļö ––⟧"', body)
        self.assertIn('"⟦Äððëð "', body)
        self.assertIn('" ––⟧"', body)  # the stored exception wins over the derived four dashes

    def translation(self, locale, count, **extra):
        messages = {
            "hello": "Ciao",
            "added": "Aggiunto il {date}",
            "@added": {"placeholders": {"date": {"type": "String"}}},
            "count": count,
            "@count": {"placeholders": {"n": {"type": "int"}}},
        }
        messages.update(extra)
        return source(locale, messages)

    def test_plural_forms_are_checked_against_the_locales_rules(self):
        polish = "{n, plural, one{1 element} few{{n} elementy} many{{n} elementów} other{{n} elementu}}"
        cases = [
            # Forms English lacks are fine where the language's rules reach them.
            ("pl", polish, None),
            ("it", "{n, plural, one{1 elemento} many{{n} di elementi} other{{n} elementi}}", None),
            ("pt_BR", "{n, plural, zero{{n} itens} one{1 item} other{{n} itens}}", None),
            # zero, one and two are taken by the exact counts in every language, also without a category.
            ("ja", "{n, plural, zero{なし} one{1件} two{2件} other{{n}件}}", None),
            # A form that no count takes in the language is a copying mistake.
            ("it", "{n, plural, one{1 elemento} few{{n} elementi} other{{n} elementi}}",
             "has the form(s) ['few'], which no count takes in it"),
            ("nl", "{n, plural, one{1 item} many{{n} items} other{{n} items}}",
             "has the form(s) ['many'], which no count takes in nl"),
            ("pt", polish, "has the form(s) ['few'], which no count takes in pt"),
            ("xx", polish, "no plural categories are known for xx"),
        ]
        for locale, count, error in cases:
            with self.subTest(locale=locale, count=count):
                if error is None:
                    catalogs, _ = self.run_generator(self.EN, self.translation(locale, count))
                    self.assertIn("count", catalogs[locale]["own"])
                else:
                    self.assert_fails(error, self.EN, self.translation(locale, count))

    def test_selects_stay_as_the_template_has_them_and_plurals_follow_the_language(self):
        en = dict(self.EN)
        en["kind"] = "{k, select, yearly{Yearly} other{Monthly}}"
        en["@kind"] = {"placeholders": {"k": {"type": "String"}}}
        en["hours"] = "{h} hr"
        en["@hours"] = {"placeholders": {"h": {"type": "int"}}}
        base = {"kind": "{k, select, yearly{Annuale} other{Mensile}}",
                "@kind": {"placeholders": {"k": {"type": "String"}}},
                "hours": "{h} ora", "@hours": {"placeholders": {"h": {"type": "int"}}}}
        allowed = [
            {},
            # Counting where English does not, and not counting where the language needs no forms.
            {"hours": "{h, plural, one{1 ora} other{{h} ore}}"},
            {"count": "{n} elementi"},
        ]
        broken = [
            ({"kind": "{k, select, monthly{Mensile} other{Annuale}}"}, "selects [('k', ('monthly', 'other'))]"),
            ({"kind": "Annuale"}, "selects [], the template [('k', ('other', 'yearly'))]"),
            ({"hours": "{h, plural, one{1 ora} few{{h} ore} other{{h} ore}}"}, "which no count takes in it"),
        ]
        for change in allowed:
            with self.subTest(change=change):
                it = self.translation("it", "{n, plural, one{1 elemento} other{{n} elementi}}", **base)
                it.update(change)
                self.run_generator(en, it)
        for change, error in broken:
            with self.subTest(change=change):
                it = self.translation("it", "{n, plural, one{1 elemento} other{{n} elementi}}", **base)
                it.update(change)
                self.assert_fails(error, en, it)

    def test_a_locale_may_format_a_count_otherwise_than_english(self):
        en = dict(self.EN)
        en["@count"] = {"placeholders": {"n": {"type": "int", "format": "decimalPattern"}}}
        it = self.translation("it", "{n, plural, one{1 elemento} other{{n} elementi}}")
        catalogs, generated = self.run_generator(en, it)
        self.assertIn("i18n::formatDecimal(localeName(), n)", generated["en"][1])
        self.assertNotIn("formatDecimal", generated["it"][1])
        self.assertIn("std::to_string(n)", generated["it"][1])

    def test_a_regional_catalog_extends_its_language_with_the_keys_that_differ(self):
        pt = self.translation("pt", "{n, plural, one{1 item} other{{n} itens}}", hello="Olá")
        br = source("pt_BR", {"hello": "Oi"}, extends="pt")
        catalogs, generated = self.run_generator(self.EN, pt, br)
        self.assertEqual(set(catalogs["pt_BR"]["own"]), {"hello"})
        header, body = generated["pt_BR"]
        self.assertIn("class AppLocalizationsPtBr : public AppLocalizationsPt", header)
        self.assertIn('AppLocalizationsPtBr() : AppLocalizationsPtBr("pt_BR")', header)
        self.assertIn('"Oi"', body)
        self.assertIs(catalogs["pt_BR"]["entries"]["added"], catalogs["pt"]["entries"]["added"])
        self.assertNotIn("std::string count(", header)  # the message runs in the Portuguese class

    def test_the_base_keeps_the_canonical_locale_name(self):
        _, generated = self.run_generator(self.EN)
        self.assertIn("AppLocalizations(std::string_view localeName, const std::string* texts);",
                      generated["interface"])

    def test_the_project_sources_are_consistent(self):
        folder = os.environ.get("VELMORA_L10N_SOURCES")
        if not folder:
            self.skipTest("VELMORA_L10N_SOURCES not set")
        paths = sorted(os.path.join(folder, f) for f in os.listdir(folder)
                       if f.startswith("app_") and f.endswith(".json"))
        keys, signature, catalogs = gen.build_catalogs([gen.load_source(p) for p in paths])
        plain = [k for k in keys if not signature[k]]
        self.assertGreaterEqual(len(plain), 2468)
        self.assertGreaterEqual(len(keys) - len(plain), 310)


if __name__ == "__main__":
    unittest.main()
