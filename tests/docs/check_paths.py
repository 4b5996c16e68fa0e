#!/usr/bin/env python3
"""Keeps the developer documents true to the tree: every repository path they write in backticks exists.

A word of an inline code span (`...`) is a repository path when it starts with one of the repository's
top-level folders (TOP_FOLDERS: `clientcore/`, `engine/`, `tests/`, ...), or with a folder of the application
library that the documents name without its `clientcore/` (`core/`, `features/`, `app/`, `l10n/`). It must
name a file or a folder of the tree:

- a glob (`tests/fuzz/*.cc`) must match something, and so must a placeholder, which stands for any one name
  (`clientcore/features/<feature>/state/` is `clientcore/features/*/state/`);
- each alternative of a brace list must exist (`engine/host/host.{h,cc}` is two files);
- `KEY=value` is judged by its value, and the punctuation a sentence puts around a word is left out;
- what the build writes (`build/...`) is never in the tree and is not judged, nor are fenced code blocks
  (commands, not names), URLs and paths outside the repository.

Usage: check_paths.py [ROOT]. Prints each missing path as FILE:LINE and exits 1 when there is one; a document
of DOCUMENTS that is missing is itself reported.
"""
import glob
import pathlib
import re
import sys

DOCUMENTS = ["HACKING.md", "README.md", "bench/README.md", "tests/support/dev_service/README.md"]
TOP_FOLDERS = ["assets", "bench", "clientcore", "cmake", "engine", "launcher", "plugins", "scripts",
               "third_party", "tools", "tests"]
# The application library's folders, which the documents often name from inside clientcore/.
CLIENTCORE_FOLDERS = ["app", "core", "features", "l10n"]
SKIPPED = ["build"]

FENCE = re.compile(r"^\s*(```|~~~)")
SPAN = re.compile(r"`([^`]+)`")
PLACEHOLDER = re.compile(r"<[^<>/]*>")
BRACES = re.compile(r"\{([^{}]*)\}")
LEADING = "([\"'"
TRAILING = ".,;:)]\"'"


def spans(text: str):
    """(line, content) of every inline code span outside fenced blocks; a span may go on over line ends."""
    kept = []
    fenced = False
    for line in text.split("\n"):
        if FENCE.match(line):
            fenced = not fenced
            kept.append("")
        else:
            kept.append("" if fenced else line)
    prose = "\n".join(kept)
    for match in SPAN.finditer(prose):
        yield prose.count("\n", 0, match.start()) + 1, match.group(1)


def words(line: int, content: str):
    """(line, word) of each word of a span, on the line where the word stands."""
    for number, part in enumerate(content.split("\n")):
        for word in part.split():
            yield line + number, word


def candidate(word: str):
    """The repository path a word names, relative to the root; None for anything else."""
    word = word.split("=")[-1].lstrip(LEADING).rstrip(TRAILING)
    first = word.split("/")[0]
    if "/" not in word or "://" in word:
        return None
    if first in SKIPPED:
        return None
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
    return (root / pattern).exists()


def missing_paths(root: pathlib.Path):
    """(document, line, path) of every path the documents name that the tree lacks."""
    for document in DOCUMENTS:
        source = root / document
        if not source.is_file():
            yield document, 0, "(the document itself)"
            continue
        for line, content in spans(source.read_text(encoding="utf-8")):
            for number, word in words(line, content):
                path = candidate(word)
                if path is None:
                    continue
                for each in alternatives(path):
                    if not exists(root, each):
                        yield document, number, each


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parents[2]).resolve()
    missing = list(missing_paths(root))
    for document, line, path in missing:
        print(f"{document}:{line}: {path} does not exist")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
