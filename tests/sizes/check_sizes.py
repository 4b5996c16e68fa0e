#!/usr/bin/env python3
"""Units, classes and functions of the product stay small enough to read.

The product is every source folder of the repository but tests/, bench/ and third_party/ (and build trees). A
unit is a source file and its header (`foo.cc` + `foo.h`); it stays at or under UNIT_LIMIT lines. A class is
its header and every other file that defines one of its members (`Foo::bar(...) {` at namespace scope); it
stays at or under UNIT_LIMIT lines too, so one class spread over several .cc files is judged as the one class
a reader has to hold. A function's body (from the line of its opening brace to the line of its closing one,
lambdas inside it included) stays at or under FUNCTION_LIMIT lines. The places that are over a limit today
are listed in sizes_known.txt with their size: that list only shrinks. The check fails when a place not on
the list goes over a limit, when a listed place grows, and when a listed place is back under its limit (take
it off the list). It prints the functions over NOTE_LIMIT lines as a note.

    check_sizes.py <repository> [--list | --write]
      --list prints every place over a limit in the list's format; --write puts them in the list (after a
      split, to hold the smaller sizes), keeping its opening comment
"""
import pathlib
import re
import sys

UNIT_LIMIT = 800
FUNCTION_LIMIT = 80
NOTE_LIMIT = 60
# Not product: what only tests or measures it, and code the product takes in as it is.
EXCLUDED = {"tests", "bench", "third_party"}
SUFFIXES = (".cc", ".h", ".c")
KNOWN = pathlib.Path(__file__).with_name("sizes_known.txt")

def strip(text: str) -> str:
    """The text with comments, string and character literals blanked (line ends kept)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = ")" + m.group(1) + '"'
            j = text.find(end, i + m.end())
            j = n if j < 0 else j + len(end)
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            # A digit separator (1'000) is no character literal.
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum():
                out.append(" ")
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(" " * (j - i))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


FUNCTION_HEAD = re.compile(r"\)\s*((const|noexcept|override|final|mutable|volatile|&&|&)\s*)*(->[^;{}]*)?$")
INIT_ELEMENT = re.compile(r"\)\s*(noexcept\s*)?:\s*[^;]*[\w>]$")
INIT_BODY = re.compile(r"\)\s*(noexcept\s*)?:\s*[^;]*[)}]$")


def functions(text: str):
    """(first line, last line, lines) of every function body in the text, outermost bodies only."""
    return [(first, last, lines) for first, last, lines, _ in bodies(text)]


def bodies(text: str):
    """(first line, last line, lines, head) of every function body in the text, outermost bodies only.

    A brace opens a function body when the text before it (back to the last ;, { or }) has a parameter list
    that it ends with, give or take qualifiers and a trailing return type, or with a constructor's
    initializer list. Braces inside a body are the body's; a namespace, class, struct, union or enum (or an
    extern block) holds functions; any other brace (an initializer) is only followed into.
    """
    code = strip(text)
    code = re.sub(r"(?m)^[ \t]*#.*$", lambda m: " " * len(m.group(0)), code)
    found = []
    stack = []  # per open brace: (kind, line, head)
    start = 0
    line = 1
    for i, c in enumerate(code):
        if c == "\n":
            line += 1
        elif c == ";":
            start = i + 1
        elif c == "{":
            head = " ".join(code[start:i].split())
            if any(kind == "function" for kind, _, _ in stack):
                kind = "other"
            elif stack and stack[-1][0] == "element":
                kind = "element"  # a brace inside a member's initializer
            elif re.search(r"(^|\s)(namespace|class|struct|union|enum)\b[^()]*$|(^|\s)extern\s*$", head):
                kind = "container"
            elif INIT_ELEMENT.search(head):
                kind = "element"  # `: member_{value}` of an initializer list: the body comes after it
            elif INIT_BODY.search(head) or "(" in head and FUNCTION_HEAD.search(head):
                kind = "function"
            else:
                kind = "other"
            stack.append((kind, line, head))
            if kind != "element":
                start = i + 1
        elif c == "}":
            if stack:
                kind, first, head = stack.pop()
                if kind == "function":
                    found.append((first, line, line - first + 1, head))
                if kind == "element":
                    continue  # the initializer list goes on: keep its head
            start = i + 1
    return found


def sources(root: pathlib.Path):
    """{path relative to the root: text} of every product source file."""
    files = []
    for top in sorted(root.iterdir()):
        if top.name in EXCLUDED or top.name.startswith((".", "build")):
            continue
        if top.is_file():
            files += [top] if top.suffix in SUFFIXES else []
        elif not (top / "CMakeCache.txt").exists():
            files += [f for f in sorted(top.rglob("*")) if f.suffix in SUFFIXES and f.is_file()]
    return {str(f.relative_to(root)): f.read_text(encoding="utf-8") for f in files}


def units(texts):
    """{stem: lines of the .cc and its .h}."""
    sizes = {}
    for rel, text in texts.items():
        stem = rel.rsplit(".", 1)[0]
        sizes[stem] = sizes.get(stem, 0) + len(text.splitlines())
    return sizes


CLASS_HEAD = re.compile(r"(?<![\w:])(enum\s+)?(?:class|struct)\s+(?:\[\[[^\]]*\]\]\s*|alignas\([^)]*\)\s*)*(\w+)"
                        r"(?:\s+final)?\s*(?::[^;{}]*)?\{")
# A qualified name called right away: `Foo::bar(`, `ns::Foo::~Foo (`, `Foo::operator==(`.
QUALIFIED = re.compile(r"(?<![\w:])((?:\w+\s*::\s*)+)(~?\w+|operator\b[^(]*)\s*\(")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def declared_classes(texts):
    """{class name: [headers defining it]} (nested classes included)."""
    found = {}
    for rel, text in texts.items():
        if not rel.endswith(".h"):
            continue
        for m in CLASS_HEAD.finditer(strip(text)):
            if not m.group(1):
                found.setdefault(m.group(2), [])
                if rel not in found[m.group(2)]:
                    found[m.group(2)].append(rel)
    return found


def owner(rel: str, text: str, name: str, classes):
    """The header of the class `name` that the file `rel` means, or None when it cannot tell."""
    headers = classes.get(name, [])
    if len(headers) > 1:
        included = INCLUDE.findall(text)
        headers = [h for h in headers if any(h.endswith("/" + i) or h == i for i in included)] or \
                  [h for h in headers if h.rsplit("/", 1)[0] == rel.rsplit("/", 1)[0]]
    return headers[0] if len(headers) == 1 else None


def classes(texts, parsed):
    """{(header, class): set of the files that make it}: its header and every file defining one of its members.

    A member of a nested class is its outer class's (`Foo::Impl::run` is Foo's). `parsed` holds each file's
    bodies()."""
    declared = declared_classes(texts)
    made = {}
    for rel, text in texts.items():
        for _, _, _, head in parsed[rel]:
            m = next((m for m in QUALIFIED.finditer(head) if not m.group(1).startswith("std")), None)
            if not m:
                continue
            chain = [part.strip() for part in m.group(1).split("::") if part.strip()]
            name = next((part for part in chain if part in declared), None)
            header = name and owner(rel, text, name, declared)
            if header and header != rel:
                made.setdefault((header, name), {header}).add(rel)
    return made


def measure(root: pathlib.Path):
    """({place: size} over a limit, [(place, size)] of functions over the note limit)."""
    texts = sources(root)
    lines_of = {rel: len(text.splitlines()) for rel, text in texts.items()}
    parsed = {rel: bodies(text) for rel, text in texts.items()}
    over = {}
    notes = []
    for stem, lines in units(texts).items():
        if lines > UNIT_LIMIT:
            over["unit " + stem] = lines
    for (header, name), files in classes(texts, parsed).items():
        stem = header.rsplit(".", 1)[0]
        if files <= {stem + suffix for suffix in SUFFIXES}:
            continue  # one unit: judged as the unit
        lines = sum(lines_of[f] for f in files)
        if lines > UNIT_LIMIT:
            over[f"class {header}:{name}"] = lines
    for rel in texts:
        for first, _, lines, _ in parsed[rel]:
            if lines > FUNCTION_LIMIT:
                over[f"function {rel}:{first}"] = lines
            elif lines > NOTE_LIMIT:
                notes.append((f"{rel}:{first}", lines))
    return over, notes


def known():
    """{place: size} from the list; a function is named by its file and the line its body opens on."""
    listed = {}
    if not KNOWN.exists():
        return listed
    for raw in KNOWN.read_text(encoding="utf-8").splitlines():
        raw = raw.split("#", 1)[0].strip()
        if not raw:
            continue
        kind, place, size = raw.split()
        listed[f"{kind} {place}"] = int(size)
    return listed


def functions_by_file(places):
    """{file: [(line, size)]} of the function places."""
    out = {}
    for place, size in places.items():
        if place.startswith("function "):
            path, line = place[len("function "):].rsplit(":", 1)
            out.setdefault(path, []).append((int(line), size))
    return out


def check(root: pathlib.Path):
    over, notes = measure(root)
    listed = known()
    problems = []
    # Units by name; functions by file, in order (a function's line moves as the file above it changes).
    for place, size in sorted(over.items()):
        if not place.startswith("function "):
            if place not in listed:
                problems.append(f"{place}: {size} lines, over {UNIT_LIMIT}: split it along its seams")
            elif size > listed[place]:
                problems.append(f"{place}: {size} lines, grew from {listed[place]}: split it, do not grow it")
    for place, size in sorted(listed.items()):
        if not place.startswith("function ") and place not in over:
            problems.append(f"{place} is back under {UNIT_LIMIT} lines: take it off {KNOWN.name}")
    measured = functions_by_file(over)
    allowed = functions_by_file(listed)
    for path in sorted(set(measured) | set(allowed)):
        now = sorted(measured.get(path, []))
        was = sorted(allowed.get(path, []))
        # Match in order of size: each measured function needs a listed one at least as large.
        remaining = sorted((size for _, size in was), reverse=True)
        for line, size in sorted(now, key=lambda p: -p[1]):
            if remaining and remaining[0] >= size:
                remaining.pop(0)
            elif remaining:
                problems.append(f"{path}:{line}: a function of {size} lines, grew (listed {remaining.pop(0)})")
            else:
                problems.append(f"{path}:{line}: a function of {size} lines, over {FUNCTION_LIMIT}")
        for size in remaining:
            problems.append(f"{path}: a listed function of {size} lines is gone or under {FUNCTION_LIMIT}: "
                            f"take it off {KNOWN.name}")
    return problems, notes, over


def main(argv):
    root = pathlib.Path(argv[1])
    problems, notes, over = check(root)
    lines = [f"{place} {size}" for place, size in sorted(over.items())]
    if "--list" in argv:
        print("\n".join(lines))
        return 0
    if "--write" in argv:
        text = KNOWN.read_text(encoding="utf-8") if KNOWN.exists() else ""
        header = [line for line in text.splitlines() if line.startswith("#")]
        KNOWN.write_text("\n".join(header + lines) + "\n", encoding="utf-8")
        return 0
    for place, size in sorted(notes):
        print(f"note: {place}: a function of {size} lines (over {NOTE_LIMIT})")
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} size problem(s); the list of known places is {KNOWN}")
        return 1
    print(f"sizes: {len([p for p in over if p.startswith('unit ')])} units, "
          f"{len([p for p in over if p.startswith('class ')])} classes and "
          f"{len([p for p in over if p.startswith('function ')])} functions still over their limits, as listed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
