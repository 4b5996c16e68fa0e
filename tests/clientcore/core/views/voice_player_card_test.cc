// The player card of recorded sound in a real window: what its button, slider and times show for each state
// of the player (no play action, no player, idle, fetching, playing, a button that stops), that dragging the
// slider seeks to the second under it while a state shown never does, and pictures of the card light and
// dark (build/screenshots/kit/).

#include "clientcore/core/views/voice_player_card.h"

#include <atk/atk.h>
#include <gtest/gtest.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/clientcore/core/widgets/page_test_window.h"
#include "tests/support/gtk_input.h"

namespace velmora::widgets {
namespace {

using namespace std::chrono_literals;
using testing::PageTestWindow;

// Shows the voice player card in a test window, feeds it player states through update() and reads
// back what its widgets show. One test runs a table of states, each with a new window and card;
// the other moves the slider and clicks the button, and records what reaches the card's callbacks.
// Two helpers read the slider's accessible description and the button's icon name, which the tests
// compare with the expected texts.
std::string descriptionOf(Gtk::Widget& widget) {
  // ATK returns null when no description is set, and a std::string must not be built from null.
  const char* text = atk_object_get_description(gtk_widget_get_accessible(widget.gobj()));
  return text ? text : "";
}

// The name of the icon the button shows.
std::string iconOf(Gtk::Button& button) {
  const auto images = testing::findAllOf<Gtk::Image>(button);
  if (images.empty()) return {};
  const gchar* name = nullptr;
  // The name belongs to the image and is only borrowed here, so it is copied into the returned
  // string. It stays null when the image was not set from an icon name.
  gtk_image_get_icon_name(images.front()->gobj(), &name, nullptr);
  return name ? name : "";
}

TEST(VoicePlayerCard, ShowsEachStateOfThePlayer) {
  struct Case {
    // Names the case in the failure trace.
    const char* name;
    bool playable;
    VoicePlayerCardOptions options;
    VoicePlayerCardState state;
    std::string tooltip;
    std::string icon;  // part of the icon's name
    // True when the spinner takes the button's place; the check is that the button is hidden.
    bool spinner;
    bool buttonSensitive;
    bool sliderSensitive;
    std::string elapsed;
    std::string total;
  };
  // The rules behind the rows: without a play action or a ready player, the card shows 0:00 twice
  // whatever else the state holds. The player's own length wins over the recorded one, so 20s
  // against 95s shows 0:20. A recorded length alone fills in the total (95s shows 1:35) but leaves
  // the slider disabled.
  const std::vector<Case> cases = {
      {"no play action",
       false,
       {},
       {.playing = true, .position = 5s, .length = 20s},
       "Play",
       "play",
       false,
       false,
       false,
       "0:00",
       "0:00"},
      {"no player", true, {}, {.ready = false}, "Play", "play", false, false, false, "0:00", "0:00"},
      {"idle before the length is known", true, {}, {}, "Play", "play", false, true, false, "0:00", "0:00"},
      {"fetching", true, {}, {.loading = true}, "Play", "play", true, true, false, "0:00", "0:00"},
      {"idle, the length as the record tells it",
       true,
       {},
       {.recordedLength = 95s},
       "Play",
       "play",
       false,
       true,
       false,
       "0:00",
       "1:35"},
      {"no player, whatever the record tells",
       true,
       {},
       {.ready = false, .recordedLength = 95s},
       "Play",
       "play",
       false,
       false,
       false,
       "0:00",
       "0:00"},
      {"playing, the player's own length over the record's",
       true,
       {},
       {.playing = true, .position = 5s, .length = 20s, .recordedLength = 95s},
       "Pause",
       "pause",
       false,
       true,
       true,
       "0:05",
       "0:20"},
      {"playing",
       true,
       {},
       {.playing = true, .position = 5s, .length = 20s},
       "Pause",
       "pause",
       false,
       true,
       true,
       "0:05",
       "0:20"},
      {"paused",
       true,
       {},
       {.position = 65s, .length = 80s},
       "Play",
       "play",
       false,
       true,
       true,
       "1:05",
       "1:20"},
      {"a recording's names",
       true,
       {.playLabel = std::string("Play recording"), .pauseLabel = std::string("Pause recording")},
       {.playing = true, .position = 1s, .length = 2s},
       "Pause recording",
       "pause",
       false,
       true,
       true,
       "0:01",
       "0:02"},
      {"a button that stops",
       true,
       {.pauseLabel = std::string("Stop playback"), .stops = true},
       {.playing = true, .position = 1s, .length = 9s},
       "Stop playback",
       "stop",
       false,
       true,
       true,
       "0:01",
       "0:09"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageTestWindow window(420, 200);
    VoicePlayerCardOptions options = c.options;
    options.automationId = "test.card";
    // An empty play function is how the card learns that there is no play action, so it is set
    // only for playable cases.
    if (c.playable) options.play = [] {};
    auto& card = window.show(Gtk::make_managed<VoicePlayerCard>(window.texts(), options));
    card.update(c.state);
    window.settle();
    EXPECT_EQ(card.playButton().get_tooltip_text(), c.tooltip);
    // Only part of the name is compared, so the check does not depend on the rest of the icon's
    // name.
    EXPECT_NE(iconOf(card.playButton()).find(c.icon), std::string::npos) << iconOf(card.playButton());
    EXPECT_EQ(card.playButton().get_visible(), !c.spinner);
    // Visibility and sensitivity are separate: while fetching, the button is hidden but still
    // enabled.
    EXPECT_EQ(card.playButton().get_sensitive(), c.buttonSensitive);
    EXPECT_EQ(card.slider().get_sensitive(), c.sliderSensitive);
    EXPECT_NE(testing::findByText(card, c.elapsed), nullptr);
    EXPECT_NE(testing::findByText(card, c.total), nullptr);
    // The slider's description joins both times, for example "0:05 of 0:20", so assistive
    // technology reads times and not a bare number.
    EXPECT_EQ(descriptionOf(card.slider()), c.elapsed + " of " + c.total);
  }
}

TEST(VoicePlayerCard, DraggingTheSliderSeeksAndAShownStateDoesNot) {
  PageTestWindow window(420, 200);
  std::vector<std::chrono::seconds> seeks;
  int plays = 0;
  auto& card = window.show(Gtk::make_managed<VoicePlayerCard>(
      window.texts(),
      VoicePlayerCardOptions{.title = std::string("Recording"),
                             .automationId = "test.card",
                             .play = [&plays] { ++plays; },
                             .seek = [&seeks](std::chrono::seconds at) { seeks.push_back(at); },
                             .seekStep = 5}));
  // Moves the slider to 3 from code. If that were reported as a seek, each position update would
  // send the player back to where it already was.
  card.update({.playing = true, .position = 3s, .length = 40s});
  window.settle();
  EXPECT_TRUE(seeks.empty()) << "showing the player's position is no seek";
  EXPECT_EQ(card.slider().get_adjustment()->get_step_increment(), 5);
  // Setting the value from outside the card takes the same path as a drag. The value counts
  // seconds, so 25 must arrive as one seek to 25s.
  card.slider().set_value(25);
  EXPECT_EQ(seeks, std::vector<std::chrono::seconds>{25s});
  card.playButton().clicked();
  EXPECT_EQ(plays, 1);
  EXPECT_NE(testing::findByText(card, "Recording"), nullptr);
  // Brings the shown state in line with the seek before the pictures are taken.
  card.update({.playing = true, .position = 25s, .length = 40s});
  for (const theme::ThemeMode mode : {theme::ThemeMode::light, theme::ThemeMode::dark}) {
    window.theme().setMode(mode);
    // The new theme has to be laid out and drawn before the window is captured.
    window.settle();
    testing::writeScreenshot(
        window.window(), "kit",
        std::string("voice-player-card-") + (mode == theme::ThemeMode::light ? "light" : "dark"));
  }
}

}  // namespace
}  // namespace velmora::widgets
