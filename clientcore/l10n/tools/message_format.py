"""Parser and pseudo-locale rewriting for the message sources of clientcore/l10n.

A message is a sequence of literal text, arguments "{name}", and choices
"{name, plural, zero{..} one{..} other{..}}" or "{name, select, case{..} other{..}}".
Braces have no escape: no text of the catalogs contains a literal brace. Apostrophes
are ordinary characters.
"""

import json
import math
import os
import re

PLURAL_FORMS = ("zero", "one", "two", "few", "many", "other")


class MessageError(Exception):
    pass


class Literal:
    def __init__(self, text):
        self.text = text


class Argument:
    def __init__(self, name):
        self.name = name


class Choice:
    """A plural or select choice; forms keep their source order."""

    def __init__(self, name, kind, forms):
        self.name = name
        self.kind = kind
        self.forms = forms


_NAME = re.compile(r"\s*([A-Za-z_][A-Za-z0-9_]*)\s*")


def parse(source, key="?"):
    nodes, pos = _parse_sequence(source, 0, key, nested=False)
    if pos != len(source):
        raise MessageError(f"{key}: unexpected '}}' at {pos}")
    return nodes


def _parse_sequence(src, pos, key, nested):
    nodes = []
    text = []
    while pos < len(src):
        ch = src[pos]
        if ch == "{":
            if text:
                nodes.append(Literal("".join(text)))
                text = []
            node, pos = _parse_placeholder(src, pos + 1, key)
            nodes.append(node)
        elif ch == "}":
            if not nested:
                raise MessageError(f"{key}: unbalanced '}}' at {pos}")
            break
        else:
            text.append(ch)
            pos += 1
    if text:
        nodes.append(Literal("".join(text)))
    return nodes, pos


def _parse_placeholder(src, pos, key):
    m = _NAME.match(src, pos)
    if not m:
        raise MessageError(f"{key}: argument name expected at {pos}")
    name = m.group(1)
    pos = m.end()
    if pos < len(src) and src[pos] == "}":
        return Argument(name), pos + 1
    if pos >= len(src) or src[pos] != ",":
        raise MessageError(f"{key}: ',' or '}}' expected after {name}")
    m = _NAME.match(src, pos + 1)
    if not m or m.group(1) not in ("plural", "select"):
        raise MessageError(f"{key}: 'plural' or 'select' expected after {name}")
    kind = m.group(1)
    pos = m.end()
    if pos >= len(src) or src[pos] != ",":
        raise MessageError(f"{key}: ',' expected after {kind}")
    pos += 1
    forms = []
    while True:
        while pos < len(src) and src[pos] == " ":
            pos += 1
        if pos < len(src) and src[pos] == "}":
            pos += 1
            break
        m = re.compile(r"([A-Za-z0-9_]+)\{").match(src, pos)
        if not m:
            raise MessageError(f"{key}: form name expected at {pos}")
        form = m.group(1)
        body, pos = _parse_sequence(src, m.end(), key, nested=True)
        if pos >= len(src) or src[pos] != "}":
            raise MessageError(f"{key}: form '{form}' is not closed")
        pos += 1
        if any(f == form for f, _ in forms):
            raise MessageError(f"{key}: form '{form}' appears twice")
        if kind == "plural" and form not in PLURAL_FORMS:
            raise MessageError(f"{key}: '{form}' is not a plural form")
        forms.append((form, body))
    if not any(f == "other" for f, _ in forms):
        raise MessageError(f"{key}: The 'other' case must be specified")
    return Choice(name, kind, forms), pos


def argument_names(nodes):
    """Every argument name used anywhere in the message, choices included."""
    names = set()
    for node in nodes:
        if isinstance(node, Argument):
            names.add(node.name)
        elif isinstance(node, Choice):
            names.add(node.name)
            for _, body in node.forms:
                names |= argument_names(body)
    return names


def has_choice(nodes):
    return any(isinstance(n, Choice) for n in nodes)


def choices(nodes):
    """Every choice of the message, nested ones included, in source order."""
    out = []
    for node in nodes:
        if isinstance(node, Choice):
            out.append(node)
            for _, body in node.forms:
                out.extend(choices(body))
    return out


# ---------------------------------------------------------------------------
# Plural forms a locale can show.

_CATEGORIES_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "plural_categories.json")
_categories = None


def plural_categories(locale):
    """The CLDR cardinal categories of a catalog's locale name (its language's when the name has a region or
    script), as plural_categories.json lists them; ICU's rules must agree (a test compares them), or None
    when the language is not listed."""
    global _categories
    if _categories is None:
        with open(_CATEGORIES_FILE, encoding="utf-8") as f:
            _categories = {k: frozenset(v) for k, v in json.load(f).items()}
    return _categories.get(locale, _categories.get(locale.split("_")[0]))


def reachable_plural_forms(categories):
    """The forms a plural message can show in a locale with these categories: zero, one and two are taken by
    the exact counts 0, 1 and 2 everywhere, other always; few and many only where the rules produce them
    (few also for the category two, which falls back to it)."""
    forms = {"zero", "one", "two", "other"} | set(categories)
    if "two" in categories:
        forms.add("few")
    return forms


def choice_problems(nodes, template_nodes, locale):
    """Why a translation's choices do not fit the template's and the locale; empty when they fit.

    A select must stand on the template's parameter with the template's cases, since its cases are values
    that callers pass. Plurals belong to the language: a translation may count where English does not
    ("1 ora", "2 ore" for English "{hours} hr") or drop a plural it does not need, and forms the template
    has may be left out (a missing form takes other). But a plural may have only forms that the locale's
    rules can show: a form no count reaches would be text that no user ever sees, which is always a mistake
    (forms copied from another language), so it is reported, not tolerated."""
    problems = []
    mine, theirs = choices(nodes), choices(template_nodes)
    selects = sorted({(c.name, tuple(sorted(f for f, _ in c.forms))) for c in mine if c.kind == "select"})
    template_selects = sorted({(c.name, tuple(sorted(f for f, _ in c.forms))) for c in theirs if c.kind == "select"})
    if selects != template_selects:
        problems.append(f"selects {selects}, the template {template_selects}")
    categories = plural_categories(locale)
    for c in mine:
        if c.kind != "plural":
            continue
        if categories is None:
            problems.append(f"no plural categories are known for {locale} (plural_categories.json)")
            continue
        dead = [f for f, _ in c.forms if f not in reachable_plural_forms(categories)]
        if dead:
            problems.append(f"plural on {c.name} has the form(s) {dead}, which no count takes in {locale}")
    return problems


# ---------------------------------------------------------------------------
# The en-XA pseudo-locale.

_LETTERS = (
    "aä bƀ cç dð eë fƒ gġ hĥ iï jĵ kķ lļ mṁ nñ oö pþ qǫ rŕ sš tţ uü vṽ wŵ xẋ yÿ zž "
    "AÄ BƁ CÇ DÐ EË FƑ GĠ HĤ IÏ JĴ KĶ LĻ MṀ NÑ OÖ PÞ QǪ RŔ SŠ TŢ UÜ VṼ WŴ XẊ YŸ ZŽ"
)
LETTER_MAP = {pair[0]: pair[1] for pair in _LETTERS.split()}

# An e-mail address stays as it is: a local part, "@", and a domain with at least one dot.
_EMAIL = re.compile(r"[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(?:\.[A-Za-z0-9-]+)+")


def pseudo_letters(text):
    """Maps the ASCII letters of text, leaving e-mail addresses and every other character alone."""
    out = []
    last = 0
    for m in _EMAIL.finditer(text):
        out.append("".join(LETTER_MAP.get(c, c) for c in text[last:m.start()]))
        out.append(m.group(0))
        last = m.end()
    out.append("".join(LETTER_MAP.get(c, c) for c in text[last:]))
    return "".join(out)


def dash_count(length):
    return max(2, min(12, math.ceil(3 * length / 10)))


def source_length(nodes):
    """Length of a join-only message in its source form: each argument counts as its name in braces."""
    n = 0
    for node in nodes:
        if isinstance(node, Literal):
            n += len(node.text)
        elif isinstance(node, Argument):
            n += len(node.name) + 2
        else:
            raise MessageError("a choice has no pseudo-locale form")
    return n


def pseudo_nodes(nodes):
    """The en-XA form of a join-only message: mapped literals inside the wrapper and the dash run."""
    count = dash_count(source_length(nodes))
    out = [Literal("\u27e6")]
    for node in nodes:
        if isinstance(node, Literal):
            out.append(Literal(pseudo_letters(node.text)))
        else:
            out.append(node)
    out.append(Literal(" " + "\u2013" * count + "\u27e7"))
    return out


def pseudo_text(text):
    return "".join(n.text for n in pseudo_nodes([Literal(text)]))
