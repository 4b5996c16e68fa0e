#!/usr/bin/env python3
"""Keeps the layers of the tree: every folder includes only the folders its row of LAYERS names.

The rows follow the layers lowest first: the engine; the ground of core (generic helpers, compiled-in
settings, base errors, the log, formatting, the record store, desktop services); the records; the transport
and request telemetry; the session; the shared services, providers and route rules; the kit; the shared
domain views; the features; the app. A folder may include itself, the folders below it that its row names,
and nothing above. Besides the table:

- a feature includes another feature never (they meet only through core or routes);
- the headless folders (everything below the kit, core/views/state, the features' state/, records/ and api/)
  include no kit, view or toolkit header, so that the libraries without widgets stay so;
- nothing of the program includes tools/ (the gallery and the sound tools stand on the program, not the
  other way round);
- screens render, state holders act: every file of a feature outside its state/, records/ and api/ is on the
  screen side, whatever it is called (screens, sheets, panels, hooks, contexts, overlays, widgets), and
  neither reaches the REST client (apiClientProvider, api_client_provider.h) nor reads raw JSON
  (nlohmann/json.hpp, nlohmann::); their requests and the reading of answers belong to state/ and api/.

Usage: check_includes.py [ROOT]. Prints every offending line with the rule it breaks and exits 1 when there
is one. A folder that no row names is itself an offence: a new folder takes its place in the table first.
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCES = {".h", ".hh", ".hpp", ".c", ".cc", ".cpp"}
TOOLKIT = re.compile(r"^(gtk|gtkmm|gdk|gdkmm|atk|atkmm|pango|pangomm|cairo|cairomm)(-[0-9.]+)?/")

CORE = "clientcore/core/"
GROUND = [CORE + f for f in ("utils", "config", "errors", "logging", "constants", "i18n", "storage", "platform")]
GROUND += ["clientcore/l10n"]
ENGINE = ["engine"]
BELOW_API = ENGINE + GROUND + [CORE + "models"]
BELOW_AUTH = BELOW_API + [CORE + "api", CORE + "apm"]
BELOW_SHARED = BELOW_AUTH + [CORE + "auth"]
SHARED = [CORE + f for f in ("events", "providers", "navigation", "contacts", "updates", "notifications",
                             "calls", "voice_clips", "images")]
KIT = [CORE + "theme", CORE + "adaptive", CORE + "widgets"]
BELOW_KIT = BELOW_SHARED + SHARED
VIEWS_STATE = CORE + "views/state"
VIEWS = CORE + "views"
ALL_CORE = BELOW_KIT + KIT + [VIEWS_STATE, VIEWS]
# Every feature has its own row, so that a new feature folder takes its place in the table first.
FEATURES = "clientcore/features/"
FEATURE_FOLDERS = ("actions", "activity", "auth", "billing", "calendar", "conversations", "devices", "integrations",
                   "jobs", "legal", "numbers", "onboarding", "phone", "profile", "receptionist", "security",
                   "settings", "splash")

# folder -> the folders it may include besides itself. The longest folder that a path starts with is its row.
LAYERS = {
    "engine": [],
    "plugins": ENGINE,
    "launcher": ENGINE + ["plugins"],
    **{f: ENGINE + GROUND for f in GROUND},
    CORE + "models": ENGINE + GROUND,
    CORE + "apm": BELOW_API,
    CORE + "api": BELOW_API + [CORE + "apm"],
    CORE + "auth": BELOW_AUTH,
    # The shared services in their own order: the live events first (their owners subscribe), the
    # notifications last.
    CORE + "events": BELOW_SHARED,
    CORE + "providers": BELOW_SHARED + [CORE + "events"],
    CORE + "navigation": BELOW_SHARED + [CORE + f for f in ("events", "providers")],
    CORE + "contacts": BELOW_SHARED + [CORE + f for f in ("events", "providers")],
    CORE + "updates": BELOW_SHARED + [CORE + "providers"],
    CORE + "notifications": BELOW_SHARED + [CORE + f for f in ("events", "providers", "navigation", "contacts")],
    # The picture loader stands on the ground; its provider reads the REST client's address and is reset
    # with the account.
    CORE + "images": BELOW_SHARED,
    # The call engine stands on the live events and the shared providers; the voice clips on the session.
    CORE + "calls": BELOW_SHARED + [CORE + f for f in ("events", "providers")],
    CORE + "voice_clips": BELOW_SHARED,
    # The kit is one layer: its tokens, size classes and components stand on one another.
    **{f: BELOW_KIT + KIT for f in KIT},
    VIEWS_STATE: BELOW_KIT,
    VIEWS: BELOW_KIT + KIT + [VIEWS_STATE],
    **{FEATURES + f: ALL_CORE for f in FEATURE_FOLDERS},
    FEATURES + "jobs": ALL_CORE + [FEATURES + "jobs/widgets/editors"],
    # The call-task forms' editors stand on the kit and the feature's state and records.
    FEATURES + "jobs/widgets/editors": ALL_CORE + [FEATURES + "jobs"],
    "clientcore/app/chrome": BELOW_KIT + KIT,
    "clientcore/app": ALL_CORE + [FEATURES + f for f in FEATURE_FOLDERS] + ["clientcore/app/chrome"],
    "clientcore/main.cc": ALL_CORE + ["clientcore/app"],
}

HEADLESS = BELOW_KIT + [VIEWS_STATE]
# The engine's widget side: the host that embeds the program and the views of the router and the providers.
ENGINE_WIDGETS = ("engine/host/", "engine/router/view/", "engine/state/view/")
NOT_IN_HEADLESS = KIT + [VIEWS, "clientcore/features", "clientcore/app"]
SKIPPED = ("build", "tests/", "bench/", "tools/", ".git/")

# What such a file may not use: the REST client and raw JSON.
RAW_USE = re.compile(r"\bapiClientProvider\b|\bnlohmann::")
RAW_INCLUDES = ("clientcore/core/auth/api_client_provider.h", "nlohmann/json.hpp")


def row(path: str):
    """The folder of LAYERS that `path` belongs to, or None."""
    best = None
    for folder in LAYERS:
        if (path == folder or path.startswith(folder + "/")) and (best is None or len(folder) > len(best)):
            best = folder
    return best


def feature_of(path: str):
    parts = path.split("/")
    return parts[2] if len(parts) > 3 and parts[:2] == ["clientcore", "features"] else None


def headless(path: str) -> bool:
    if path.startswith(ENGINE_WIDGETS):
        return False
    if any(path.startswith(f + "/") for f in HEADLESS):
        return True
    # A feature's own state/, records/ and api/, or those of one of its subjects' folders (jobs/templates/state/).
    folders = path.split("/")[3:-1]
    return feature_of(path) is not None and any(part in ("state", "records", "api") for part in folders)


def within(path: str, folders) -> bool:
    return any(path == f or path.startswith(f + "/") for f in folders)


def judge(source: str, quote: str, target: str):
    """Why `source` may not include `target`, or None when it may."""
    if quote == "<":
        if TOOLKIT.match(target) and headless(source):
            return "a headless folder never includes a toolkit header"
        return None
    if target.startswith("tools/"):
        return "the program never includes the tools"
    own = row(source)
    if own is None:
        return None
    goal = row(target)
    if goal is None:
        return None if not target.startswith(("clientcore/", "engine/", "plugins/", "launcher/")) else (
            f"{target} lies in no layer of the table")
    if feature_of(source) and feature_of(target) and feature_of(source) != feature_of(target):
        return "features reach each other only through core or routes"
    if headless(source) and within(target, NOT_IN_HEADLESS) and not headless(target):
        return "a headless folder never includes the kit, a view or a screen"
    if goal == own or goal in LAYERS[own]:
        return None
    return f"{own} may not include {goal}"


def draws(path: str) -> bool:
    """A feature's file outside its state/, records/ and api/: whatever its name, it is on the screen side."""
    return feature_of(path) is not None and not headless(path)


def raw_access(lines):
    """The first line (number, text) of a view that reaches the REST client or raw JSON, or None."""
    for number, line in enumerate(lines, 1):
        match = INCLUDE.match(line)
        if match and match.group(2) in RAW_INCLUDES:
            return number, line
        code = line.split("//", 1)[0]
        if RAW_USE.search(code):
            return number, line
    return None


def offences(root: pathlib.Path):
    for path in sorted(root.rglob("*")):
        if path.suffix not in SOURCES or not path.is_file():
            continue
        rel = path.relative_to(root).as_posix()
        if rel.startswith(SKIPPED):
            continue
        if row(rel) is None:
            if rel.startswith(("clientcore/", "engine/", "plugins/", "launcher/")):
                yield f"{rel}: lies in no layer of the table (give its folder a row in LAYERS)"
            continue
        lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
        if draws(rel):
            found = raw_access(lines)
            if found:
                yield (f"{rel}:{found[0]}: {found[1].strip()}  (a screen, sheet or view never reaches the REST "
                       "client or raw JSON: its requests go into the feature's state/ and api/)")
        for number, line in enumerate(lines, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            why = judge(rel, match.group(1), match.group(2))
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
