#!/usr/bin/env python3
"""The documents' path check bites: a missing path fails it with its place, existing ones and build/ pass."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECK = pathlib.Path(__file__).with_name("check_paths.py")
sys.dont_write_bytecode = True
sys.path.insert(0, str(CHECK.parent))
from check_paths import DOCUMENTS  # noqa: E402  (the documents the check reads)
# What every planted tree holds besides the documents.
TREE = ["clientcore/core/models/call_quote.h", "clientcore/features/phone/state/keypad.cc",
        "engine/host/host.h", "engine/host/host.cc", "tests/layering/check_includes_test.py",
        "clientcore/l10n/app_en.json"]

# (what HACKING.md says, the paths the check must name as missing with their lines; empty when it passes)
CASES = [
    ("`engine/host/host.h`", []),
    ("The folder `clientcore/core/models/`, and `clientcore/core/models` without its slash.", []),
    ("`engine/host/gone.h`", [(1, "engine/host/gone.h")]),
    ("`tools/gallery/` is named but not planted", [(1, "tools/gallery/")]),
    ("Line one.\n\nLine three names `bench/startup/startup_bench.cc`.", [(3, "bench/startup/startup_bench.cc")]),
    # A span goes on over a line end; the word is judged on its own line.
    ("`engine/host/host.h\n  scripts/missing`", [(2, "scripts/missing")]),
    # What the build writes, fenced commands, URLs and words that are no repository path are not judged.
    ("`build/velmora`, `build/screenshots/security/`", []),
    ("```sh\nscripts/nothing --here\n```\n", []),
    ("`http://127.0.0.1:4010/api/v1`, `/api/v1/logs`, `state/`, `velmora-gallery`, `-g1`", []),
    # Globs and placeholders match something; each alternative of a brace list must exist.
    ("`tests/layering/*_test.py`", []),
    ("`tests/layering/*_bench.cc`", [(1, "tests/layering/*_bench.cc")]),
    ("`clientcore/features/<feature>/state/` and `clientcore/l10n/app_<locale>.json`", []),
    ("`clientcore/features/<feature>/records/`", [(1, "clientcore/features/<feature>/records/")]),
    ("`engine/host/host.{h,cc}`", []),
    ("`engine/host/host.{h,cc,inc}`", [(1, "engine/host/host.inc")]),
    # The application library's folders are named from inside clientcore/ too.
    ("`core/models/call_quote.h`, `features/phone/state/`", []),
    ("`core/services/voip_service.h`", [(1, "clientcore/core/services/voip_service.h")]),
    # A value after "=" and a word inside a sentence's punctuation.
    ("`-dict=tests/fuzz/route_locations.dict`", [(1, "tests/fuzz/route_locations.dict")]),
    ("(see `engine/host/host.h`, `engine/host/host.cc`).", []),
    ("`(engine/host/missing.h),`", [(1, "engine/host/missing.h")]),
]


def plant(root: pathlib.Path, hacking: str):
    for name in TREE:
        (root / name).parent.mkdir(parents=True, exist_ok=True)
        (root / name).write_text("")
    for name in DOCUMENTS:
        (root / name).parent.mkdir(parents=True, exist_ok=True)
        (root / name).write_text(hacking if name == "HACKING.md" else "Nothing here.\n")


def run(root: pathlib.Path):
    result = subprocess.run([sys.executable, str(CHECK), str(root)], capture_output=True, text=True)
    return result.returncode, result.stdout


class PlantedPaths(unittest.TestCase):
    def test_each_case(self):
        for hacking, missing in CASES:
            with self.subTest(hacking=hacking), tempfile.TemporaryDirectory() as folder:
                root = pathlib.Path(folder)
                plant(root, hacking)
                code, out = run(root)
                expected = "".join(f"HACKING.md:{line}: {path} does not exist\n" for line, path in missing)
                self.assertEqual((code, out), (1 if missing else 0, expected))

    def test_every_document_is_read(self):
        for document in DOCUMENTS:
            with self.subTest(document=document), tempfile.TemporaryDirectory() as folder:
                root = pathlib.Path(folder)
                plant(root, "")
                (root / document).write_text("Intro.\n`launcher/main.c`\n")
                self.assertEqual(run(root), (1, f"{document}:2: launcher/main.c does not exist\n"))

    def test_a_missing_document_fails(self):
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            plant(root, "")
            (root / "bench/README.md").unlink()
            self.assertEqual(run(root), (1, "bench/README.md:0: (the document itself) does not exist\n"))


if __name__ == "__main__":
    unittest.main()
