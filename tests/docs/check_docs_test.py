#!/usr/bin/env python3
"""The documents' check bites: a missing path, name, catalog key or link target fails it with its place, in
every Markdown file of the repository; what exists, what the builds write and words that are no name pass."""
import json
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECK = pathlib.Path(__file__).with_name("check_docs.py")
CATALOG_KEY = "`securityActivityTitle` is no name of the sources and no key of clientcore/l10n/app_en.json"
# What every planted tree holds besides the documents: files, some with the sources' names, and the catalogs.
TREE = {
    "clientcore/core/models/calls/call_quote.h": "",
    "clientcore/features/phone/state/keypad.cc": "namespace velmora::phone { void pressKey(); }\n",
    "engine/host/host.h": "namespace velmora::engine {\nclass HostRunner;\nvoid startHost();\n}\n",
    "engine/host/host.cc": "",
    "tests/layering/check_includes_test.py": "",
    "clientcore/l10n/app_en.json": json.dumps({"@@locale": "en", "securityTitle": "Security",
                                               "@securityTitle": {"description": "securityNote"}}),
    # Words of other locales' catalogs and of Markdown are no names of the sources.
    "clientcore/l10n/app_de.json": json.dumps({"securityActivityTitle": "Aktivität", "HostStopper": ""}),
    "docs/notes.md": "HostStopper and stopHost() are planned.\n",
}


def missing(name: str) -> str:
    return f"`{name}` is no name of the sources"


# (what HACKING.md says, (line, problem) of each thing the check must report; empty when it passes)
CASES = [
    ("`engine/host/host.h`", []),
    ("The folder `clientcore/core/models/`, and `clientcore/core/models` without its slash.", []),
    ("`engine/host/gone.h`", [(1, "engine/host/gone.h does not exist")]),
    ("`tools/gallery/` is named but not planted", [(1, "tools/gallery/ does not exist")]),
    ("Line one.\n\nLine three names `bench/startup/startup_bench.cc`.",
     [(3, "bench/startup/startup_bench.cc does not exist")]),
    # A span goes on over a line end; the word is judged on its own line.
    ("`engine/host/host.h\n  scripts/missing`", [(2, "scripts/missing does not exist")]),
    # What the build writes, fenced commands, URLs and words that are no repository path are not judged.
    ("`build/velmora`, `build/screenshots/security/`", []),
    ("```sh\nscripts/nothing --here\nGone::Name\nstopHost()\n```\n", []),
    ("`http://127.0.0.1:4010/api/v1`, `/api/v1/logs`, `state/`, `velmora-gallery`, `-g1`", []),
    # Globs and placeholders match something; each alternative of a brace list must exist.
    ("`tests/layering/*_test.py`", []),
    ("`tests/layering/*_bench.cc`", [(1, "tests/layering/*_bench.cc does not exist")]),
    ("`clientcore/features/<feature>/state/` and `clientcore/l10n/app_<locale>.json`", []),
    ("`clientcore/features/<feature>/records/`", [(1, "clientcore/features/<feature>/records/ does not exist")]),
    ("`engine/host/host.{h,cc}`", []),
    ("`engine/host/host.{h,cc,inc}`", [(1, "engine/host/host.inc does not exist")]),
    # A unit is named without its extension.
    ("`engine/host/host` and `features/phone/state/keypad`", []),
    ("`engine/host/hosting`", [(1, "engine/host/hosting does not exist")]),
    # The application library's folders are named from inside clientcore/ too.
    ("`core/models/calls/call_quote.h`, `features/phone/state/`", []),
    ("`core/services/voip_service.h`", [(1, "clientcore/core/services/voip_service.h does not exist")]),
    # A value after "=" and a word inside a sentence's punctuation.
    ("`-dict=tests/fuzz/route_locations.dict`", [(1, "tests/fuzz/route_locations.dict does not exist")]),
    ("(see `engine/host/host.h`, `engine/host/host.cc`).", []),
    ("`(engine/host/missing.h),`", [(1, "engine/host/missing.h does not exist")]),
    # Each part of a qualified name is a name of the sources; placeholders and template arguments aside.
    ("`velmora::engine::HostRunner`, `engine::startHost`, `velmora::<feature>`, `phone::pressKey(digit)`", []),
    ("`engine::HostRunner<int>::startHost`", []),
    ("`jobs::HostRunner`", [(1, missing("jobs"))]),
    ("Line one.\n`engine::HostStarter::HostStarter()`", [(2, missing("HostStarter"))]),
    ("`{.runner = velmora::HostWalker}`", [(1, missing("HostWalker"))]),
    # A called name, alone or a member's.
    ("`startHost()`, `runner.startHost()`, `pressKey(one, two)`", []),
    ("`stopHost()`", [(1, missing("stopHost"))]),
    ("`runner.stopHost(now)`", [(1, missing("stopHost"))]),
    # One CamelCase or camelCase word; camelCase may be a key of the English catalog.
    ("`HostRunner`, `startHost`, `securityTitle`", []),
    ("`HostStopper`", [(1, missing("HostStopper"))]),
    ("`hostStopper`.", [(1, "`hostStopper` is no name of the sources and no key of clientcore/l10n/app_en.json")]),
    # Only the English catalog's keys count, not a key's description nor another locale's keys.
    ("`securityActivityTitle`", [(1, CATALOG_KEY)]),
    ("`securityNote`", [(1, "`securityNote` is no name of the sources and no key of clientcore/l10n/app_en.json")]),
    # A link's or picture's target is a file of the tree; URLs, anchors and code spans are not judged.
    ("[the host](engine/host/host.h#start) and ![a note](docs/notes.md \"Notes\")", []),
    ("Line one.\n![The window](docs/window.png)", [(2, "docs/window.png does not exist")]),
    ("[site](https://example.com), [top](#two-commands), [mail](mailto:a@b.c), `[code](gone.md)`", []),
    # Words of other shapes are not judged.
    ("`G_MESSAGES_DEBUG`, `velmora_add_test`, `L10n.ReferenceTexts`, `Debug`, `GTK`, `$(nproc)`, `a b`", []),
]


def plant(root: pathlib.Path, documents: dict):
    for name, text in {**TREE, **documents}.items():
        (root / name).parent.mkdir(parents=True, exist_ok=True)
        (root / name).write_text(text, encoding="utf-8")


def run(root: pathlib.Path):
    result = subprocess.run([sys.executable, str(CHECK), str(root)], capture_output=True, text=True)
    return result.returncode, result.stdout


def report(document: str, found):
    return (1 if found else 0, "".join(f"{document}:{line}: {problem}\n" for line, problem in found))


class PlantedDocuments(unittest.TestCase):
    def test_each_case(self):
        for hacking, found in CASES:
            with self.subTest(hacking=hacking), tempfile.TemporaryDirectory() as folder:
                root = pathlib.Path(folder)
                plant(root, {"HACKING.md": hacking})
                self.assertEqual(run(root), report("HACKING.md", found))

    def test_every_markdown_file_is_read(self):
        for document in ["README.md", "bench/README.md", "docs/guide.md", "clientcore/features/phone/README.md",
                         "tests/support/dev_service/README.md", "engine/host/NOTES.md"]:
            with self.subTest(document=document), tempfile.TemporaryDirectory() as folder:
                root = pathlib.Path(folder)
                plant(root, {document: "Intro.\n`launcher/main.c` and `HostStopper`\n"})
                self.assertEqual(run(root), report(document, [(2, "launcher/main.c does not exist"),
                                                              (2, missing("HostStopper"))]))

    def test_what_is_not_the_repositorys_is_not_read(self):
        # The builds' trees, what npm puts in and the vendors' documents; nor do their words count as names.
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            outside = ["build/notes.md", "build-asan/x/README.md", "third_party/icons/node_modules/p/README.md",
                       "third_party/lib/README.md", "tools/node_modules/p/README.md", ".cache/README.md"]
            plant(root, {name: "`launcher/main.c`\n" for name in outside} | {
                "build/generated.h": "class HostStopper;\n", "tools/node_modules/p/index.js": "stopHost();\n",
                "HACKING.md": "`HostStopper`, `stopHost()`\n"})
            self.assertEqual(run(root), report("HACKING.md", [(1, missing("HostStopper")), (1, missing("stopHost"))]))

    def test_a_document_below_the_top_names_its_folder_first(self):
        document = "clientcore/features/phone/README.md"
        cases = [("`state/keypad.cc`, `state/keypad`, `state/`, [the keypad](state/keypad.cc)", []),
                 ("[gone](state/gone.png)", [(1, "clientcore/features/phone/state/gone.png does not exist")]),
                 ("`state/gone.cc`", [(1, "clientcore/features/phone/state/gone.cc does not exist")]),
                 # A top-level folder's name that is no folder beside the document is the top-level one.
                 ("`engine/host/host.h`, `tools/gallery/`", [(1, "tools/gallery/ does not exist")])]
        for text, found in cases:
            with self.subTest(text=text), tempfile.TemporaryDirectory() as folder:
                root = pathlib.Path(folder)
                plant(root, {document: text})
                self.assertEqual(run(root), report(document, found))


if __name__ == "__main__":
    unittest.main()
