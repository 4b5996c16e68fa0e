// The overview card and a recipient's call attempts on a call task's detail at every width from the narrowest
// window up, in English, German and Arabic: every label and value keeps its words whole (a line ends only
// where a word does) and neither is wider than its column; pictures of the narrowest and of a middle width go
// to build/screenshots/jobs/.

#include <cairomm/context.h>
#include <cairomm/surface.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/label.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/locale_text_direction.h"
#include "clientcore/features/jobs/widgets/job_overview_views.h"
#include "clientcore/features/jobs/widgets/job_result_views.h"
#include "clientcore/features/jobs/widgets/outcome_bar.h"
#include "tests/clientcore/core/widgets/page_test_window.h"
#include "tests/support/gtk_input.h"

namespace velmora::jobs {
namespace {

using testing::PageTestWindow;

// Where `label`'s laid-out lines break inside a word (neither side of the break is a space or a dash), as the
// text around the break; empty when every line ends where a word does.
std::string brokenWord(Gtk::Label& label) {
  const Glib::RefPtr<Pango::Layout> layout = label.get_layout();
  const std::string text = layout->get_text();
  for (const Glib::RefPtr<Pango::LayoutLine>& line : layout->get_lines()) {
    const int start = line->get_start_index();
    if (start <= 0 || start >= static_cast<int>(text.size())) continue;
    const char* at = text.c_str() + start;
    const gunichar next = g_utf8_get_char(at);
    const gunichar before = g_utf8_get_char(g_utf8_find_prev_char(text.c_str(), at));
    const auto breaks = [](gunichar c) { return g_unichar_isspace(c) || c == '-' || c == 0x2013; };
    if (!breaks(before) && !breaks(next)) return text.substr(0, start) + "|" + text.substr(start);
  }
  return {};
}

// Lays `part` out in a page column at every width from a 360-px window up and fails at each line that breaks
// inside a word; then writes its pictures at 360 and 452 px.
void expectWholeWordsAtEveryWidth(const std::function<Gtk::Widget*(const AppLocalizations&)>& build,
                                  const std::string& picture) {
  for (const char* locale : {"en", "de", "ar"}) {
    SCOPED_TRACE(locale);
    widgets::applyTextDirection(i18n::parseLocaleTag(locale));
    {
      const auto texts = i18n::lookupAppLocalizations(i18n::parseLocaleTag(locale));
      PageTestWindow window(360, 900);
      auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
      column->set_margin_start(16);
      column->set_margin_end(16);
      Gtk::Widget* part = build(*texts);
      ASSERT_NE(part, nullptr);
      column->pack_start(*part, Gtk::PACK_SHRINK);
      window.show(column);
      const std::vector<Gtk::Label*> labels = testing::findAllOf<Gtk::Label>(*part);
      ASSERT_GT(labels.size(), 3u);
      // The column of a window from 360 px up (328 px inside its margins), laid out at each width.
      int minimum = 0, natural = 0;
      column->get_preferred_width(minimum, natural);
      EXPECT_LE(minimum, 328) << "it lets the window shrink to 360 px";
      const Gtk::Allocation placed = column->get_allocation();
      int failures = 0;
      for (int width = 328; width <= 800 && failures < 5; width += 2) {
        column->get_preferred_height_for_width(width, minimum, natural);
        Gtk::Allocation at(placed.get_x(), placed.get_y(), width, natural);
        column->size_allocate(at);
        EXPECT_LE(part->get_allocated_width(), width);
        for (Gtk::Label* label : labels) {
          if (!label->get_visible()) continue;
          const std::string broken = brokenWord(*label);
          if (!broken.empty()) {
            ADD_FAILURE() << "at " << width << " px: " << broken;
            ++failures;
          }
        }
      }
      // The window lays the column out again for the pictures.
      column->queue_resize();
      window.settle();
      testing::writeScreenshot(window.window(), "jobs", picture + "-360-" + locale);
      window.resize(452, 900);
      window.settle();
      testing::writeScreenshot(window.window(), "jobs", picture + "-452-" + locale);
    }
    widgets::applyTextDirection(i18n::parseLocaleTag("en"));
  }
}

TEST(JobOverviewCard, EveryLabelKeepsItsWordsWholeAtEveryWidth) {
  const JobOverviewCardOptions options{
      .totalTargets = 1250,
      .finishedTargets = 1180,
      .successful = 1012,
      .failed = 168,
      .inProgress = 12,
      .pending = 58,
      .creditsUsed = 48250,
      .callTimeSeconds = 3 * 3600 + 25 * 60,
      .firstCallAt = utils::UtcInstant(std::chrono::seconds(1767700800)),
      .lastCallAt = utils::UtcInstant(std::chrono::seconds(1767787200 + 5400))};
  expectWholeWordsAtEveryWidth([&](const AppLocalizations& t) { return makeJobOverviewCard(t, options); },
                               "overview-card");
}

TEST(JobAttempts, EveryLineKeepsItsWordsWholeAtEveryWidth) {
  JobTarget target;
  target.targetId = "t1";
  target.phone = "+13125550186";
  target.attempts =
      std::vector<JobAttempt>{JobAttempt{.attemptNumber = 1,
                                         .startedAt = utils::UtcInstant(std::chrono::seconds(1767700800)),
                                         .durationSeconds = 134,
                                         .disposition = "answered",
                                         .conversationId = "c1",
                                         .costCents = 12},
                              JobAttempt{.attemptNumber = 2,
                                         .startedAt = utils::UtcInstant(std::chrono::seconds(1767787200)),
                                         .disposition = "no_answer"}};
  expectWholeWordsAtEveryWidth(
      [&](const AppLocalizations& t) { return makeAttemptsTimeline(t, target, [](const std::string&) {}); },
      "attempts");
}

// The colour of the bar's pixel at (x, 4) as it draws itself.
theme::Argb drawnAt(OutcomeBar& bar, int x) {
  const int w = bar.get_allocated_width();
  const int h = bar.get_allocated_height();
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, w, h);
  auto cr = Cairo::Context::create(surface);
  gtk_widget_draw(GTK_WIDGET(bar.gobj()), cr->cobj());
  surface->flush();
  std::uint32_t pixel = 0;
  std::memcpy(&pixel, surface->get_data() + (h / 2) * surface->get_stride() + 4 * x, sizeof pixel);
  return theme::Argb{pixel};
}

// The stacked bar of the outcome breakdown: 8 px high, one segment per outcome in the rows' order, each as
// wide as its share of all counts, green for a successful outcome and faint ink for the others.
TEST(OutcomesBreakdown, TheBarShowsEachOutcomesShare) {
  const auto texts = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  const std::vector<std::pair<std::string, std::int64_t>> outcomes{
      {"voicemail", 1}, {"booked", 3}, {"declined", 0}, {"callback_requested", 0}};
  const std::vector<JobOutcome> possible{JobOutcome{.outcome = "booked", .isSuccess = true},
                                         JobOutcome{.outcome = "voicemail"}};
  for (const theme::ThemeMode mode : {theme::ThemeMode::light, theme::ThemeMode::dark}) {
    testing::PageTestWindow window(420, 400);
    window.theme().setMode(mode);
    Gtk::Widget& card = window.show(makeOutcomesBreakdown(*texts, outcomes, possible, nullptr));
    const std::vector<OutcomeBar*> bars = testing::findAllOf<OutcomeBar>(card);
    ASSERT_EQ(bars.size(), 1u);
    OutcomeBar& bar = *bars[0];
    EXPECT_EQ(bar.get_allocated_height(), 8);
    ASSERT_EQ(bar.segments().size(), 4u);
    EXPECT_EQ(bar.segments()[0].count, 3) << "highest first, as the rows";
    EXPECT_TRUE(bar.segments()[0].success);
    EXPECT_FALSE(bar.segments()[1].success);
    const double w = bar.get_allocated_width();
    ASSERT_GT(w, 200);
    const auto spans = bar.spans(w);
    EXPECT_DOUBLE_EQ(spans[0].second - spans[0].first, w * 3 / 4);
    EXPECT_DOUBLE_EQ(spans[1].second - spans[1].first, w / 4);
    EXPECT_DOUBLE_EQ(spans[1].second, w);
    EXPECT_DOUBLE_EQ(spans[2].second - spans[2].first, 0) << "a count of 0 takes no width";
    const theme::AppColors& colors = theme::AppTheme::colorsOf(bar);
    const theme::Argb green = drawnAt(bar, static_cast<int>(w * 3 / 8));
    const theme::Argb faint = drawnAt(bar, static_cast<int>(w * 7 / 8));
    EXPECT_EQ(green.value, colors.success.value) << theme::themeModeName(mode);
    // Tertiary ink at half opacity over the sunken track.
    const theme::Argb ink = colors.textTertiary;
    const theme::Argb track = colors.surfaceSunken;
    const auto over = [](double ink, double track) {
      return std::lround(ink * 128 / 255 + track * 127 / 255);
    };
    EXPECT_NEAR(faint.red(), over(ink.red(), track.red()), 2) << theme::themeModeName(mode);
    EXPECT_NEAR(faint.green(), over(ink.green(), track.green()), 2);
    EXPECT_NEAR(faint.blue(), over(ink.blue(), track.blue()), 2);
    testing::writeScreenshot(window.window(), "jobs",
                             std::string("outcomes-bar-") + std::string(theme::themeModeName(mode)));
  }
}

}  // namespace
}  // namespace velmora::jobs
