#!/usr/bin/env python3
"""Keeps the include directions of the layers:

- engine/ never includes clientcore/ (the engine knows nothing of Velmora);
- clientcore/core/ never includes clientcore/features/;
- a feature includes another feature only through core (clientcore/features/<a>/ never includes
  clientcore/features/<b>/);
- plugins/ include only engine/ and themselves, never clientcore/;
- the headless parts of clientcore/core/ (everything but the kit: theme/, adaptive/, widgets/; and the kit's
  own headless state in widgets/domain/state/) never include the kit or a GTK header, so that velmora_model
  stays free of widgets;
- the kit never includes the gallery (tools/gallery/), and nothing of the application includes tools/.

Prints every offending line and exits 1 when there is one.
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
SOURCES = {".h", ".hh", ".hpp", ".c", ".cc", ".cpp"}
KIT = ("clientcore/core/theme/", "clientcore/core/adaptive/", "clientcore/core/widgets/")
KIT_STATE = "clientcore/core/widgets/domain/state/"
TOOLKIT = re.compile(r"^(gtk|gtkmm|gdk|gdkmm|atk|atkmm|pango|pangomm|cairo|cairomm)(-[0-9.]+)?/")


def offences(root: pathlib.Path):
    for path in sorted(root.rglob("*")):
        if path.suffix not in SOURCES or not path.is_file():
            continue
        rel = path.relative_to(root).as_posix()
        if rel.startswith(("build", "tests/", "bench/")):
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1)
            why = None
            if rel.startswith(("engine/", "plugins/")) and target.startswith("clientcore/"):
                why = "the engine and the plugins never include the application"
            elif rel.startswith("clientcore/core/") and target.startswith("clientcore/features/"):
                why = "core never includes a feature"
            elif rel.startswith("clientcore/features/") and target.startswith("clientcore/features/"):
                own = rel.split("/")[2]
                if target.split("/")[2] != own:
                    why = "features reach each other only through core or routes"
            headless = rel.startswith("clientcore/core/") and (not rel.startswith(KIT) or rel.startswith(KIT_STATE))
            if not why and headless:
                if target.startswith(KIT) and not target.startswith(KIT_STATE):
                    why = "the headless core never includes the kit"
                elif TOOLKIT.match(target):
                    why = "the headless core never includes a GTK header"
            if not why and target.startswith("tools/") and rel.startswith(("clientcore/", "engine/", "plugins/")):
                why = "the application never includes the tools"
            if why:
                yield f"{rel}:{number}: {line.strip()}  ({why})"


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    found = list(offences(root))
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
