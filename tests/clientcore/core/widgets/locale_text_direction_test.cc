// The screens' direction following the screen locale in a live window: a row of two labels turns over when
// the language becomes Arabic and back when it becomes English again, and a phone number keeps its own
// direction throughout.
#include "clientcore/core/widgets/locale_text_direction.h"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/i18n/default_formatting_locale.h"
#include "clientcore/core/i18n/locale_provider.h"
#include "clientcore/core/widgets/phone_number_text.h"
#include "engine/state/providers.h"
#include "tests/support/run_until_done.h"

namespace velmora::widgets {
namespace {

// Runs a provider container and a mapped window side by side, so that a change of locale can be
// checked on widgets that are really laid out. A test first subscribes with
// followScreenLocaleDirection, then switches languages through choose and reads the directions and
// positions of the row's children. The default text direction and the default formatting locale
// belong to the whole process, so the destructor puts both back for the tests that run after.
class LocaleTextDirection : public ::testing::Test {
 protected:
  LocaleTextDirection() {
    auto dependencies = std::make_shared<i18n::LocaleDependencies>();
    // A fixed device locale keeps the starting language English whatever machine runs the test.
    dependencies->sources.deviceLocales = [] {
      return std::vector<i18n::Locale>{i18n::parseLocaleTag("en")};
    };
    container_ = std::make_unique<engine::ProviderContainer>(std::vector<engine::Override>{
        engine::overrideWithValue(i18n::localeDependenciesProvider,
                                  std::shared_ptr<const i18n::LocaleDependencies>(std::move(dependencies)))});
    row_.pack_start(first_, Gtk::PACK_EXPAND_WIDGET);
    row_.pack_start(second_, Gtk::PACK_EXPAND_WIDGET);
    row_.pack_start(number_, Gtk::PACK_EXPAND_WIDGET);
    window_.set_default_size(600, 80);
    window_.add(row_);
    window_.show_all();
    // GTK reports a width of 1 for a widget that has not been allocated yet, so waiting for more
    // than 1 makes the x positions that rowTurned compares real ones.
    testing::runMainLoopUntil([&] { return window_.get_mapped() && first_.get_allocated_width() > 1; });
  }
  ~LocaleTextDirection() override {
    Gtk::Widget::set_default_direction(Gtk::TEXT_DIR_LTR);
    i18n::setDefaultFormattingLocale(savedFormattingLocale_);
  }

  // Returns only once the switch shows in the layout: the first drain runs what the new locale
  // queued, check_resize lays the row out at once, and the last drain handles what that layout
  // queued.
  void choose(const char* tag) {
    container_->read(i18n::localeProvider.notifier()).setUserLocale(i18n::parseLocaleTag(tag));
    testing::drainMainLoop();
    window_.check_resize();
    testing::drainMainLoop();
  }

  // Whether the row is laid out right to left: its first label to the right of its second.
  bool rowTurned() const { return first_.get_allocation().get_x() > second_.get_allocation().get_x(); }

  // Read while the members are initialized, before the constructor body or a test can change it.
  std::string savedFormattingLocale_ = i18n::defaultFormattingLocale();
  std::unique_ptr<engine::ProviderContainer> container_;
  Gtk::Window window_;
  Gtk::Box row_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Label first_{"first"};
  Gtk::Label second_{"second"};
  PhoneNumberText number_{"+1 415 555 0134"};
};

TEST_F(LocaleTextDirection, followsTheScreenLocaleFromTheStartAndOnEverySwitch) {
  Gtk::Widget::set_default_direction(Gtk::TEXT_DIR_RTL);  // a direction left over from elsewhere
  const engine::Subscription direction = followScreenLocaleDirection(*container_);
  testing::drainMainLoop();
  window_.check_resize();
  testing::drainMainLoop();
  // With right to left set beforehand, this passes only if subscribing applies the locale itself,
  // without waiting for a switch.
  EXPECT_EQ(Gtk::Widget::get_default_direction(), Gtk::TEXT_DIR_LTR) << "the start applies the locale";
  EXPECT_FALSE(rowTurned());

  // Covers switches that turn the row and ones that must not: "ar-EG" to "ar" stays right to left,
  // "en" to "zh-Hans" stays left to right.
  struct Step {
    const char* tag;
    Gtk::TextDirection direction;
  } steps[] = {
      {"ar", Gtk::TEXT_DIR_RTL}, {"de", Gtk::TEXT_DIR_LTR}, {"ar-EG", Gtk::TEXT_DIR_RTL},
      {"ar", Gtk::TEXT_DIR_RTL}, {"en", Gtk::TEXT_DIR_LTR}, {"zh-Hans", Gtk::TEXT_DIR_LTR},
  };
  for (const Step& step : steps) {
    choose(step.tag);
    EXPECT_EQ(first_.get_direction(), step.direction) << step.tag;
    EXPECT_EQ(second_.get_direction(), step.direction) << step.tag;
    EXPECT_EQ(row_.get_direction(), step.direction) << step.tag;
    EXPECT_EQ(rowTurned(), step.direction == Gtk::TEXT_DIR_RTL) << step.tag;
    EXPECT_EQ(number_.get_direction(), Gtk::TEXT_DIR_LTR) << step.tag;
  }
}

TEST_F(LocaleTextDirection, stopsFollowingWhenTheSubscriptionEnds) {
  {
    // The inner block ends the subscription while the container and the window live on.
    const engine::Subscription direction = followScreenLocaleDirection(*container_);
    choose("ar");
    EXPECT_EQ(first_.get_direction(), Gtk::TEXT_DIR_RTL);
  }
  choose("en");
  EXPECT_EQ(first_.get_direction(), Gtk::TEXT_DIR_RTL) << "the last direction stays";
  // The direct call works without a subscription, and shows that the label could still turn.
  applyTextDirection(i18n::parseLocaleTag("en"));
  EXPECT_EQ(first_.get_direction(), Gtk::TEXT_DIR_LTR);
}

}  // namespace
}  // namespace velmora::widgets
