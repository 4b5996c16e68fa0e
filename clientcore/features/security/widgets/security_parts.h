#pragma once

// The small views the account-security pages share: texts in their roles, the filled, outlined and text
// buttons of the kit, a button that shows a small spinner while its action runs, the monospace block of
// codes and keys, and the icons of the security rows.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/widgets/busy_button.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/features/security/state/security_activity.h"

namespace velmora::security::parts {

Gtk::Label* heading(const std::string& text);
Gtk::Label* body(const std::string& text, bool secondary = false);
Gtk::Label* small(const std::string& text, std::string_view colorClass);

enum class ButtonKind { filled, outlined, text, destructive };
Gtk::Button* button(const std::string& label, ButtonKind kind, const std::string& automationId);
// A button with an icon before its label.
Gtk::Button* iconButton(const std::string& label, widgets::Glyph glyph, ButtonKind kind,
                        const std::string& automationId);

// A filled (or other) button whose label gives way to a small spinner, disabled, while busy.
class BusyButton : public widgets::BusyButton {
 public:
  BusyButton(const std::string& label, ButtonKind kind, const std::string& automationId);
};

// The lines in a selectable monospace block on a tinted panel.
Gtk::Widget* monospaceBlock(const std::vector<std::string>& lines, const std::string& automationId);

// Backup codes on a panel in a grid of two columns, filled row by row (the first two codes side by side),
// each code a selectable label in monospace figures, named `automationId` + "." + its position from 0. The
// columns follow the reading direction; a code itself always reads left to right.
inline constexpr int kBackupCodeColumns = 2;
Gtk::Widget* backupCodeGrid(const std::vector<std::string>& codes, const std::string& automationId);

// A 24-px glyph of the rows, in the secondary text colour.
Gtk::Image* rowIcon(widgets::Glyph glyph);
widgets::Glyph glyphOf(SecurityEventIcon icon);

// The glyphs of the hub's rows and of the security events.
inline constexpr widgets::Glyph kPasswordIcon = widgets::Glyph::password;
inline constexpr widgets::Glyph kEmailIcon = widgets::Glyph::envelopeSimple;
inline constexpr widgets::Glyph kTwoFactorIcon = widgets::Glyph::shieldCheck;
inline constexpr widgets::Glyph kPasskeyIcon = widgets::Glyph::fingerprint;
inline constexpr widgets::Glyph kDevicesIcon = widgets::Glyph::devices;
inline constexpr widgets::Glyph kApiKeysIcon = widgets::Glyph::key;
inline constexpr widgets::Glyph kActivityIcon = widgets::Glyph::clockCounterClockwise;
inline constexpr widgets::Glyph kNewDeviceIcon = widgets::Glyph::signIn;
inline constexpr widgets::Glyph kCopyIcon = widgets::Glyph::copy;
inline constexpr widgets::Glyph kWarningIcon = widgets::Glyph::warning;

}  // namespace velmora::security::parts
