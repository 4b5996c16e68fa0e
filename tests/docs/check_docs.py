#!/usr/bin/env python3
"""Keeps the repository's Markdown documents true to the tree: what they write in backticks exists.

Every `*.md` of the repository is read (not what the builds write, `build*/`, nor what package managers and
vendors put in: `node_modules/`, `third_party/`). In its inline code spans (`...`; fenced code blocks are
commands, not names, and are not judged):

Paths. A word is a repository path when it starts with one of the repository's top-level folders
(TOP_FOLDERS: `clientcore/`, `engine/`, `tests/`, ...), with a folder of the application library that the
documents name without its `clientcore/` (`core/`, `features/`, `app/`, `l10n/`); in a document below the
top, a word that starts with a file or folder beside the document is named from there (`state/` in a
feature's README, `tools/` in the catalogs' README). It must name a file or
a folder of the tree, or a unit (`widgets/job_tile` is `widgets/job_tile.h` or `.cc`):

- a glob (`tests/fuzz/*.cc`) must match something, and so must a placeholder, which stands for any one name
  (`clientcore/features/<feature>/state/` is `clientcore/features/*/state/`);
- each alternative of a brace list must exist (`engine/host/host.{h,cc}` is two files);
- `KEY=value` is judged by its value, and the punctuation a sentence puts around a word is left out;
- what the build writes (`build/...`) is never in the tree and is not judged, nor are URLs and paths
  outside the repository.

Links. The target of a Markdown link or picture (`[text](target)`, `![text](target)`) in the prose is a file
of the tree, named from the document's folder; URLs and the document's own anchors (`#...`) are not judged.

Names. Each name of the sources that a span writes must be a word of the tree's sources (every text file
that is not Markdown, the translation catalogs left out):

- each part of a qualified name (`jobs::JobDetailScreen`, `routes::settingsMfa`), a placeholder part
  (`velmora::<feature>`) and template arguments aside;
- a called name (`show()`, `waitFor(clock, done)`, `ticket.current()`);
- a span that is one CamelCase word (`ApiClient`, `LazyRows`) or one camelCase word (`byName`,
  `securityActivityTitle`); a camelCase word may be a key of the English catalog (`clientcore/l10n/app_en.json`)
  instead.

Other words (snake_case, ALL_CAPS, test names such as `L10n.ReferenceTexts`, command lines) are not judged.

Usage: check_docs.py [ROOT]. Prints each missing path or name as FILE:LINE and exits 1 when there is one.
"""
import glob
import json
import os
import pathlib
import re
import sys

TOP_FOLDERS = ["assets", "bench", "clientcore", "cmake", "docs", "engine", "launcher", "plugins", "scripts",
               "third_party", "tools", "tests"]
# The application library's folders, which the documents often name from inside clientcore/.
CLIENTCORE_FOLDERS = ["app", "core", "features", "l10n"]
SKIPPED = ["build"]
# Folders that are not the repository's: the builds' trees, caches and what npm puts in. The documents of
# third_party/ are the vendors', not ours.
NOT_OURS = re.compile(r"^(build.*|node_modules|\..*|__pycache__|out)$")
VENDORED = "third_party"
CATALOG = "clientcore/l10n/app_en.json"
CATALOGS = re.compile(r"^clientcore/l10n/app_[A-Za-z_]+\.json$")
# Source files larger than this are data, not code.
LARGEST_SOURCE = 2 * 1024 * 1024

FENCE = re.compile(r"^\s*(```|~~~)")
SPAN = re.compile(r"`([^`]+)`")
PLACEHOLDER = re.compile(r"<[^<>/]*>")
BRACES = re.compile(r"\{([^{}]*)\}")
LEADING = "([\"'"
TRAILING = ".,;:)]\"'"

WORD = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
URL = re.compile(r"\S+://\S*")
LINK = re.compile(r"!?\[[^\]]*\]\(<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\)")
PART = r"(?:~?[A-Za-z_][A-Za-z0-9_]*|<[^<>]*>)"
QUALIFIED = re.compile(rf"(?<![A-Za-z0-9_<]){PART}(?:::{PART})+")
CALLED = re.compile(r"(?<![A-Za-z0-9_$<>:-])([A-Za-z_][A-Za-z0-9_]*)\(")
CAMEL = re.compile(r"[A-Z][A-Za-z0-9]*")
LOWER_CAMEL = re.compile(r"[a-z][a-z0-9]*[A-Z][A-Za-z0-9]*")


def documents(root: pathlib.Path):
    """Every Markdown file of the repository, relative to the root, in a stable order."""
    found = []
    for folder, folders, files in os.walk(root):
        folders[:] = sorted(f for f in folders if not NOT_OURS.match(f) and f != VENDORED)
        found += [pathlib.Path(folder, f).relative_to(root).as_posix() for f in files if f.endswith(".md")]
    return sorted(found)


def source_words(root: pathlib.Path):
    """Every identifier-shaped word of the tree's text files that are neither Markdown nor a catalog."""
    words = set()
    for folder, folders, files in os.walk(root):
        folders[:] = [f for f in folders if not NOT_OURS.match(f)]
        for name in files:
            path = pathlib.Path(folder, name)
            relative = path.relative_to(root).as_posix()
            if name.endswith(".md") or CATALOGS.match(relative) or path.stat().st_size > LARGEST_SOURCE:
                continue
            try:
                text = path.read_text(encoding="utf-8")
            except (UnicodeDecodeError, OSError):
                continue
            words.update(WORD.findall(text))
    return words


def catalog_keys(root: pathlib.Path):
    source = root / CATALOG
    if not source.is_file():
        return set()
    return {key for key in json.loads(source.read_text(encoding="utf-8")) if not key.startswith("@")}


def prose(text: str) -> str:
    """The text with its fenced blocks blanked (their lines kept, so that line numbers stay)."""
    kept = []
    fenced = False
    for line in text.split("\n"):
        if FENCE.match(line):
            fenced = not fenced
            kept.append("")
        else:
            kept.append("" if fenced else line)
    return "\n".join(kept)


def spans(text: str):
    """(line, content) of every inline code span outside fenced blocks; a span may go on over line ends."""
    outside = prose(text)
    for match in SPAN.finditer(outside):
        yield outside.count("\n", 0, match.start()) + 1, match.group(1)


def links(text: str):
    """(line, target) of every link and picture of the prose that names a file (no URL, no anchor alone)."""
    outside = SPAN.sub(lambda span: "\n" * span.group(0).count("\n"), prose(text))
    for match in LINK.finditer(outside):
        target = match.group(1).split("#")[0]
        if target and ":" not in target:
            yield outside.count("\n", 0, match.start()) + 1, target


def words(line: int, content: str):
    """(line, word) of each word of a span, on the line where the word stands."""
    for number, part in enumerate(content.split("\n")):
        for word in part.split():
            yield line + number, word


def candidate(root: pathlib.Path, document: str, word: str):
    """The repository path a word names, relative to the root; None for anything else."""
    word = word.split("=")[-1].lstrip(LEADING).rstrip(TRAILING)
    first = word.split("/")[0]
    if "/" not in word or "://" in word or first in SKIPPED:
        return None
    beside = pathlib.PurePosixPath(document).parent
    if str(beside) != "." and first and (root / beside / first).exists():
        return f"{beside}/{word}"
    if first in TOP_FOLDERS:
        return word
    if first in CLIENTCORE_FOLDERS:
        return "clientcore/" + word
    return None


def alternatives(path: str):
    """Every path a brace list stands for (`a.{h,cc}`: `a.h`, `a.cc`)."""
    match = BRACES.search(path)
    if not match:
        return [path]
    found = []
    for choice in match.group(1).split(","):
        found += alternatives(path[: match.start()] + choice + path[match.end():])
    return found


def exists(root: pathlib.Path, path: str) -> bool:
    pattern = PLACEHOLDER.sub("*", path)
    if any(c in pattern for c in "*?["):
        return bool(glob.glob(str(root / pattern)))
    return any((root / (pattern + unit)).exists() for unit in ["", ".h", ".cc"])


def names(content: str):
    """(name, may be a catalog key) of each name of the sources that a span writes."""
    text = URL.sub(" ", content)
    for match in QUALIFIED.finditer(text):
        for part in match.group(0).split("::"):
            if not part.startswith("<"):
                yield part.lstrip("~"), False
    for match in CALLED.finditer(text):
        yield match.group(1), False
    word = content.strip().lstrip(LEADING).rstrip(TRAILING)
    if CAMEL.fullmatch(word) and re.search("[a-z]", word) and len(re.findall("[A-Z]", word)) > 1:
        yield word, False
    elif LOWER_CAMEL.fullmatch(word):
        yield word, True


def problems(root: pathlib.Path):
    """(document, line, what is wrong) of every path and name the documents write that the tree lacks."""
    known = source_words(root)
    keys = catalog_keys(root)
    for document in documents(root):
        text = (root / document).read_text(encoding="utf-8")
        for line, target in links(text):
            path = pathlib.PurePosixPath(document).parent / target
            if not (root / path).exists():
                yield document, line, f"{path.as_posix()} does not exist"
        for line, content in spans(text):
            for number, word in words(line, content):
                path = candidate(root, document, word)
                for each in alternatives(path) if path else []:
                    if not exists(root, each):
                        yield document, number, f"{each} does not exist"
            reported = set()
            for name, key in names(content):
                if name in known or (key and name in keys) or name in reported:
                    continue
                reported.add(name)
                if key:
                    yield document, line, f"`{name}` is no name of the sources and no key of {CATALOG}"
                else:
                    yield document, line, f"`{name}` is no name of the sources"


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parents[2]).resolve()
    found = list(problems(root))
    for document, line, problem in found:
        print(f"{document}:{line}: {problem}")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
