// The sign-in frame and the legal links in real windows: the split beside the hero panel from 840 px and the
// single page below it, following the window while keeping the same form; the hero panel's one fade (none
// with animations off); and the legal links' labels, the address they open through the URL launcher, https
// only, and the one failure notification of a link that cannot be opened.
#include "clientcore/features/auth/widgets/auth_layouts.h"

#include <atk/atk.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include "clientcore/core/constants/legal_urls.h"
#include "clientcore/core/i18n/locale.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/views/legal_links_footer.h"
#include "clientcore/core/widgets/velmora_logo.h"
#include "engine/state/provider_container.h"
#include "tests/clientcore/core/widgets/page_test_window.h"
#include "tests/engine/state/gate.h"
#include "tests/support/gtk_input.h"
#include "tests/support/platform_fakes/recording_url_launcher.h"

namespace velmora::widgets {
namespace {

using testing::drainMainLoop;
using testing::findAllOf;
using testing::findByText;
using testing::PageTestWindow;
using testing::RecordingUrlLauncher;
using testing::runMainLoopUntil;

// One window, one layout and one form label go through all the widths, and the checks compare
// pointers, so a form rebuilt at a change of layout would fail even if it looked the same.
TEST(AuthLayouts, TheSignInFrameSplitsFrom840PixelsAndKeepsTheSameForm) {
  struct Case {
    int width;
    bool split;
  };
  PageTestWindow window(1280, 800);
  std::shared_ptr<const AppLocalizations> texts = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  auto* form = Gtk::make_managed<Gtk::Label>("the sign-in form");
  // Records the `wide` value of each call of the header builder, so the final comparison catches a
  // header built too often as well as one built for the wrong form.
  std::vector<bool> headers;
  auto* layout = Gtk::make_managed<auth::AuthSplitLayout>(
      *form,
      [&](const auth::AuthHeaderPlacement& placement) {
        headers.push_back(placement.wide);
        EXPECT_TRUE(static_cast<bool>(placement.onBack));
        return Gtk::make_managed<Gtk::Label>(placement.wide ? "header beside the panel" : "app bar");
      },
      [] {});
  auto& shell = window.show(Gtk::make_managed<auth::AuthShell>(*layout, texts));
  // 839 and 840 lie on either side of the breakpoint. Each width in this order switches the form,
  // starting from the compact one, so each resize has to add exactly one header.
  for (const Case& c :
       {Case{1280, true}, Case{839, false}, Case{840, true}, Case{600, false}, Case{1100, true}}) {
    SCOPED_TRACE(c.width);
    window.resize(c.width, 800);
    window.settle();
    EXPECT_EQ(shell.split(), c.split);
    EXPECT_EQ(layout->wide(), c.split);
    EXPECT_EQ(&shell.child(), layout);
    EXPECT_EQ(&layout->form(), form);
    EXPECT_TRUE(form->get_mapped());
    EXPECT_EQ(headers.back(), c.split);
    EXPECT_NE(findByText(shell, c.split ? "header beside the panel" : "app bar"), nullptr);
    EXPECT_EQ(shell.heroPanel() != nullptr, c.split);
    EXPECT_EQ(layout->card() != nullptr, c.split);
    if (c.split) {
      // Hero and form share the width 5 : 4 with a hairline between them; the card is at most 440 wide.
      EXPECT_EQ(shell.heroPanel()->get_allocated_width(), (c.width - 1) * 5 / 9);
      // At 1280 the hero takes 1279 * 5 / 9 = 710, which leaves 569 for the layout; less 80 that
      // is 489, so the cap gives 440. At 840 the hero takes 466, the layout 373 and the card 293,
      // below the cap.
      EXPECT_EQ(layout->card()->get_allocated_width(), std::min(440, layout->get_allocated_width() - 80));
      EXPECT_TRUE(layout->card()->get_style_context()->has_class("app-form-card"));
    } else {
      // With no hero beside it the layout fills the window, while the form keeps its limit: at 839
      // it may not grow past 440.
      EXPECT_EQ(layout->get_allocated_width(), c.width);
      EXPECT_LE(form->get_allocated_width(), 440);
    }
  }
  // Built once for the window it was made outside of (compact), then once per change of form.
  EXPECT_EQ(headers, (std::vector<bool>{false, true, false, true, false, true}));
}

TEST(AuthHeroPanel, ShowsTheHeadlineAndFeaturesAndFadesInOnce) {
  const std::shared_ptr<const AppLocalizations> texts =
      i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  // Both settings have to end in the same state, fully shown; with animations off it is reached at
  // once, otherwise only after the fade has run in the main loop.
  for (bool animations : {false, true}) {
    SCOPED_TRACE(animations ? "animated" : "animations off");
    PageTestWindow window(1280, 800, animations);
    auto& panel = window.show(Gtk::make_managed<auth::AuthHeroPanel>(*texts));
    auto* headline = dynamic_cast<Gtk::Label*>(findByText(panel, "Your AI assistant and business phone"));
    ASSERT_NE(headline, nullptr);
    EXPECT_EQ(atk_object_get_role(gtk_widget_get_accessible(GTK_WIDGET(headline->gobj()))), ATK_ROLE_HEADING);
    for (const char* text : {"Call summaries", "Transcripts and summaries of recorded calls",
                             "Action items and events", "From your recorded calls and meetings"})
      EXPECT_NE(findByText(panel, text), nullptr) << text;
    const auto logos = findAllOf<VelmoraLogo>(panel);
    // Asserted before logos[0] is read, which would be out of range on an empty result.
    ASSERT_EQ(logos.size(), 1u);
    EXPECT_EQ(logos[0]->logoWidth(), 92);
    EXPECT_TRUE(panel.started());
    if (!animations) {
      EXPECT_EQ(panel.shown(), 1);  // fully visible at once
    } else {
      ASSERT_TRUE(runMainLoopUntil([&] { return panel.shown() == 1; }));
    }
    // The opacity is read from the panel's content, not from the panel itself.
    EXPECT_EQ(panel.content().get_opacity(), 1);
    // Hiding and showing again must not restart the fade: a new one would bring shown() back below
    // 1. The loop is drained after each step so that the panel has handled it before the check.
    panel.hide();
    drainMainLoop();
    panel.show();
    drainMainLoop();
    EXPECT_EQ(panel.shown(), 1);  // shown again, no new fade
  }
}

// The launcher is shared between the fixture and the container's override, so the tests can read
// from it what the footers asked to open.
class LegalLinksTest : public ::testing::Test {
 protected:
  LegalLinksTest()
      : launcher_(std::make_shared<RecordingUrlLauncher>()),
        container_({engine::overrideWithValue(urlLauncherProvider,
                                              std::shared_ptr<engine::platform::UrlLauncher>(launcher_))}) {}

  // The footer gets a Ref to the fixture's container, which outlives it because the window is a
  // local of the test. Aligning it to the end keeps the window from stretching it to the full
  // height, which could hide links that are too low.
  LegalLinksFooter& footer(PageTestWindow& window, LegalLinksOptions options) {
    auto* links = Gtk::make_managed<LegalLinksFooter>(engine::Ref(container_), texts_, options);
    links->set_valign(Gtk::ALIGN_END);
    return window.show(links);
  }

  // Has to stay declared before container_: members are initialised in this order, and the
  // container's override copies this pointer.
  std::shared_ptr<RecordingUrlLauncher> launcher_;
  engine::ProviderContainer container_;
  std::shared_ptr<const AppLocalizations> texts_ = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
};

TEST_F(LegalLinksTest, ShowFullOrShortLabelsButAlwaysAnnounceTheFullTitlesAsLinks) {
  struct Case {
    LegalLinksOptions options;
    std::vector<std::string> shown;
  };
  // The licence comes last, so the same list also serves the cases with two links, which compare
  // only its first two entries. The announced names are the full ones even when "Privacy" or
  // "Terms" is displayed.
  const std::vector<std::string> full{"Privacy Policy", "Terms of Service", "End User License Agreement"};
  for (const Case& c :
       {Case{{}, {"Privacy Policy", "Terms of Service"}}, Case{{.includeLicence = true}, full},
        Case{{.includeLicence = true, .shortLabels = true}, {"Privacy", "Terms", "License"}},
        Case{{.shortLabels = true}, {"Privacy", "Terms"}}}) {
    PageTestWindow window(1024, 400);
    LegalLinksFooter& links = footer(window, c.options);
    ASSERT_EQ(links.links().size(), c.shown.size());
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
      Gtk::Button& link = *links.links()[i].button;
      EXPECT_EQ(link.get_label(), c.shown[i]);
      EXPECT_EQ(testing::accessibleName(link), full[i]);
      EXPECT_EQ(atk_object_get_role(gtk_widget_get_accessible(GTK_WIDGET(link.gobj()))), ATK_ROLE_LINK);
      EXPECT_GE(link.get_allocated_width(), 48);
      EXPECT_GE(link.get_allocated_height(), 48);
    }
    // Centred in their row, 8 px apart.
    const int left = links.links().front().button->get_allocation().get_x() - links.get_allocation().get_x();
    const Gtk::Allocation last = links.links().back().button->get_allocation();
    // GTK 3 gives allocations relative to the enclosing GdkWindow and not to the parent widget, so
    // the footer's own x has to be taken into account on both sides.
    const int right =
        links.get_allocation().get_x() + links.get_allocated_width() - (last.get_x() + last.get_width());
    // One pixel of tolerance, because an odd amount of spare width cannot be split evenly.
    EXPECT_NEAR(left, right, 1);
    const Gtk::Allocation a = links.links()[0].button->get_allocation();
    EXPECT_EQ(links.links()[1].button->get_allocation().get_x() - (a.get_x() + a.get_width()), 8);
  }
}

TEST_F(LegalLinksTest, APressOpensTheDocumentInTheUsersLanguageThroughTheLauncher) {
  PageTestWindow window(1024, 400);
  LegalLinksFooter& links = footer(window, {.includeLicence = true});
  // The links are pressed one after the other without waiting; the comparison below still requires
  // the addresses in the order of the buttons.
  for (const auto& link : links.links()) link.button->clicked();
  ASSERT_TRUE(runMainLoopUntil([&] { return launcher_->launched().size() == 3; }));
  const i18n::Locale english = i18n::parseLocaleTag("en");
  EXPECT_EQ(launcher_->launched(),
            (std::vector<std::string>{LegalUrls::document(LegalDocument::privacy, english),
                                      LegalUrls::document(LegalDocument::terms, english),
                                      LegalUrls::document(LegalDocument::eula, english)}));
  // Searching backwards from position 0 can match only at the very start, so this is a test for
  // the prefix.
  EXPECT_EQ(launcher_->launched()[0].rfind("https://", 0), 0u);
  EXPECT_NE(launcher_->launched()[0].find("/en/legal/privacy"), std::string::npos);
  // Gives a late failure notification the chance to appear before the check that there is none.
  drainMainLoop();
  EXPECT_TRUE(window.host().toasts().empty());
}

TEST_F(LegalLinksTest, ALinkThatCannotBeOpenedShowsExactlyOneFailureNotification) {
  struct Case {
    std::string name;
    LegalLinkLauncher launcher;
  };
  const Case cases[] = {
      {"the launcher says no", [](std::string) -> engine::Task<bool> { co_return false; }},
      {"the launcher fails",
       [](std::string) -> engine::Task<bool> {
         // The co_return after the throw is never reached but makes the lambda a coroutine.
         // Without it the exception would leave the call itself instead of arriving through the
         // task.
         throw std::runtime_error("no browser");
         co_return true;
       }},
      {"the desktop cannot open it", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Matters for the last case: its `launcher` is null, so legalLinkLauncherProvider is not
    // overridden and the opening goes through to this failing launcher.
    launcher_->failLaunchesWith(std::string("xdg-open failed"));
    std::vector<engine::Override> overrides{engine::overrideWithValue(
        urlLauncherProvider, std::shared_ptr<engine::platform::UrlLauncher>(launcher_))};
    if (c.launcher) overrides.push_back(engine::overrideWithValue(legalLinkLauncherProvider, c.launcher));
    // Each case has its own container because the overrides differ. It is declared before the
    // window, so it is destroyed after the footer that refers to it.
    engine::ProviderContainer container(std::move(overrides));
    PageTestWindow window(1024, 400);
    auto& links =
        window.show(Gtk::make_managed<LegalLinksFooter>(engine::Ref(container), texts_, LegalLinksOptions{}));
    links.links()[1].button->clicked();
    ASSERT_TRUE(runMainLoopUntil([&] { return window.host().toasts().size() == 1; }));
    // The wait above ends with the first notification; these further turns of the loop give a
    // second one time to appear before the count is checked again.
    for (int i = 0; i < 5; ++i) drainMainLoop();
    ASSERT_EQ(window.host().toasts().size(), 1u);
    EXPECT_EQ(window.host().toasts()[0]->message(), "Couldn’t open the link. Try again.");
    EXPECT_EQ(window.host().toasts()[0]->kind(), NotificationKind::error);
  }
}

TEST_F(LegalLinksTest, OnlyHttpsAddressesAreHandedToTheDesktop) {
  struct Case {
    std::string url;
    bool opened;
  };
  for (const Case& c :
       {Case{"https://velmora.app/en/legal/terms", true}, Case{"HTTPS://velmora.app/x", true},
        Case{"http://velmora.app/en/legal/terms", false}, Case{"file:///etc/passwd", false},
        Case{"javascript:alert(1)", false}, Case{"velmora://app/legal", false}, Case{"", false}}) {
    SCOPED_TRACE(c.url);
    // A new launcher for each case, so the number of launches is 1 or 0 and not a running total.
    auto launcher = std::make_shared<RecordingUrlLauncher>();
    EXPECT_EQ(testing::runUntilDone(openHttpsLink(launcher, c.url)), c.opened);
    EXPECT_EQ(launcher->launched().size(), c.opened ? 1u : 0u);
  }
  // A missing launcher gives false even for an https address, instead of a crash.
  EXPECT_FALSE(testing::runUntilDone(openHttpsLink(nullptr, "https://velmora.app/en/legal/terms")));
}

TEST_F(LegalLinksTest, AFooterThatGoesWhileItsLinkOpensShowsNothing) {
  // Holds the opening back until the test lets it finish, so the footer can be destroyed in
  // between. Declared before the container and the window because the launcher lambda refers to
  // it.
  engine::testing::Gates<bool> opens;
  engine::ProviderContainer container({engine::overrideWithValue(
      legalLinkLauncherProvider, LegalLinkLauncher([&](std::string) { return opens.wait(); }))});
  PageTestWindow window(1024, 400);
  auto& links =
      window.show(Gtk::make_managed<LegalLinksFooter>(engine::Ref(container), texts_, LegalLinksOptions{}));
  links.links()[0].button->clicked();
  drainMainLoop();
  ASSERT_EQ(opens.count(), 1u);
  window.show(Gtk::make_managed<Gtk::Label>("another page"));  // the footer is destroyed
  drainMainLoop();
  // Destroying the footer may already have ended the wait, so the gate is opened only if something
  // still waits at it. It answers false, the result that makes a living footer show its failure
  // notification.
  if (opens.waiting(0)) opens.open(0, false);
  for (int i = 0; i < 5; ++i) drainMainLoop();
  EXPECT_TRUE(window.host().toasts().empty());
}

}  // namespace
}  // namespace velmora::widgets
