#!/usr/bin/env python3
"""Units and functions of the application library stay small enough to read.

A unit is a source file and its header (`foo.cc` + `foo.h`); it stays at or under UNIT_LIMIT lines. A
function's body (from the line of its opening brace to the line of its closing one, lambdas inside it
included) stays at or under FUNCTION_LIMIT lines. The places that are over a limit today are listed in
sizes_known.txt with their size: that list only shrinks. The check fails when a place not on the list goes
over a limit, when a listed place grows, and when a listed place is back under its limit (take it off the
list). It prints the functions over NOTE_LIMIT lines as a note.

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
FOLDERS = ["clientcore/app", "clientcore/core", "clientcore/features", "clientcore/main.cc"]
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
    """(first line, last line, lines) of every function body in the text, outermost bodies only.

    A brace opens a function body when the text before it (back to the last ;, { or }) has a parameter list
    that it ends with, give or take qualifiers and a trailing return type, or with a constructor's
    initializer list. Braces inside a body are the body's; a namespace, class, struct, union or enum (or an
    extern block) holds functions; any other brace (an initializer) is only followed into.
    """
    code = strip(text)
    code = re.sub(r"(?m)^[ \t]*#.*$", lambda m: " " * len(m.group(0)), code)
    found = []
    stack = []  # per open brace: (kind, line)
    start = 0
    line = 1
    for i, c in enumerate(code):
        if c == "\n":
            line += 1
        elif c == ";":
            start = i + 1
        elif c == "{":
            head = " ".join(code[start:i].split())
            if any(kind == "function" for kind, _ in stack):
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
            stack.append((kind, line))
            if kind != "element":
                start = i + 1
        elif c == "}":
            if stack:
                kind, first = stack.pop()
                if kind == "function":
                    found.append((first, line, line - first + 1))
                if kind == "element":
                    continue  # the initializer list goes on: keep its head
            start = i + 1
    return found


def units(root: pathlib.Path):
    """{stem: lines of the .cc and its .h} for the folders checked."""
    sizes = {}
    for folder in FOLDERS:
        path = root / folder
        files = [path] if path.is_file() else sorted(path.rglob("*"))
        for f in files:
            if f.suffix not in (".cc", ".h") or not f.is_file():
                continue
            stem = str(f.relative_to(root).with_suffix(""))
            sizes[stem] = sizes.get(stem, 0) + len(f.read_text(encoding="utf-8").splitlines())
    return sizes


def measure(root: pathlib.Path):
    """({place: size} over a limit, [(place, size)] of functions over the note limit)."""
    over = {}
    notes = []
    for stem, lines in units(root).items():
        if lines > UNIT_LIMIT:
            over["unit " + stem] = lines
    for folder in FOLDERS:
        path = root / folder
        files = [path] if path.is_file() else sorted(path.rglob("*"))
        for f in files:
            if f.suffix not in (".cc", ".h") or not f.is_file():
                continue
            rel = str(f.relative_to(root))
            for first, _, lines in functions(f.read_text(encoding="utf-8")):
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
        if place.startswith("unit "):
            if place not in listed:
                problems.append(f"{place[5:]}: {size} lines, over {UNIT_LIMIT}: split it along its seams")
            elif size > listed[place]:
                problems.append(f"{place[5:]}: {size} lines, grew from {listed[place]}: split it, do not grow it")
    for place, size in sorted(listed.items()):
        if place.startswith("unit ") and place not in over:
            problems.append(f"{place[5:]} is back under {UNIT_LIMIT} lines: take it off {KNOWN.name}")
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
    print(f"sizes: {len([p for p in over if p.startswith('unit ')])} units and "
          f"{len([p for p in over if p.startswith('function ')])} functions still over their limits, as listed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
