"""Typography of the German, Spanish and French catalogs, checked over every text of their sources."""
import json
import os
import re
import unittest

SOURCES = os.environ.get("VELMORA_L10N_SOURCES", os.path.join(os.path.dirname(__file__), "../../../clientcore/l10n"))


def texts(locale):
    with open(os.path.join(SOURCES, f"app_{locale}.json"), encoding="utf-8") as f:
        data = json.load(f)
    return {k: v for k, v in data.items() if not k.startswith("@")}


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


if __name__ == "__main__":
    unittest.main()
