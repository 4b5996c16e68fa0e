#pragma once

// The page kit of the first-run, consent and onboarding pages: one layout for all of them, no state and no
// requests.
//
//   OnboardingScrollBody  a scrolling column at most 600 wide, centred at the top, with space above it (40
//                         on a page without a header, 8 under one)
//   onboardingIntro       the intro block: an optional 40-px icon, the title (a heading for assistive
//                         technology), the body and an optional note
//   OnboardingStatusLine  a success icon and a text that wraps beside it; a live region, so that the text is
//                         read out when it appears
//   PinnedActionBar       the bar at the foot of the page, in the page colour with a thin top rule, its
//                         column of buttons at most 600 wide; it stays put while the body scrolls
//   onboardingButton      a filled (or text) button whose label gives way to a 20-px spinner while busy
//
// And the consent page's parts: ConsentCheckboxTile (a check box whose label wraps, with an optional
// emphasised subtitle), ConsentStatementsCard (statements, a rule, and one check box) and ConsentPage (an
// optional header, the intro, the content and the pinned actions). Every control is a real GTK control:
// Tab reaches each, Space ticks a box, and assistive technology reads its label and checked state.

#include <gtkmm/box.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/widgets/busy_button.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::widgets {

class OnboardingScrollBody : public Gtk::ScrolledWindow {
 public:
  explicit OnboardingScrollBody(int topSpace);
  Gtk::Box& column() { return column_; }

 private:
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL, 16};
};

struct OnboardingIntroOptions {
  std::string title;
  std::string body;
  std::optional<std::string> note;
  std::optional<widgets::Glyph> icon;
  // The icon's colour class ("tone-blue"); default: the secondary text colour.
  std::string iconClass;
};

// A managed column.
Gtk::Box* onboardingIntro(OnboardingIntroOptions options);

// A left-aligned text of the pages that wraps at any character and takes the width it is given.
Gtk::Label* onboardingText(const std::string& value, theme::TextRole role, std::string_view colorClass);

class OnboardingStatusLine : public Gtk::Box {
 public:
  OnboardingStatusLine(const std::string& text, widgets::Glyph icon);
};

class PinnedActionBar : public Gtk::Box {
 public:
  PinnedActionBar();
  // Adds a control below the ones already there, stretched to the bar's width.
  void add(Gtk::Widget& child);

 private:
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL, 8};
};

enum class OnboardingButtonKind { filled, text };

// A managed button with its automation id and accessible name; busy gives the label's place to the spinner.
widgets::BusyButton* onboardingButton(const std::string& label, OnboardingButtonKind kind,
                                      const std::string& automationId);

class ConsentCheckboxTile : public Gtk::CheckButton {
 public:
  ConsentCheckboxTile(const std::string& label, bool ticked, std::optional<std::string> subtitle,
                      const std::string& automationId);

  // Called with the new state whenever the user ticks or unticks the box.
  void onChanged(std::function<void(bool)> changed) { changed_ = std::move(changed); }
  Gtk::Label& labelView() { return label_; }

 private:
  void on_toggled() override;

  Gtk::Box content_{Gtk::ORIENTATION_VERTICAL, 2};
  Gtk::Label label_;
  std::function<void(bool)> changed_;
};

// A managed card.
Gtk::Widget* consentStatementsCard(const std::vector<std::string>& statements, ConsentCheckboxTile& checkbox);

class ConsentPage : public Gtk::Box {
 public:
  // `header` (managed, may be null) sits above the scrolling body.
  ConsentPage(Gtk::Widget* header, const std::string& title, const std::string& intro);

  // The body under the intro, and the bar of actions.
  Gtk::Box& content() { return content_; }
  Gtk::Box* intro() { return intro_; }
  PinnedActionBar& actions() { return actions_; }
  // Puts a header bar (managed) above the body, which then starts 8 px under it.
  void setHeader(Gtk::Widget& header);
  // Shows or hides that header; the body starts 8 px under it, or 40 px from the top without it.
  void showHeader(bool shown);
  // Replaces the intro's title and body (the gate's texts follow the profile).
  void setIntro(const std::string& title, const std::string& intro,
                std::optional<widgets::Glyph> icon = std::nullopt,
                std::optional<std::string> note = std::nullopt, std::string iconClass = {});

 private:
  OnboardingScrollBody body_;
  Gtk::Box content_{Gtk::ORIENTATION_VERTICAL, 16};
  Gtk::Box* intro_ = nullptr;
  Gtk::Widget* header_ = nullptr;
  PinnedActionBar actions_;
};

}  // namespace velmora::widgets
