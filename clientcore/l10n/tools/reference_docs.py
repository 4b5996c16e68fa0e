"""Reading the catalog reference documents: Markdown files in the shared documents folder beside the
repository (find_docs), cut into top-level sections by their titles, with their tables as rows of cells.

reference_texts.py (the Italian, Dutch, Polish and Portuguese catalogs) and reference_cells.py (the Arabic,
Japanese, Korean, Turkish and Chinese catalogs) read their texts from what this module gives.
"""

import glob
import os
import re

_HEADING = re.compile(r"^# [^:\n]+: (.+?)\s*$", re.M)


class ReferenceError(Exception):
    pass


def find_docs(repository):
    """The reference documents beside a checkout, in the shared folder next to the repository, or, for a
    worktree kept one level deeper (worktrees/<name>), in the folder above; None when there is none."""
    folder = os.path.abspath(repository)
    for _ in range(2):
        folder = os.path.dirname(folder)
        shared = os.path.join(folder, "shared")
        if not os.path.isdir(shared):
            continue
        # The documents are the numbered Markdown files ("...-01.md") of one of the shared folder's folders.
        for name in sorted(os.listdir(shared)):
            docs = os.path.join(shared, name)
            if os.path.isdir(docs) and glob.glob(os.path.join(docs, "*-[0-9][0-9].md")):
                return docs
    return None


def read_sections(docs_dir):
    """Every top-level section of every document, by its title; a title that occurs twice maps to None."""
    sections = {}
    for path in sorted(glob.glob(os.path.join(docs_dir, "*.md"))):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        heads = list(_HEADING.finditer(text))
        for i, m in enumerate(heads):
            end = heads[i + 1].start() if i + 1 < len(heads) else len(text)
            title = m.group(1)
            sections[title] = None if title in sections else text[m.end():end]
    return sections


def unquote(cell):
    """The text of a cell that is one double-quoted text (inner quotes are kept), else None."""
    cell = cell.strip()
    if len(cell) >= 2 and cell[0] == '"' and cell[-1] == '"':
        return cell[1:-1]
    return None


def split_row(line):
    inner = line.strip()[1:-1]
    return [c.strip() for c in re.split(r" \| ", " " + inner + " ")]


def tables(section):
    """Each Markdown table of a section as (header cells, rows of cells, the paragraph just before it)."""
    out = []
    lines = section.split("\n")
    i = 0
    while i < len(lines):
        if lines[i].startswith("|") and i + 1 < len(lines) and re.match(r"^\|[-| ]+\|$", lines[i + 1]):
            header = split_row(lines[i])
            before = ""
            j = i - 1
            while j >= 0 and not lines[j].strip():
                j -= 1
            if j >= 0:
                before = lines[j]
            rows = []
            i += 2
            while i < len(lines) and lines[i].startswith("|"):
                row = split_row(lines[i])
                if len(row) != len(header):
                    raise ReferenceError(f"a row of the table {header} has {len(row)} cells: {lines[i][:80]}")
                rows.append(row)
                i += 1
            out.append((header, rows, before))
        else:
            i += 1
    return out


def paragraphs(section):
    return [p.strip() for p in re.split(r"\n\s*\n", section) if p.strip()]
