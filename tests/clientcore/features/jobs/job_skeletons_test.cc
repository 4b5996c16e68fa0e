// The loading shapes of the call-task pages in a real window: the list's rows stand exactly where the rows
// will be, a skeleton line's bar is its fraction of the width and 0.7 of the line (mirrored right to left),
// a reserved slot keeps its view's room and draws nothing, pending text is covered but for 3 px at the top
// and bottom, and the detail placeholder's fact rows stack once the text is drawn larger.

#include "clientcore/features/jobs/widgets/job_skeletons.h"

#include <gtest/gtest.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/window.h>

#include <cmath>
#include <memory>
#include <string>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/views/job_status_badge.h"
#include "clientcore/features/jobs/widgets/job_row.h"
#include "tests/support/run_until_done.h"
#include "tests/support/themed_window.h"

namespace velmora::jobs {
namespace {

using testing::drainMainLoop;
using testing::runMainLoopUntil;
using testing::ThemedWindow;
using theme::TextRole;

// Puts a test's content into one real, themed window, since the sizes checked below exist only
// after GTK has laid the widgets out.
class JobSkeletonsTest : public ::testing::Test {
 protected:
  // Call it once per test: a Gtk::Window holds a single child. The default size is set before
  // showing because it applies when the window first appears.
  void show(Gtk::Widget& content, int width = 600) {
    window_.add(content);
    window_.set_default_size(width, 700);
    window_.show_all();
    // Mapping and allocation arrive through the main loop, so sizes read straight after show_all()
    // could still be unset.
    runMainLoopUntil([&] { return window_.get_mapped() && window_.get_allocated_width() == width; });
    settle();
  }
  // One layout pass can queue another, so events and pending resizes are worked off in three
  // rounds, and the last drain takes what the final check_resize() left behind.
  void settle() {
    for (int i = 0; i < 3; ++i) {
      drainMainLoop();
      window_.check_resize();
    }
    drainMainLoop();
  }

  // Declared before window_, so it is set up first and outlives the window.
  ThemedWindow theme_;
  std::unique_ptr<AppLocalizations> texts = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  Gtk::Window window_;
};

TEST_F(JobSkeletonsTest, ListRowsStandWhereTheRowsWillBe) {
  JobSummary summary;
  summary.jobId = "J-1";
  summary.status = "queued";
  summary.objective = "Confirm appointments";
  summary.totalTargets = 3;
  Gtk::Box page(Gtk::ORIENTATION_VERTICAL);
  // A real row shares the page with the skeleton, so both are measured at the same width and under
  // the same theme.
  widgets::TapTarget* row = makeJobRow(*texts, summary, [] {});
  page.pack_start(*row, Gtk::PACK_SHRINK);
  auto* skeleton = Gtk::make_managed<JobListSkeleton>(*texts, widgets::Insets{});
  page.pack_start(*skeleton, Gtk::PACK_SHRINK);
  show(page);
  ASSERT_EQ(skeleton->rows().size(), static_cast<std::size_t>(JobListSkeleton::kRows));
  EXPECT_GE(row->get_allocated_height(), JobRowGeometry::minimumHeight);
  for (Gtk::Widget* shape : skeleton->rows()) {
    // GTK's allocated height leaves margins out, so they are added back: a 60 px shape with 4 px
    // above and below takes up 68 px of the list.
    const int outer = shape->get_allocated_height() + shape->get_margin_top() + shape->get_margin_bottom();
    EXPECT_EQ(outer, row->get_allocated_height()) << "a loading row is as high as the row it stands for";
  }
}

TEST_F(JobSkeletonsTest, ALineIsItsFractionOfTheWidthAndSevenTenthsOfTheLine) {
  struct Row {
    TextRole role;
    double factor;
    Gtk::TextDirection direction;
  };
  // The right-to-left row checks the mirrored bar, and the factor 1.5 checks that a bar never
  // grows past its line.
  const Row rows[] = {{TextRole::titleSmall, 0.7, Gtk::TEXT_DIR_LTR},
                      {TextRole::bodySmall, 0.35, Gtk::TEXT_DIR_LTR},
                      {TextRole::bodySmall, 0.4, Gtk::TEXT_DIR_RTL},
                      {TextRole::titleLarge, 1.5, Gtk::TEXT_DIR_LTR}};
  Gtk::Box page(Gtk::ORIENTATION_VERTICAL);
  std::vector<JobsSkeletonLine*> lines;
  for (const Row& row : rows) {
    auto* line = Gtk::make_managed<JobsSkeletonLine>(row.role, row.factor);
    // Set on the line itself, so one page can hold both directions whatever the default is.
    line->set_direction(row.direction);
    page.pack_start(*line, Gtk::PACK_SHRINK);
    lines.push_back(line);
  }
  show(page, 500);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const widgets::SkeletonShape bar = lines[i]->bar();
    const double width = lines[i]->get_allocated_width();
    const double height = lines[i]->get_allocated_height();
    // 1.5 becomes 1.0 here, a bar as wide as its line.
    const double factor = std::min(rows[i].factor, 1.0);
    EXPECT_GT(height, 0) << i;
    EXPECT_DOUBLE_EQ(bar.width, factor * width) << i;
    EXPECT_DOUBLE_EQ(bar.height, 0.7 * height) << i;
    // The bar is centred vertically: a 20 px line has a 14 px bar starting at 3. With factor 0.4
    // on a 500 px line the bar is 200 px wide and starts at 0 left to right, or at 300 right to
    // left.
    EXPECT_DOUBLE_EQ(bar.y, (height - bar.height) / 2) << i;
    EXPECT_DOUBLE_EQ(bar.x, rows[i].direction == Gtk::TEXT_DIR_RTL ? width - bar.width : 0) << i;
  }
  // A larger style makes a taller line.
  EXPECT_GT(lines[3]->get_allocated_height(), lines[1]->get_allocated_height());
}

TEST_F(JobSkeletonsTest, AReservedSlotKeepsItsRoomAndPendingTextIsCoveredInside) {
  Gtk::Box page(Gtk::ORIENTATION_VERTICAL);
  Gtk::Widget* badge = makeJobStatusBadge(*texts, "queued");
  auto* slot = Gtk::make_managed<JobsReservedSlot>(*badge);
  page.pack_start(*slot, Gtk::PACK_SHRINK);
  auto* pending = Gtk::make_managed<JobsPendingText>("12 credits", TextRole::bodyMedium);
  page.pack_start(*pending, Gtk::PACK_SHRINK);
  show(page);
  int minimum = 0;
  int natural = 0;
  // The page offers the slot its full 600 px, so matching the badge's natural width shows that the
  // slot does not stretch.
  badge->get_preferred_width(minimum, natural);
  EXPECT_EQ(slot->get_allocated_width(), natural) << "the room of the badge";
  EXPECT_EQ(slot->get_allocated_height(), badge->get_allocated_height());
  EXPECT_TRUE(slot->shapes().empty()) << "nothing drawn";
  EXPECT_FALSE(slot->get_can_focus());

  const std::vector<widgets::SkeletonShape> cover = pending->slot().shapes();
  ASSERT_EQ(cover.size(), 1u);
  EXPECT_EQ(cover[0].y, 3);
  // The 6 is 3 px above plus 3 px below: a 20 px slot gets a 14 px cover. Its width is not inset.
  EXPECT_EQ(cover[0].height, pending->slot().get_allocated_height() - 6);
  EXPECT_EQ(cover[0].width, pending->slot().get_allocated_width());
  EXPECT_GT(cover[0].width, 0);
}

TEST_F(JobSkeletonsTest, DetailFactRowsStackOnceTextIsDrawnLarger) {
  Gtk::Box page(Gtk::ORIENTATION_VERTICAL);
  auto* placeholder = Gtk::make_managed<JobDetailPlaceholder>(*texts);
  page.pack_start(*placeholder, Gtk::PACK_SHRINK);
  auto* row = Gtk::make_managed<JobFactRowPlaceholder>();
  page.pack_start(*row, Gtk::PACK_SHRINK);
  show(page);
  EXPECT_FALSE(row->stacked());
  // The height at normal text size, against which the stacked layout is compared below.
  const int sideBySide = row->get_allocated_height();
  EXPECT_GE(sideBySide, 48);
  struct Case {
    int size;
    bool stacked;
  };
  // 14 px text drawn at 18 px stays side by side; above it the value goes under the label.
  for (const Case& c : {Case{18, false}, Case{19, true}, Case{14, false}}) {
    // A new provider for each case, so the font size of one case can be taken away before the next
    // begins.
    auto provider = Gtk::CssProvider::create();
    provider->load_from_data("* { font-size: " + std::to_string(c.size) + "px; }");
    // This applies to every widget on the screen, not just the row, and its priority lets it
    // override the theme's own sizes.
    Gtk::StyleContext::add_provider_for_screen(row->get_screen(), provider,
                                               GTK_STYLE_PROVIDER_PRIORITY_USER + 10);
    // The new style reaches the row with the next frames.
    EXPECT_TRUE(runMainLoopUntil([&] { return std::lround(14 * widgets::textScaleOf(*row)) == c.size; }));
    // Only gives the row time to change its layout; the expectation after settle() decides. For an
    // unstacked case the condition may hold at once.
    runMainLoopUntil([&] { return row->stacked() == c.stacked; }, std::chrono::seconds(2));
    settle();
    EXPECT_EQ(row->stacked(), c.stacked) << c.size;
    if (c.stacked) {
      EXPECT_GT(row->get_allocated_height(), sideBySide) << c.size;
    }
    // The provider would otherwise stay on the screen for later cases and tests. Waiting for 14 px
    // again makes each case start from the normal size, and the last case confirms that a row
    // which was stacked returns to side by side.
    Gtk::StyleContext::remove_provider_for_screen(row->get_screen(), provider);
    runMainLoopUntil([&] { return std::lround(14 * widgets::textScaleOf(*row)) == 14; });
    settle();
  }
}

}  // namespace
}  // namespace velmora::jobs
