#!/usr/bin/env python3
"""The layering check bites: a planted include of each kind of offence fails it, the allowed ones pass."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECK = pathlib.Path(__file__).with_name("check_includes.py")

# (file, include, the rule the check must name; None when the include is allowed)
CASES = [
    ("engine/async/task.h", '"clientcore/core/api/api_client.h"', "engine may not include"),
    ("plugins/tray/tray.cc", '"clientcore/core/config/env.h"', "plugins may not include"),
    ("clientcore/core/utils/uuid.cc", '"clientcore/core/models/calls/call_quote.h"', "utils may not include"),
    ("clientcore/core/models/calls/call_quote.cc", '"clientcore/core/api/api_client.h"', "models may not include"),
    ("clientcore/core/api/api_client.cc", '"clientcore/core/auth/auth_tokens.h"', "api may not include"),
    ("clientcore/core/apm/apm_service.cc", '"clientcore/core/api/api_client.h"', "apm may not include"),
    ("clientcore/core/auth/auth_service.cc", '"clientcore/core/providers/account_providers.h"', "auth may not include"),
    ("clientcore/core/providers/account.cc", '"clientcore/core/notifications/delivery.h"', "providers may not include"),
    ("clientcore/core/events/job_events.cc", '"clientcore/core/providers/account_providers.h"', "events may not include"),
    ("clientcore/core/auth/auth_service.cc", '"clientcore/core/widgets/app_card.h"', "headless folder"),
    ("clientcore/core/views/state/quote.cc", '"clientcore/core/views/quote_view.h"', "headless folder"),
    ("clientcore/core/views/state/quote.cc", "<gtkmm/box.h>", "toolkit header"),
    ("clientcore/core/api/api_client.cc", "<gtk/gtk.h>", "toolkit header"),
    ("clientcore/core/widgets/app_card.cc", '"clientcore/core/views/call_quote_preview.h"', "widgets may not include"),
    ("clientcore/core/widgets/glass_tab_slot.cc", '"clientcore/app/chrome/bottom_bar.h"', "widgets may not include"),
    ("clientcore/core/views/device_list_tile.cc", '"clientcore/features/devices/screen.h"', "views may not include"),
    ("clientcore/features/phone/keypad.cc", '"clientcore/features/billing/wallet.h"', "features reach each other"),
    ("clientcore/features/phone/state/keypad.cc", '"clientcore/core/widgets/app_card.h"', "headless folder"),
    ("clientcore/features/calendar/api/requests.cc", '"clientcore/core/widgets/app_card.h"', "headless folder"),
    ("clientcore/features/calendar/state/notifier.cc", '"clientcore/features/calendar/widgets/grid.h"', "headless folder"),
    # The Activity tab's three features: the tab's shell, the actions and the calendar meet only through core.
    ("clientcore/features/calendar/calendar_screen.cc", '"clientcore/features/actions/widgets/sheet.h"',
     "features reach each other"),
    ("clientcore/features/actions/actions_hooks.cc", '"clientcore/features/calendar/event_sheet.h"',
     "features reach each other"),
    ("clientcore/features/calendar/calendar_screen.cc", '"clientcore/features/activity/activity_screen.h"',
     "features reach each other"),
    ("clientcore/features/activity/activity_screen.cc", '"clientcore/features/actions/actions_screen.h"',
     "features reach each other"),
    ("clientcore/app/chrome/bottom_bar.cc", '"clientcore/features/phone/keypad.h"', "chrome may not include"),
    ("clientcore/core/api/api_client.cc", '"tools/gallery/stage.h"', "never includes the tools"),
    ("clientcore/core/newplace/thing.cc", '"clientcore/core/utils/uuid.h"', "lies in no layer"),
    # Screens render, state holders act: a feature's views reach neither the REST client nor raw JSON.
    ("clientcore/features/settings/voicemail_settings_screen.cc", '"clientcore/core/auth/api_client_provider.h"',
     "never reaches the REST client"),
    ("clientcore/features/billing/widgets/card_row.cc", "<nlohmann/json.hpp>", "never reaches the REST client"),
    ("clientcore/features/billing/widgets/plan_change_sheet.h", "<nlohmann/json.hpp>",
     "never reaches the REST client"),
    ("clientcore/features/phone/keypad_view.h", "<nlohmann/json.hpp>", "never reaches the REST client"),
    ("clientcore/features/numbers/release_dialogs.cc", "<nlohmann/json.hpp>", "never reaches the REST client"),
    # Allowed: downwards, within a layer, and a feature's own state.
    ("clientcore/core/auth/auth_service.cc", '"clientcore/core/api/api_client.h"', None),
    ("clientcore/core/api/api_client.cc", '"clientcore/core/apm/apm_service.h"', None),
    ("clientcore/core/notifications/delivery.cc", '"clientcore/core/navigation/external_link_route.h"', None),
    ("clientcore/core/providers/numbers_live_events.cc", '"clientcore/core/events/billing_events.h"', None),
    ("clientcore/core/views/call_quote_preview.cc", '"clientcore/core/views/state/quote.h"', None),
    ("clientcore/core/widgets/app_card.cc", '"clientcore/core/theme/app_stylesheet.h"', None),
    ("clientcore/core/theme/app_theme.cc", '"clientcore/core/adaptive/window_size_class.h"', None),
    ("clientcore/features/phone/state/keypad.cc", '"clientcore/features/phone/state/digits.h"', None),
    ("clientcore/features/phone/keypad_screen.cc", '"clientcore/core/views/call_quote_preview.h"', None),
    ("clientcore/features/calendar/state/notifier.cc", '"clientcore/features/calendar/api/requests.h"', None),
    # The feature's state and requests read the REST client and JSON; so do core's views (shared, not a
    # feature's).
    ("clientcore/features/settings/state/profile_notifier.cc", '"clientcore/core/auth/api_client_provider.h"', None),
    ("clientcore/features/billing/api/requests.cc", "<nlohmann/json.hpp>", None),
    ("clientcore/features/billing/records/plan.h", "<nlohmann/json.hpp>", None),
    ("clientcore/core/views/greeting_view.h", "<nlohmann/json.hpp>", None),
    ("clientcore/features/calendar/calendar_screen.cc", '"clientcore/core/views/activity_header.h"', None),
    ("clientcore/app/app_routes.cc", '"clientcore/features/phone/keypad_screen.h"', None),
    ("clientcore/app/app_routes.cc", '"clientcore/app/chrome/bottom_bar.h"', None),
    ("engine/router/view/router_view.cc", "<gtkmm/stack.h>", None),
    ("launcher/main.cc", '"plugins/tray/tray_plugin.h"', None),
]


def run(root: pathlib.Path):
    result = subprocess.run([sys.executable, str(CHECK), str(root)], capture_output=True, text=True)
    return result.returncode, result.stdout


class PlantedOffences(unittest.TestCase):
    def test_each_case(self):
        for source, include, rule in CASES:
            with self.subTest(source=source, include=include), tempfile.TemporaryDirectory() as folder:
                root = pathlib.Path(folder)
                (root / source).parent.mkdir(parents=True)
                (root / source).write_text(f"#pragma once\n#include {include}\n")
                code, out = run(root)
                if rule is None:
                    self.assertEqual((code, out), (0, ""))
                else:
                    self.assertEqual(code, 1, out)
                    self.assertIn(source, out)
                    self.assertIn(rule, out)

    def test_a_view_never_reaches_the_rest_client_or_raw_json(self):
        # (file, content, the rule the check must name; None when it passes)
        cases = [
            ("a view that names the provider without its include",
             "clientcore/features/settings/settings_screen.cc", "auto api = container.read(apiClientProvider);\n",
             "never reaches the REST client"),
            ("a page names the provider", "clientcore/features/billing/plans_page.cc",
             "auto api = container.read(apiClientProvider);\n", "never reaches the REST client"),
            ("a section reads raw JSON", "clientcore/features/numbers/numbers_section.cc",
             "void show(const nlohmann::json& answer);\n", "never reaches the REST client"),
            ("a file of several screens includes the provider", "clientcore/features/security/deletion_screens.cc",
             '#include "clientcore/core/auth/api_client_provider.h"\n', "never reaches the REST client"),
            ("a view that reads raw JSON through another header",
             "clientcore/features/billing/billing_screen.cc", "void show(const nlohmann::json& answer);\n",
             "never reaches the REST client"),
            ("a comment that names them is no use", "clientcore/features/billing/billing_screen.cc",
             "// The answer was nlohmann::json; apiClientProvider reads it.\nint x;\n", None),
            ("a widget of a feature reads raw JSON", "clientcore/features/phone/widgets/keypad_view.cc",
             "nlohmann::json draft;\n", "never reaches the REST client"),
            ("a state file may read raw JSON", "clientcore/features/phone/state/keypad_notifier.cc",
             "nlohmann::json draft;\n", None),
            ("a record may read raw JSON", "clientcore/features/phone/records/call_row.cc",
             "nlohmann::json draft;\n", None),
            # Whatever a file outside state/, records/ and api/ is called, it is on the screen side.
            ("a panel names the provider", "clientcore/features/phone/dialpad_panel.cc",
             "auto api = container.read(apiClientProvider);\n", "never reaches the REST client"),
            ("hooks pass raw JSON between features", "clientcore/features/actions/actions_hooks.cc",
             "nlohmann::json event;\n", "never reaches the REST client"),
            ("a context includes the provider", "clientcore/features/auth/auth_screen_context.cc",
             '#include "clientcore/core/auth/api_client_provider.h"\n', "never reaches the REST client"),
            ("an overlay reads raw JSON", "clientcore/features/calendar/week_overlay.h",
             "#include <nlohmann/json.hpp>\n", "never reaches the REST client"),
        ]
        for name, source, content, rule in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                root = pathlib.Path(folder)
                (root / source).parent.mkdir(parents=True)
                (root / source).write_text(content)
                code, out = run(root)
                if rule is None:
                    self.assertEqual((code, out), (0, ""))
                else:
                    self.assertEqual(code, 1, out)
                    self.assertIn(source, out)
                    self.assertIn(rule, out)

    def test_tests_and_build_folders_are_not_judged(self):
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            for source in ("tests/clientcore/x_test.cc", "build/clientcore/gen.h", "bench/b.cc"):
                (root / source).parent.mkdir(parents=True, exist_ok=True)
                (root / source).write_text('#include "clientcore/features/a/b.h"\n#include <gtkmm/box.h>\n')
            self.assertEqual(run(root), (0, ""))


if __name__ == "__main__":
    unittest.main()
