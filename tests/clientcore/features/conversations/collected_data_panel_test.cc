// The "Captured details" card: which captured fields it shows, in which order and under which labels, and
// how it lays them out: two columns in a window wide enough with text at its usual size, label above value
// in a narrow one or with large text. Pictures go to build/screenshots/conversations/.

#include "clientcore/features/conversations/widgets/collected_data_panel.h"

#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/settings.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/locale_text_direction.h"
#include "tests/support/gtk_input.h"
#include "tests/support/themed_window.h"

namespace velmora::testing {
namespace {

using conversations::capturedFields;
using conversations::CollectedData;
using conversations::InboundCollectedDataPanel;
using conversations::parseCollectedData;
using nlohmann::json;
using Fields = std::vector<std::pair<std::string, std::string>>;

// The result has to be held for as long as a reference into it is used, which is why the tests
// keep the pointer in a variable first.
std::shared_ptr<const AppLocalizations> english() {
  return i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
}

TEST(CapturedFields, KeepTheValuedOnesInTheFixedOrderUnderTheirLabels) {
  const std::shared_ptr<const AppLocalizations> texts = english();
  const AppLocalizations& t = *texts;
  struct Case {
    const char* what;
    json data;
    // A list of pairs and not a map, so the comparison covers the order of the fields as well as
    // their labels and values.
    Fields shown;
  };
  // A JSON object iterates by key, so the order in which a row writes its members has no effect.
  // In the first row preferred_date sorts before service and urgency yet comes out last, which
  // shows that the known fields go first. The key "_ " has no words to build a label from and is
  // shown unchanged.
  const std::vector<Case> cases = {
      {"the fixed order, the rest after it, a key of its own labelled from its words",
       {{"preferred_date", "Friday"}, {"urgency", "high"}, {"caller_name", "Maya Patel"}, {"service", "Cut"}},
       {{"Caller name", "Maya Patel"},
        {"Service", "Cut"},
        {"Urgency", "high"},
        {"Preferred date", "Friday"}}},
      {"blank values and nulls are left out; a number reads plainly",
       {{"message", "   "}, {"party_size", 4}, {"reason", nullptr}, {"vip", true}},
       {{"Party size", "4"}, {"Vip", "true"}}},
      {"a start that is not a date-time is shown as received",
       {{"start_iso", "next Tuesday"}},
       {{"Appointment time", "next Tuesday"}}},
      {"a key of spaces and underscores keeps its own text", {{"_ ", "x"}}, {{"_ ", "x"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(capturedFields(t, parseCollectedData(c.data)), c.shown) << c.what;
  // Captured data that is not an object counts as no data, without an error.
  for (const json& other : {json::array({"a"}), json("text"), json(nullptr)})
    EXPECT_TRUE(parseCollectedData(other).empty()) << other.dump();
}

class CollectedDataPanelTest : public ::testing::Test {
 protected:
  CollectedDataPanelTest() {
    frame.window().set_default_size(640, 480);
    frame.window().add(holder);
    frame.window().show_all();
    frame.settle();
  }
  ~CollectedDataPanelTest() override {
    // The font resolution and the text direction belong to the whole process, so a test that
    // changed them would otherwise pass them on to the next one.
    Gtk::Settings::get_default()->property_gtk_xft_dpi() = dpi;
    widgets::applyTextDirection(i18n::parseLocaleTag("en"));
  }

  InboundCollectedDataPanel& show(const std::string& outcome, const json& data) {
    // The old panel must leave the box before the assignment below destroys it. A reference
    // returned by an earlier call is invalid from then on.
    for (Gtk::Widget* child : holder.get_children()) holder.remove(*child);
    panel = std::make_unique<InboundCollectedDataPanel>(*texts, outcome, parseCollectedData(data));
    holder.pack_start(*panel, Gtk::PACK_SHRINK);
    holder.show_all();
    frame.settle();
    return *panel;
  }
  bool hasText(const std::string& text) { return findByText(holder, text) != nullptr; }
  bool columns() { return findByName(holder, "conversation.captured.columns") != nullptr; }
  void pictures(const std::string& name) {
    for (const theme::ThemeMode mode : {theme::ThemeMode::light, theme::ThemeMode::dark}) {
      frame.setPalette(mode);
      frame.screenshot("conversations", name + (mode == theme::ThemeMode::light ? "-light" : "-dark"));
    }
    // Back to light, so that whatever a test does after its pictures starts from the same palette.
    frame.setPalette(theme::ThemeMode::light);
  }

  // Read when the fixture is built, before a test body can change the setting, so the destructor
  // has the original value to restore.
  const int dpi = Gtk::Settings::get_default()->property_gtk_xft_dpi().get_value();
  std::shared_ptr<const AppLocalizations> texts = english();
  ThemedWindow frame;
  Gtk::Box holder{Gtk::ORIENTATION_VERTICAL};
  std::unique_ptr<InboundCollectedDataPanel> panel;
};

const json kBooking = {{"caller_name", "Maya Patel"},
                       {"callback_phone", "+13125550111"},
                       {"service_name", "Haircut and beard trim"},
                       {"message", "Please call back before noon, the side door is locked on Fridays."},
                       {"preferred_stylist", "Sam"}};

TEST_F(CollectedDataPanelTest, NothingOrTheHeaderAloneWhenThereIsLittleToShow) {
  // With neither an outcome nor a field that has a value, the panel stays without children, so not
  // even its title is there.
  EXPECT_TRUE(show("", {{"message", " "}}).get_children().empty()) << "no outcome, only blank fields";
  // An outcome alone brings the title and the badge but no columns. The reverse follows below: a
  // field alone brings the title without a badge.
  show("appointment_booked", json::object());
  EXPECT_TRUE(hasText(texts->inboundCollectedDataTitle()));
  EXPECT_TRUE(hasText(texts->inboundOutcomeAppointmentBooked()));
  EXPECT_FALSE(columns());
  show("", {{"caller_name", "Maya Patel"}});
  EXPECT_TRUE(hasText(texts->inboundCollectedDataTitle()));
  EXPECT_EQ(findByName(holder, "conversation.outcome"), nullptr) << "no badge without an outcome";
}

// Two columns from 360 px with text at its usual size; narrower, or with text scaled above 1.3, label above
// value, each pair one item for assistive technology; and back again.
TEST_F(CollectedDataPanelTest, TheFieldsStackInANarrowPanelOrWithLargeTextAndStandInColumnsOtherwise) {
  // GTK keeps this setting in 1024ths of a dot per inch, so 96 * 1024 is text at its usual size.
  // Setting it before the panel is built makes the start independent of the desktop's own scale.
  Gtk::Settings::get_default()->property_gtk_xft_dpi() = 96 * 1024;
  InboundCollectedDataPanel& shown = show("appointment_booked", kBooking);
  // Stops the test if the window came out too narrow, since the checks for columns would then mean
  // nothing.
  ASSERT_GE(shown.get_allocated_width(), InboundCollectedDataPanel::kColumnsFrom);
  EXPECT_FALSE(shown.stacked());
  EXPECT_TRUE(columns());
  Gtk::Widget* label = findByText(holder, "Caller name");
  ASSERT_NE(label, nullptr);
  // The one pixel allows for rounding: a panel 640 px wide would need a label of at least 159.
  EXPECT_GE(label->get_allocated_width(), shown.get_allocated_width() / 4 - 1) << "a quarter at least";
  pictures("captured-details-columns");

  // The same panel has to rearrange itself from here on. At 340 px it is below the 360 that the
  // columns need.
  frame.resize(340, 480);
  EXPECT_TRUE(shown.stacked());
  EXPECT_FALSE(columns());
  Gtk::Widget* first = findByName(holder, "conversation.captured.field.0");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(accessibleName(*first), "Caller name");
  // The label is the item's accessible name and the value its description, so a screen reader gets
  // the pair together.
  const char* description = atk_object_get_description(gtk_widget_get_accessible(first->gobj()));
  EXPECT_STREQ(description, "Maya Patel");
  pictures("captured-details-stacked");

  frame.resize(640, 480);
  EXPECT_FALSE(shown.stacked());
  // Multiplied before it is divided, since 3 / 2 on its own would be 1. The result is 147456, or
  // 144 dots per inch.
  Gtk::Settings::get_default()->property_gtk_xft_dpi() = 96 * 1024 * 3 / 2;
  frame.settle();
  EXPECT_TRUE(shown.stacked()) << "text at 1.5 times its size";
  EXPECT_FALSE(columns());
  // This gives 127795, as whole-number division drops the rest, so the scale lies a hair under
  // 1.3. The panel must return to columns without being rebuilt.
  Gtk::Settings::get_default()->property_gtk_xft_dpi() = 96 * 1024 * 13 / 10;
  frame.settle();
  EXPECT_FALSE(shown.stacked()) << "1.3 still has the columns";
  EXPECT_TRUE(columns());
}

TEST_F(CollectedDataPanelTest, ArabicAndJapaneseLayTheirLabelsOut) {
  for (const char* tag : {"ar", "ja"}) {
    // The texts are replaced before show, which builds the panel from them. The direction is set
    // before it too, so the panel is laid out in the direction of its language from the start.
    texts = i18n::lookupAppLocalizations(i18n::parseLocaleTag(tag));
    widgets::applyTextDirection(i18n::parseLocaleTag(tag));
    show("escalated", kBooking);
    // Looked up in the current language's own texts, so a label left in English would not be found
    // where the translation differs.
    EXPECT_TRUE(hasText(texts->inboundCollectedCallerName())) << tag;
    EXPECT_TRUE(hasText(texts->inboundOutcomeEscalated())) << tag;
    pictures(std::string("captured-details-") + tag);
  }
}

}  // namespace
}  // namespace velmora::testing
