"""Reads the texts that the catalog reference documents fix for the Arabic, Japanese, Korean, Turkish,
Chinese and simplified-script Chinese catalogs (ar, ja, ko, tr, zh, zh_Hans), in the source syntax of
clientcore/l10n.

These catalogs are described by one section per domain of messages ("Common, shell and navigation
messages", ...), each marked by the line "Subsystem: Localisation catalogs ar, ja, ko, tr, zh, zh-Hans.",
and by one section for the zh_Hans catalog. A domain section has

- a table of its messages with parameters (Message | Arguments | Composition | ar | ja | ko | tr | zh): the
  arguments in their order, whether an integer is written with the locale's decimal grouping, and per
  catalog the plural forms it supplies ("zero one two few other; ...") or how it departs from the
  composition;
- binding texts: the lists and tables below the paragraph that begins "Binding texts", up to the table of
  terms;
- in some sections, tables that compose messages from quoted pieces and arguments named by their role
  ("كل ", interval, " يوم"): per catalog, per message and plural form, or per plural form of one catalog.

The zh_Hans section lists every member that the zh_Hans catalog overrides, with its text and the zh text it
replaces.

Only whole texts are taken:

- a table cell that is one quoted text, for a plain key;
- a composition that accounts for the whole message: quoted pieces, "a space" and arguments named by a word
  of their description ("the plan name", "interval"), joined by ", " or ", then ", or "X" before an argument;
  a plural message only when every form that the catalog supplies is composed so;
- in the binding texts, the sentences that give a key a text per catalog: "`k`: ar "T"; ja "T"; ...",
  "`k` is translated: ...", "Description (`k`): ar "T", ...", "`k` ar "T", zh "T"", "tr `k` is "T"",
  "`k` in tr is "T"", "zh `k`: "T" (ar "T")", a catalog's list "ko ...: `a` "T" and `b` "T"", and the texts
  that a sentence gives "in every catalog" ("`a` "Android", `b` "Linux": the same in every catalog"); for a
  message, a catalog's composition in such a sentence ("ar "…", a space, the address, a space, "…"") and
  the pieces before and after its one argument ("text before and after the number: ar "…" and "…"").

Quotations inside other prose, single plural forms ("one is "1 kredi""), pieces of a message and the terms
tables are left alone. In the documents a backslash before a quote stands for a straight quote inside the
text, and a backslash followed by n for a line break.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import message_format as mf  # noqa: E402
from reference_docs import ReferenceError, read_sections, tables  # noqa: E402

COLUMNS = ("ar", "ja", "ko", "tr", "zh")
LOCALES = COLUMNS + ("zh_Hans",)
LANGUAGES = {"ar": "Arabic", "ja": "Japanese", "ko": "Korean", "tr": "Turkish", "zh": "Chinese",
             "zh_Hans": "Chinese, simplified script"}
SUBSYSTEM_LINE = "Subsystem: Localisation catalogs ar, ja, ko, tr, zh, zh-Hans."
OVERRIDE_HEADER = ["Message", "Domain Part", "zh-Hans", "zh (replaced)"]
MESSAGE_HEADER = ["Message", "Arguments", "Composition"] + list(COLUMNS)

# On a text whose quotations are masked (mask): a quotation, a key, a catalog's column name.
Q = r"\x00(\d+)\x00"
KEY = r"`([a-z][A-Za-z0-9]*)`"
LOC = r"\b(ar|ja|ko|tr|zh)\b"
_EVERY = re.compile(r"\bin every catalog\b|\bin all six catalogs\b")
_FORMS = r"(?:zero|one|two|few|many|other)"
_STATED_FORMS = re.compile(r"^(?:plural on \w+: )?(" + _FORMS + r"(?: " + _FORMS + r")*)(?=$|[;,( ])")
_STOP = {"the", "a", "an", "of", "its", "text", "integer", "as", "it", "this", "that", "in", "with", "by",
         "to", "for", "on", "from", "and", "s"}


# ---------------------------------------------------------------------------
# Masked text: quotations replaced by numbered marks, so that the sentence around them can be read.


def mask(text):
    """text with each double-quoted text replaced by \\x00<n>\\x00, and the quoted texts by number."""
    out, quotes = [], []
    i = 0
    while i < len(text):
        if text[i] != '"':
            out.append(text[i])
            i += 1
            continue
        j, buf = i + 1, []
        while True:
            if j >= len(text):
                raise ReferenceError(f"an unclosed quotation: {text[i:i + 60]}")
            if text.startswith('\\"', j):
                buf.append('"')
                j += 2
            elif text[j] == '"':
                break
            else:
                buf.append(text[j])
                j += 1
        out.append(f"\x00{len(quotes)}\x00")
        quotes.append("".join(buf))
        i = j + 1
    return "".join(out), quotes


def _depths(text):
    depth, out = 0, []
    for ch in text:
        if ch == "(":
            depth += 1
        out.append(depth)
        if ch == ")":
            depth = max(0, depth - 1)
    return out


def top_positions(text, sep):
    """Where sep stands outside parentheses."""
    depths = _depths(text)
    return [i for i in range(len(text)) if text.startswith(sep, i) and depths[i] == 0]


def top_split(text, sep):
    parts, start = [], 0
    for i in top_positions(text, sep):
        if i >= start:
            parts.append(text[start:i])
            start = i + len(sep)
    parts.append(text[start:])
    return parts


def _quote(quotes, m, group=1):
    return quotes[int(m.group(group))]


def _literal(text, where):
    text = text.replace("\\n", "\n")
    if "{" in text or "}" in text:
        raise ReferenceError(f"{where}: a brace in {text!r} cannot be written in a message")
    return text


# ---------------------------------------------------------------------------
# The collection


class Facts:
    """What the documents fix for these catalogs.

    texts[locale][key]: the whole text in our syntax; where[locale][key]: the section it came from;
    grouped[key]: the int parameters written with the locale's decimal pattern (the same in every catalog);
    forms[column][key]: the plural forms a catalog supplies (an empty set: no plural choice);
    overrides: the keys that the zh_Hans catalog defines itself; partial[(locale, key)]: the plural forms
    that are composed whole when the message's other forms are not.
    """

    def __init__(self, template):
        self.template = template
        self.texts = {loc: {} for loc in LOCALES}
        self.where = {loc: {} for loc in LOCALES}
        self.grouped = {}
        self.forms = {loc: {} for loc in COLUMNS}
        self.arguments = {}
        self.overrides = set()
        self.partial = {}

    def placeholders(self, key):
        return self.template["placeholders"].get(key, [])

    def known(self, key, where):
        if key not in self.template["keys"]:
            raise ReferenceError(f"{where}: {key} is not a key of the English template")
        return key

    def add(self, locale, key, text, where):
        self.known(key, where)
        params = self.placeholders(key)
        if params:
            nodes = mf.parse(text, f"{where} {key}")
            unknown = mf.argument_names(nodes) - {n for n, _ in params}
            if unknown:
                raise ReferenceError(f"{where}: {key} uses {sorted(unknown)}, not parameters of the template")
        else:
            text = _literal(text, f"{where} {key}")
        old = self.texts[locale].get(key)
        if old is not None and old != text:
            raise ReferenceError(
                f"{locale} {key}: {self.where[locale][key]} gives {old!r}, {where} gives {text!r}")
        self.texts[locale][key] = text
        self.where[locale].setdefault(key, where)


def _words(text):
    text = text.lower().replace("’s", "").replace("'s", "")
    return {w for w in re.findall(r"[a-z0-9]+", text) if w not in _STOP}


def _name_words(name):
    return {w.lower() for w in re.findall(r"[A-Z]?[a-z0-9]+", name)}


def argument(facts, key, phrase, plural=None):
    """The placeholder of key that an argument named by its role ("the plan name (text)") stands for, or
    None."""
    phrase = re.sub(r"\s*\((?:text|integer)\)$", "", phrase.strip())
    if not phrase or len(phrase.split()) > 7 or re.search(r"[\x00`\"]", phrase):
        return None
    params = facts.placeholders(key)
    words = _words(phrase)
    if not words:
        return None
    if words <= {"count", "number"}:
        ints = [n for n, t in params if t == "int"]
        if plural:
            return plural
        if len(ints) == 1:
            return ints[0]
    descriptions = facts.arguments.get(key) or [""] * len(params)
    scored = []
    for (name, _), description in zip(params, descriptions):
        own = _name_words(name)
        score = (100 if words == own else 0) + len(words & (own | _words(description)))
        scored.append((score, name))
    scored.sort(reverse=True)
    if not scored or scored[0][0] == 0 or (len(scored) > 1 and scored[1][0] == scored[0][0]):
        return None
    return scored[0][1]


def compose(facts, key, text, quotes, where, plural=None):
    """A composition in our syntax, or None when a piece is not a quoted text, "a space" or an argument.

    Each argument may appear once; the caller decides whether every one must."""
    parts = [p.strip() for p in top_split(text.strip().replace(", then ", ", "), ", ")]
    out, used, literal = [], [], False
    for part in parts:
        m = re.fullmatch(Q, part)
        if m:
            out.append(_literal(_quote(quotes, m), f"{where} {key}"))
            literal = True
            continue
        if part == "a space":
            out.append(" ")
            literal = True
            continue
        m = re.fullmatch(Q + r" before (.+)", part)
        if m:
            name = argument(facts, key, m.group(2), plural)
            if name is None:
                return None
            out += [_literal(_quote(quotes, m), f"{where} {key}"), "{" + name + "}"]
            used.append(name)
            literal = True
            continue
        name = argument(facts, key, part, plural)
        if name is None:
            return None
        out.append("{" + name + "}")
        used.append(name)
    if not literal or len(used) != len(set(used)):
        return None
    return "".join(out), set(used)


def _whole(facts, key, composed):
    """A composition that uses every parameter of a message without a plural."""
    return composed is not None and composed[1] == {n for n, _ in facts.placeholders(key)}


def plural_text(variable, forms):
    """A plural message from its forms; with only an other form, that form alone."""
    if set(forms) == {"other"}:
        return forms["other"]
    body = " ".join(f"{f}{{{forms[f]}}}" for f in mf.PLURAL_FORMS if f in forms)
    return "{" + variable + ", plural, " + body + "}"


def plural_variable(facts, key, composition_cell):
    ints = [n for n, t in facts.placeholders(key) if t == "int"]
    if len(ints) == 1:
        return ints[0]
    m = re.search(r"plural on (?:the )?([a-z -]+?)(?=[;,]|$)", composition_cell or "")
    if m:
        name = argument(facts, key, m.group(1))
        if name in ints:
            return name
    return None


def key_cell(cell, where):
    m = re.fullmatch(KEY, cell.strip())
    if not m:
        raise ReferenceError(f"{where}: {cell!r} is not a key")
    return m.group(1)


def stated_forms(cell):
    m = _STATED_FORMS.match(cell)
    if m:
        return frozenset(m.group(1).split())
    if cell.startswith("no plural choice"):
        return frozenset()
    return None


def split_arguments(cell, count):
    parts = cell.split("; ") if "; " in cell else re.split(r", (?=(?:text|integer)\b)", cell)
    parts = [re.sub(r"^(?:text|integer):? ", "", p.strip()) for p in parts]
    return parts if len(parts) == count else None


# ---------------------------------------------------------------------------
# Tables


class Reader:
    def __init__(self, facts):
        self.facts = facts
        self.composition = {}     # key -> its Composition cell
        self.pending = {}         # (locale, key) -> {form: text}

    def message_table(self, rows, where):
        f = self.facts
        for row in rows:
            key = f.known(key_cell(row[0], where), where)
            params = f.placeholders(key)
            if not params:
                continue
            # A message that the documents give no arguments (the support address written into the
            # sentence) still takes the template's: our catalogs share one set of parameters.
            f.arguments[key] = None if row[1] == "none" else split_arguments(row[1], len(params))
            self.composition[key] = row[2]
            f.grouped[key] = ({n for n, t in params if t == "int"}
                              if "with the locale's decimal grouping" in row[2] else set())
            for loc, cell in zip(COLUMNS, row[3:]):
                forms = stated_forms(cell)
                if forms is None:
                    continue
                reachable = mf.reachable_plural_forms(mf.plural_categories(loc))
                if not forms <= reachable:
                    raise ReferenceError(f"{where}: {key} in {loc} supplies {sorted(forms)}, "
                                         f"beyond what {loc} can show")
                f.forms[loc][key] = forms

    def message_cells(self, rows, where):
        """Cells of the message table that compose the whole message ("price, then "/ay"")."""
        for row in rows:
            key = key_cell(row[0], where)
            if row[1] == "none":
                continue
            for loc, cell in zip(COLUMNS, row[3:]):
                skel, quotes = mask(cell)
                if not quotes:
                    continue
                composed = compose(self.facts, key, skel, quotes, where)
                if _whole(self.facts, key, composed) and not self.plural_in(loc, key):
                    self.facts.add(loc, key, composed[0], where)

    def plural_in(self, loc, key):
        """Whether the catalog supplies more plural forms than other for the message."""
        return bool(self.facts.forms[loc].get(key, frozenset()) - {"other"})

    def cell_text(self, loc, key, cell, where):
        """A cell of a table of keys or of compositions: a whole plain text or a whole composition."""
        skel, quotes = mask(cell)
        if not self.facts.placeholders(key):
            m = re.fullmatch(Q, skel.strip())
            if m:
                self.facts.add(loc, key, _quote(quotes, m), where)
            return
        composed = compose(self.facts, key, skel, quotes, where)
        if _whole(self.facts, key, composed) and not self.plural_in(loc, key):
            self.facts.add(loc, key, composed[0], where)

    def form(self, loc, key, form, cell, where):
        skel, quotes = mask(cell)
        variable = plural_variable(self.facts, key, self.composition.get(key))
        composed = compose(self.facts, key, skel, quotes, where, plural=variable)
        if composed is None or variable is None:
            return
        self.pending.setdefault((loc, key), {})[form] = composed[0]

    def tables(self, section, where):
        f = self.facts
        for header, rows, before in tables(section):
            if header == ["Key"] + list(COLUMNS) or header == ["Message"] + list(COLUMNS):
                for row in rows:
                    key = f.known(key_cell(row[0], where), where)
                    for loc, cell in zip(COLUMNS, row[1:]):
                        self.cell_text(loc, key, cell, where)
            elif header == ["Message and form"] + list(COLUMNS):
                for row in rows:
                    m = re.fullmatch(KEY + r"(?: (" + _FORMS + r"))?", row[0])
                    if not m:
                        raise ReferenceError(f"{where}: cannot read the row {row[0]!r}")
                    key = f.known(m.group(1), where)
                    for loc, cell in zip(COLUMNS, row[1:]):
                        if m.group(2):
                            self.form(loc, key, m.group(2), cell, where)
                        else:
                            self.cell_text(loc, key, cell, where)
            elif header[0] == "Form" and all(re.fullmatch(KEY, c) for c in header[1:]):
                named = set(re.findall(r"\b[Tt]he " + LOC + r" catalog\b", before))
                if len(named) != 1:
                    raise ReferenceError(
                        f"{where}: the forms table after {before[:60]!r} names no one catalog")
                loc = named.pop()
                keys = [f.known(key_cell(c, where), where) for c in header[1:]]
                for row in rows:
                    if row[0] not in mf.PLURAL_FORMS:
                        raise ReferenceError(f"{where}: {row[0]!r} is not a plural form")
                    for key, cell in zip(keys, row[1:]):
                        self.form(loc, key, row[0], cell, where)
            elif header[0] == "Catalog" and all(re.fullmatch(KEY, c) for c in header[1:]):
                keys = [f.known(key_cell(c, where), where) for c in header[1:]]
                for row in rows:
                    loc = row[0]
                    if loc not in COLUMNS:
                        raise ReferenceError(f"{where}: {loc!r} is not a catalog")
                    for key, cell in zip(keys, row[1:]):
                        if key in f.forms[loc]:
                            # The text that a table gives one catalog for a plural message is its other form.
                            self.form(loc, key, "other", cell, where)
                        else:
                            self.cell_text(loc, key, cell, where)

    def finish_forms(self):
        f = self.facts
        for (loc, key), forms in sorted(self.pending.items()):
            supplied = f.forms[loc].get(key)
            if supplied is not None and not set(forms) <= supplied:
                raise ReferenceError(f"{loc} {key}: forms {sorted(forms)} composed, the catalog supplies "
                                     f"{sorted(supplied)}")
            variable = plural_variable(f, key, self.composition.get(key))
            if supplied and set(forms) == supplied:
                f.add(loc, key, plural_text(variable, forms), "plural forms")
            else:
                f.partial[(loc, key)] = forms

    def overrides(self, section, where):
        m = re.search(r"It overrides (\d+) members", section)
        if not m:
            raise ReferenceError(f"{where}: the number of overridden members is not stated")
        found = [t for t in tables(section) if t[0] == OVERRIDE_HEADER]
        if len(found) != 1:
            raise ReferenceError(f"{where}: {len(found)} tables of overrides")
        f = self.facts
        for row in found[0][1]:
            key = f.known(key_cell(row[0], where), where)
            f.overrides.add(key)
            for loc, cell in (("zh_Hans", row[2]), ("zh", row[3])):
                skel, quotes = mask(cell)
                if not f.placeholders(key):
                    q = re.fullmatch(Q, skel.strip())
                    if q:
                        f.add(loc, key, _quote(quotes, q), where)
                    elif not cell.startswith("shared"):
                        raise ReferenceError(
                            f"{where}: {key} {loc} is neither a text nor shared: {cell[:60]}")
                    continue
                # "..., then "/月"; the same as zh": the composition ends at the first "; ".
                composed = compose(f, key, top_split(skel, "; ")[0], quotes, where)
                if not _whole(f, key, composed):
                    raise ReferenceError(
                        f"{where}: cannot read the composition of {key} in {loc}: {cell[:80]}")
                f.add(loc, key, composed[0], where)
        if len(f.overrides) != int(m.group(1)):
            raise ReferenceError(
                f"{where}: {len(f.overrides)} overrides listed, the section says {m.group(1)}")


# ---------------------------------------------------------------------------
# Binding texts in sentences


def binding_items(section):
    """(item, parent item) of the binding texts: list items and paragraphs up to the terms table."""
    items, parent, inside = [], None, False
    for line in section.split("\n"):
        if line.startswith("Binding texts"):
            inside = True
            continue
        if not inside:
            continue
        if line.startswith("Terms") or line.startswith("**"):
            inside = False
            continue
        if not line.strip() or line.startswith("|"):
            continue
        if re.match(r"^ +- ", line):
            items.append((line.strip()[2:], parent))
        elif line.startswith("- "):
            parent = line[2:]
            items.append((parent, None))
        else:
            parent = None
            items.append((line.strip(), None))
    return items


_LOC_QUOTE = re.compile(LOC + " " + Q)
# A catalog, then a key with its text: "tr `k` "T"", "zh `k`: "T"", "ar `k` is "T"", "ar `k` keeps ...: "T"".
_LOC_KEY = re.compile(LOC + " " + KEY + r"(?:(?::| is) | [^\x00`;]*?: | )" + Q)
# A key, then a catalog and its text: "`k` ar "T"", "`k` in tr is "T"".
_KEY_LOC = re.compile(KEY + r" (?:in " + LOC + r" is |" + LOC + r" )" + Q)
_KEY_QUOTE = re.compile(KEY + r"(?::| is)? " + Q)


class SentenceReader:
    def __init__(self, reader, where):
        self.reader = reader
        self.facts = reader.facts
        self.where = where

    def plain(self, key):
        return not self.facts.placeholders(key)

    def bind(self, loc, key, text):
        if self.plain(key):
            self.facts.add(loc, key, text, self.where)

    def item(self, text, parent):
        skel, quotes = mask(text)
        every_parent = False
        if parent:
            pskel, _ = mask(parent)
            every_parent = bool(_EVERY.search(pskel)) and pskel.rstrip().endswith(":")
        for sentence in top_split(skel.rstrip(". "), ". "):
            self.sentence(sentence, quotes, every_parent or bool(_EVERY.search(sentence)))

    def sentence(self, s, quotes, every):
        clauses = top_split(s, "; ")
        if every:
            self.every(s, quotes)
        self.keyed(clauses, quotes)
        for clause in clauses:
            self.led_by_key(clause, quotes)
            self.led_by_catalog(clause, quotes)

    def every(self, s, quotes):
        """"`a` "Android", `b` "Linux": the same in every catalog": each text is every catalog's."""
        depths = _depths(s)
        for m in _KEY_QUOTE.finditer(s):
            if depths[m.start()] or re.search(LOC + r" $", s[:m.start()]):
                continue
            for loc in COLUMNS:
                self.bind(loc, m.group(1), _quote(quotes, m, 2))

    def keyed(self, clauses, quotes):
        """"`k`: ar "T"; ja "T"; ko shared": a head that names one key, then a text per catalog."""
        first = clauses[0]
        subject = None
        for start in [0] + [p + 2 for p in top_positions(first, ": ")]:
            m = re.match(KEY, first[start:]) or re.match(r"[^`\x00():;]*\(" + KEY + r"\)", first[start:])
            if m:
                subject, end = m.group(1), start + m.end()
                break
        if subject is None:
            return
        colons = [p for p in top_positions(first, ": ") if p >= end]
        if colons:
            body_start = colons[-1] + 2
        else:
            m = re.compile(r" is (?=" + LOC + " " + Q + ")").search(first, end)
            if not m:
                return
            body_start = m.end()
        head = first[:body_start]
        if len(re.findall(KEY, head)) != 1:
            return
        around = "before and after" in head
        for clause in [first[body_start:]] + clauses[1:]:
            clause = clause.strip()
            if self.plain(subject):
                if re.match(LOC + " " + Q, clause):
                    for m in _LOC_QUOTE.finditer(clause):
                        self.bind(m.group(1), subject, _quote(quotes, m, 2))
                continue
            m = re.match(LOC + r" (.+)$", clause)
            if not m:
                continue
            self.message(m.group(1), subject, m.group(2), quotes, around)

    def message(self, loc, key, text, quotes, around):
        """A catalog's composition of a message in a sentence, or its pieces before and after the argument."""
        f = self.facts
        if self.reader.plural_in(loc, key):
            return
        if around:
            m = re.fullmatch(Q + " and " + Q, text.strip())
            params = f.placeholders(key)
            if m and len(params) == 1:
                before = _literal(_quote(quotes, m, 1), self.where)
                after = _literal(_quote(quotes, m, 2), self.where)
                f.add(loc, key, before + "{" + params[0][0] + "}" + after, self.where)
            return
        composed = compose(f, key, text, quotes, self.where)
        if _whole(f, key, composed):
            f.add(loc, key, composed[0], self.where)

    def led_by_key(self, clause, quotes):
        """"tr `k` is "T"", "`k` ar "T", zh "T"": the key's text in a catalog, and in the catalogs that the
        rest of the clause names with a text ("... and ko "T" ..., where ar "T" ...")."""
        subjects = []
        for m in _LOC_KEY.finditer(clause):
            subjects.append((m.start(), m.end(), m.group(2)))
            self.bind(m.group(1), m.group(2), _quote(quotes, m, 3))
        for m in _KEY_LOC.finditer(clause):
            loc = m.group(2) or m.group(3)
            subjects.append((m.start(), m.end(), m.group(1)))
            self.bind(loc, m.group(1), _quote(quotes, m, 4))
        subjects.sort()
        for m in _LOC_QUOTE.finditer(clause):
            if any(s <= m.start() < e for s, e, _ in subjects):
                continue
            before = [k for s, e, k in subjects if e <= m.start()]
            if before:
                self.bind(m.group(1), before[-1], _quote(quotes, m, 2))

    def led_by_catalog(self, clause, quotes):
        """"zh keeps English plan names: `a` "Pro", `b` "Pro Max"": one catalog's texts of the keys listed."""
        for start in [0] + [p + 2 for p in top_positions(clause, ": ")]:
            m = re.match(LOC + r" (?!and\b|or\b)[a-z]", clause[start:].lstrip())
            if not m:
                continue
            rest = clause[start:]
            depths = _depths(rest)
            for pair in re.finditer(KEY + " " + Q, rest):
                if depths[pair.start()] or re.search(LOC + r" $", rest[:pair.start()]):
                    continue
                self.bind(m.group(1), pair.group(1), _quote(quotes, pair, 2))
            return


# ---------------------------------------------------------------------------


def catalog_sections(sections):
    """(title, text) of the sections that describe these catalogs, and the zh_Hans section."""
    found = [(t, s) for t, s in sections.items() if s and SUBSYSTEM_LINE in s]
    if not found:
        raise ReferenceError("no section describes the ar, ja, ko, tr and zh catalogs")
    own = [(t, s) for t, s in found if any(h == OVERRIDE_HEADER for h, _, _ in tables(s))]
    if len(own) != 1:
        raise ReferenceError(f"{len(own)} sections list the zh_Hans overrides")
    return found, own[0]


def collect(docs_dir, template, sections=None):
    """All that the documents fix for these catalogs; raises ReferenceError on anything it cannot read."""
    sections = sections if sections is not None else read_sections(docs_dir)
    parts, (own_title, own_section) = catalog_sections(sections)
    facts = Facts(template)
    reader = Reader(facts)
    # The message tables first: they give the arguments by which the other tables name them.
    for title, section in parts:
        for header, rows, _ in tables(section):
            if header == MESSAGE_HEADER:
                reader.message_table(rows, title)
    for title, section in parts:
        for header, rows, _ in tables(section):
            if header == MESSAGE_HEADER:
                reader.message_cells(rows, title)
        reader.tables(section, title)
        sentences = SentenceReader(reader, title)
        for text, parent in binding_items(section):
            sentences.item(text, parent)
    reader.overrides(own_section, own_title)
    reader.finish_forms()
    return facts


def message_meta(facts, key):
    """The "@key" entry that a message of these catalogs has: the template's placeholders, with the decimal
    pattern where the documents group the integer."""
    out = {}
    for name, t in facts.placeholders(key):
        entry = {"type": t}
        if name in facts.grouped.get(key, ()):
            entry["format"] = "decimalPattern"
        out[name] = entry
    return {"placeholders": out}


def normalized(text):
    """A message in a form that two ways of writing the same choices share: forms in the standard order, and
    a plural whose only form is other written as that form."""
    def write(nodes):
        out = []
        for n in nodes:
            if isinstance(n, mf.Literal):
                out.append(n.text)
            elif isinstance(n, mf.Argument):
                out.append("{" + n.name + "}")
            else:
                forms = dict(n.forms)
                if n.kind == "plural" and set(forms) == {"other"}:
                    out.append(write(forms["other"]))
                    continue
                order = mf.PLURAL_FORMS if n.kind == "plural" else sorted(forms)
                body = " ".join(f"{f}{{{write(forms[f])}}}" for f in order if f in forms)
                out.append("{" + n.name + ", " + n.kind + ", " + body + "}")
        return "".join(out)

    return write(mf.parse(text))


def plural_forms_of(text):
    """The forms of each plural choice of a message (an empty list: no plural)."""
    return [frozenset(f for f, _ in c.forms) for c in mf.choices(mf.parse(text)) if c.kind == "plural"]
