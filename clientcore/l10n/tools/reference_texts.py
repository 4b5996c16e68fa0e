#!/usr/bin/env python3
"""Reads the texts that the catalog reference documents fix for the Italian, Dutch, Polish, Portuguese and
Brazilian Portuguese catalogs, in the source syntax of clientcore/l10n; reference_cells.py reads those of the
Arabic, Japanese, Korean, Turkish, Chinese and simplified-script Chinese catalogs, and the command line below
gives both.

The reference documents (Markdown, in the shared documents folder beside the repository, see find_docs) describe each of these catalogs in two
sections: one for its plain texts and conventions ("Italian catalog") and one for its messages with
parameters ("Italian catalog: messages with parameters"); a shared section ("Catalog frame and member list")
lists every member with its parameters and the members that only some screens read. Texts are taken only
where the documents state a member's whole text:

- tables of keys and texts (telling texts, decisions, glossaries whose rows name a key and its text, the
  Brazilian differences with both Portuguese texts), and tables of keys and patterns;
- tables and lists of texts shared by several members, each member of the row getting the row's text;
- a few sentences of fixed shape: "`a` and `b` read "T", as `c` does", "`k` returns "T"" and "`k` gives "T""
  for a plain text, the list of texts left identical to English, the two-line sample of the bulk import
  hint, and the plain texts that the Brazilian catalog takes unchanged from the Portuguese one (a text stated
  in the Brazilian sections for a key it does not override is the Portuguese text).

Quotations inside running prose are left alone: they are often only part of a text.

A pattern of the documents uses positional parameters: {1}, {1, number}, {1, plural, ...}, {1, select, ...}
and a literal "\\n" for a line break. It becomes our syntax by naming each position after the English
template's placeholder at that position; a position written with ", number" gets the decimal pattern format
for that locale and every other integer position none.

Run it to print what it finds, or to write the texts of one locale as a JSON object (plain texts as text;
messages as text plus an "@key" entry with the placeholders in the locale's formats):

    reference_texts.py --template clientcore/l10n/app_en.json --summary
    reference_texts.py --template clientcore/l10n/app_en.json --locale pl --json out.json
    reference_texts.py --template clientcore/l10n/app_en.json --locale ar --json ar.json

(--docs names the folder of the documents when find_docs does not find it beside the checkout.)
"""

import argparse
import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import message_format as mf  # noqa: E402
import reference_cells as cells  # noqa: E402
from reference_docs import (  # noqa: E402,F401
    ReferenceError, find_docs, paragraphs, read_sections, split_row, tables, unquote)

# The catalogs these documents describe, by the title of their sections.
LANGUAGES = {
    "it": "Italian",
    "nl": "Dutch",
    "pl": "Polish",
    "pt": "Portuguese",
    "pt_BR": "Brazilian Portuguese",
}
LOCALES = tuple(LANGUAGES)
ALL_LOCALES = LOCALES + cells.LOCALES
FRAME_TITLE = "Catalog frame and member list"

KEY = r"`([a-z][A-Za-z0-9]*)`"
_KEY_CELL = re.compile(r"^" + KEY + r"$")
_KEYS_IN = re.compile(KEY)
_PAIR = re.compile(KEY + r' "(.*?)"(?=[,;.:)]*(?:\s|$))')


# ---------------------------------------------------------------------------
# Pattern notation


def convert_pattern(pattern, placeholders, where):
    """A pattern with positional parameters in our syntax, and the positions written with ", number"."""
    names = [n for n, _ in placeholders]
    numbered = set()
    plain = set()

    def name_of(position):
        p = int(position)
        if not 1 <= p <= len(names):
            raise ReferenceError(f"{where}: parameter {p}, the template has {len(names)}")
        return names[p - 1]

    def replace(m):
        position, rest = m.group(1), m.group(2)
        name = name_of(position)
        if rest == "}":
            plain.add(name)
            return "{" + name + "}"
        if rest == ", number}":
            numbered.add(name)
            return "{" + name + "}"
        return "{" + name + rest

    # A form body may begin with a digit ("one{1 day}"); only a position followed by "}" or ", " is a parameter.
    text = re.sub(r"\{(\d+)(\}|, number\}|, plural,|, select,)", replace, pattern)
    text = text.replace("\\n", "\n")
    both = numbered & {n for n in plain}
    if both:
        raise ReferenceError(f"{where}: {sorted(both)} written both plainly and with the number format")
    return text, numbered


# ---------------------------------------------------------------------------
# The collection of texts


class Texts:
    """Texts found per locale: key -> text in our syntax, and for messages the formats of their placeholders."""

    def __init__(self, template):
        self.template = template
        self.texts = {loc: {} for loc in ALL_LOCALES}
        self.formats = {loc: {} for loc in ALL_LOCALES}
        self.where = {loc: {} for loc in ALL_LOCALES}
        self.overrides = set()
        self.own_keys = set()
        self.derived = {}
        self.cells = None

    def placeholders(self, key):
        return self.template["placeholders"].get(key, [])

    def add(self, locale, key, text, where, numbered=None):
        if key not in self.template["keys"]:
            raise ReferenceError(f"{where}: {key} is not a key of the English template")
        params = self.placeholders(key)
        if params and numbered is None:
            text, numbered = convert_pattern(text, params, f"{where} {key}")
        elif not params:
            if re.search(r"\{\d", text):
                raise ReferenceError(f"{where}: {key} is a plain text but reads {text!r}")
            text = text.replace("\\n", "\n")
            numbered = set()
        mf.parse(text, f"{where} {key}")
        old = self.texts[locale].get(key)
        if old is not None and old != text:
            raise ReferenceError(
                f"{locale} {key}: {self.where[locale][key]} gives {old!r}, {where} gives {text!r}")
        self.texts[locale][key] = text
        self.where[locale].setdefault(key, where)
        if params:
            self.formats[locale][key] = {
                n: ("decimalPattern" if n in numbered else None) for n, t in params}

    def message_meta(self, locale, key):
        """The "@key" entry of a message: the template's placeholders in this locale's formats."""
        out = {}
        for name, t in self.placeholders(key):
            entry = {"type": t}
            fmt = self.formats[locale].get(key, {}).get(name)
            if fmt:
                entry["format"] = fmt
            out[name] = entry
        return {"placeholders": out}


def load_template(path):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    keys = [k for k in data if not k.startswith("@")]
    placeholders = {}
    for k in keys:
        ph = data.get("@" + k, {}).get("placeholders", {})
        placeholders[k] = [(n, v["type"]) for n, v in ph.items()]
    return {"keys": set(keys), "order": keys, "english": {k: data[k] for k in keys},
            "placeholders": placeholders}


def _plain(texts, key):
    return not texts.placeholders(key)


def _keys(cell):
    return _KEYS_IN.findall(cell)


def read_frame(section, texts):
    """Member names of the shared list (so that our own keys are known) and the texts of further members."""
    listed = set(re.findall(KEY, section.split("**Algorithms**")[0]))
    texts.own_keys = texts.template["keys"] - listed
    further = []
    for header, rows, _ in tables(section):
        if header[:2] == ["English text", "Read by"]:
            further = rows
    return further


def read_language(locale, section, texts, where):
    """Every table, list and fixed sentence of a language's plain-text section."""
    for header, rows, before in tables(section):
        h = [c.lower() for c in header]
        if h[:2] in (["key", "text"], ["key", "pattern"]) and h[2:] in ([], ["same text as"]):
            for row in rows:
                key = _KEY_CELL.match(row[0])
                text = unquote(row[1])
                if key and text is not None:
                    texts.add(locale, key.group(1), text, where)
                    for other in _keys(" ".join(row[2:])):
                        texts.add(locale, other, text, where)
        elif len(h) == 4 and h[2:] == ["key", "text"]:
            for row in rows:
                key = _KEY_CELL.match(row[2])
                text = unquote(row[3])
                if key and text is not None:
                    texts.add(locale, key.group(1), text, where)
        elif h[:1] == ["term"] and "key" in h:
            col = h.index("key")
            for row in rows:
                for key, text in _PAIR.findall(row[col]):
                    texts.add(locale, key, text, where)
        elif h[:2] == ["text", "members"]:
            for row in rows:
                text = unquote(row[0])
                if text is None:
                    raise ReferenceError(f"{where}: a shared-text row without a text: {row}")
                for cell in row[1:]:
                    for key in _keys(cell):
                        texts.add(locale, key, text, where)
        elif h[:2] == ["difference", "key"]:
            for row in rows:
                key = _KEY_CELL.match(row[1])
                if not key:
                    continue
                base, own = unquote(row[2]), unquote(row[3])
                if base is not None:
                    texts.add("pt", key.group(1), base, where)
                if own is not None:
                    texts.add(locale, key.group(1), own, where)
    for para in paragraphs(section):
        read_sentences(locale, para, texts, where)


_READS = re.compile(r"((?:" + KEY + r"(?:,? and |, )?)+)(?: all)? reads? \"([^\"]*)\",? as " + KEY)
_RETURNS = re.compile(KEY + r" (?:returns|gives) \"([^\"]*)\"")
_SHARED_ITEM = re.compile(r"\"((?:[^\"]|\"(?!: `))*)\": ((?:" + KEY + r"(?:, )?)+)")
_OTHER_ITEM = re.compile(KEY + r" \"(.*?)\"(?: \([^)]*\))?(?=; |\.?$)")


def read_sentences(locale, para, texts, where):
    for m in _READS.finditer(para):
        text, other = m.group(3), m.group(4)
        for key in _keys(m.group(1)) + [other]:
            texts.add(_owner(locale, key, texts), key, text, where)
    for key, text in _RETURNS.findall(para):
        if _plain(texts, key):
            texts.add(_owner(locale, key, texts), key, text, where)
    if para.startswith("(b)"):
        keys = _keys(para)
        lines = [t for t in re.findall(r"\"([^\"]*\\n[^\"]*)\"", para)]
        if keys and lines:
            texts.add(locale, keys[0], lines[0], where)
    if para.startswith("(c)"):
        for key, text in _PAIR.findall(para):
            if _plain(texts, key):
                texts.add(locale, key, text, where)
    if para.startswith('"') and _SHARED_ITEM.match(para):
        for m in _SHARED_ITEM.finditer(para):
            for key in _keys(m.group(2)):
                texts.add(locale, key, m.group(1), where)
    m = re.match(r"^Plain texts that other catalogs have as well[^:]*: (.*)$", para, re.S)
    if m:
        for key, text in _OTHER_ITEM.findall(m.group(1)):
            texts.add(locale, key, text, where)
    m = re.search(r"taken unchanged from the Portuguese catalog keep a Portuguese term: (.*?)\.$", para, re.S)
    if m:
        for key, text in _PAIR.findall(m.group(1)):
            texts.add("pt", key, text, where)


def _owner(locale, key, texts):
    """The Brazilian section also states texts that it takes from the Portuguese catalog unchanged."""
    if locale == "pt_BR" and texts.overrides and key not in texts.overrides:
        return "pt"
    return locale


def read_overrides(section):
    """The keys that the Brazilian catalog overrides, from its list grouped by the leading word."""
    m = re.search(r"The overridden members \(([\d,]+) keys;.*?\n\n(.*?)\n\n", section, re.S)
    if not m:
        raise ReferenceError("the list of overridden members was not found")
    keys = set()
    for line in m.group(2).split("\n"):
        g = re.match(r"^- \w+ \((\d+)\): (.*)\.$", line)
        if not g:
            raise ReferenceError(f"unexpected line in the overridden members: {line[:80]}")
        found = _keys(g.group(2))
        if len(found) != int(g.group(1)):
            raise ReferenceError(f"{line[:40]}: {len(found)} keys, the line says {g.group(1)}")
        keys |= set(found)
    expected = int(m.group(1).replace(",", ""))
    if len(keys) != expected:
        raise ReferenceError(f"{len(keys)} overridden keys, the list says {expected}")
    return keys


def derive_own_keys(texts, further):
    """Our own keys take the text of the listed members with the same English text, when those agree.

    The frame's table of further members names the screens where a language differs from that rule; the
    keys of ours that those screens read are named here.
    """
    english = texts.template["english"]
    screens = {
        "Outcomes": {"activityViewOutcomes"},
        "Calendar": {"inboundAgentCalendarSectionTitle"},
        "Name": {"inboundAgentEmployeeNameLabel"},
    }
    exceptions = {}
    names = {"Italian": ["it"], "Dutch": ["nl"], "Polish": ["pl"], "Portuguese": ["pt"],
             "Brazilian Portuguese": ["pt_BR"], "Portuguese and Brazilian Portuguese": ["pt", "pt_BR"]}
    for row in further:
        word = re.match(r'^"([^"]*)"', row[0]).group(1)
        for part in re.split(r", (?=[A-Z])", row[2]):
            m = re.match(r"^(.*?) \"(.*)\"$", part)
            if not m or m.group(1) not in names:
                raise ReferenceError(f"further members: cannot read {part!r}")
            for locale in names[m.group(1)]:
                for key in screens.get(word, ()):
                    exceptions[(locale, key)] = m.group(2)
    derived = {loc: {} for loc in LOCALES}
    for key in sorted(texts.own_keys):
        shape = positional(texts, key, english[key])
        same = [k for k in texts.template["order"]
                if k not in texts.own_keys and len(texts.placeholders(k)) == len(texts.placeholders(key))
                and positional(texts, k, english[k]) == shape]
        for locale in LOCALES:
            if (locale, key) in exceptions:
                derived[locale][key] = exceptions[(locale, key)]
                continue
            found = [effective(texts, locale, k) for k in same]
            shapes = {positional(texts, k, t) for k, t in zip(same, found)}
            if same and None not in found and len(shapes) == 1:
                derived[locale][key] = named(texts, key, shapes.pop())
    return derived


def positional(texts, key, text):
    """A message with its placeholders written as their positions, so that messages of other names compare."""
    names = [n for n, _ in texts.placeholders(key)]
    if text is None:
        return None
    return re.sub(r"\{(\w+)(?=[},])", lambda m: "{" + str(names.index(m.group(1)) + 1)
                  if m.group(1) in names else m.group(0), text)


def named(texts, key, text):
    names = [n for n, _ in texts.placeholders(key)]
    return re.sub(r"\{(\d+)(?=[},])", lambda m: "{" + names[int(m.group(1)) - 1], text)


def effective(texts, locale, key):
    """The text of a key in a locale, the Brazilian catalog taking the Portuguese text of keys it keeps."""
    if locale == "pt_BR" and key not in texts.overrides:
        return texts.texts["pt"].get(key)
    return texts.texts[locale].get(key)


def collect(docs_dir, template_path):
    """All texts the documents give, per locale; raises ReferenceError on anything it cannot read."""
    template = load_template(template_path)
    sections = read_sections(docs_dir)

    def section(title):
        if title not in sections:
            raise ReferenceError(f"no section {title!r} in {docs_dir}")
        if sections[title] is None:
            raise ReferenceError(f"two sections are titled {title!r} in {docs_dir}")
        return sections[title]

    texts = Texts(template)
    further = read_frame(section(FRAME_TITLE), texts)
    texts.overrides = read_overrides(section(LANGUAGES["pt_BR"] + " catalog"))
    for locale, language in LANGUAGES.items():
        for title in (f"{language} catalog", f"{language} catalog: messages with parameters"):
            read_language(locale, section(title), texts, title)
    stray = sorted(set(texts.texts["pt_BR"]) - texts.overrides)
    if stray:
        raise ReferenceError(f"Brazilian texts for keys it does not override: {stray[:5]}")
    texts.derived = derive_own_keys(texts, further)
    texts.cells = cells.collect(docs_dir, template, sections)
    for locale in cells.LOCALES:
        for key, text in texts.cells.texts[locale].items():
            texts.add(locale, key, text, texts.cells.where[locale][key], texts.cells.grouped.get(key, set()))
    return texts


def given(texts, locale, with_own=True):
    """key -> text of one locale, and the "@key" entries of its messages.

    With with_own, our own keys whose text follows from the listed members are included; the Brazilian
    catalog gets only those whose text differs from the Portuguese one.
    """
    out = dict(texts.texts[locale])
    if with_own:
        for key, text in texts.derived.get(locale, {}).items():
            if locale == "pt_BR" and texts.derived["pt"].get(key) == text:
                continue
            out.setdefault(key, text)
    meta = {k: texts.message_meta(locale, k) for k in out if texts.placeholders(k)}
    return out, meta


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--docs")
    ap.add_argument("--template", required=True)
    ap.add_argument("--locale", choices=ALL_LOCALES)
    ap.add_argument("--json", help="write the texts of --locale to this file")
    ap.add_argument("--summary", action="store_true")
    args = ap.parse_args()
    docs = args.docs or find_docs(os.path.join(os.path.dirname(os.path.abspath(args.template)), "..", ".."))
    if not docs:
        print("reference_texts: no reference documents beside the checkout; name them with --docs",
              file=sys.stderr)
        return 1
    try:
        texts = collect(docs, args.template)
    except (ReferenceError, mf.MessageError) as e:
        print(f"reference_texts: {e}", file=sys.stderr)
        return 1
    if args.summary or not args.json:
        for loc in ALL_LOCALES:
            plain = sum(1 for k in texts.texts[loc] if not texts.placeholders(k))
            line = f"{loc}: {len(texts.texts[loc])} keys ({plain} plain)"
            if loc in texts.derived:
                line += f", {len(texts.derived[loc])} of our own"
            print(line)
        print(f"pt_BR overrides {len(texts.overrides)} keys")
        facts = texts.cells
        print(f"zh_Hans overrides {len(facts.overrides)} keys")
        stated = sum(len(facts.forms[loc]) for loc in cells.COLUMNS)
        print(f"ar, ja, ko, tr, zh: plural forms stated for {stated} messages, the number format of "
              f"{len(facts.grouped)}; {len(facts.partial)} plural messages with only some forms composed")
    if args.json:
        if not args.locale:
            ap.error("--json needs --locale")
        out, meta = given(texts, args.locale)
        data = {}
        for key in texts.template["order"]:
            if key in out:
                data[key] = out[key]
                if key in meta:
                    data["@" + key] = meta[key]
        with open(args.json, "w", encoding="utf-8") as f:
            json.dump(data, f, ensure_ascii=False, indent=1)
            f.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
