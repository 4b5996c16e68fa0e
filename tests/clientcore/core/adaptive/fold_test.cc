// The fold model: which display feature counts as a vertical fold, the band of pages around it, and FoldSplit
// laying its two views out unfolded (by flex, with the hairline) and beside a fold.
#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "clientcore/core/adaptive/fold_split.h"
#include "tests/support/run_until_done.h"

namespace velmora::adaptive {
namespace {

using Type = DisplayFeature::Type;

TEST(Fold, TheFirstFeatureTallerThanWideIsTheFold) {
  EXPECT_EQ(verticalFoldOf({}), std::nullopt);
  EXPECT_EQ(verticalFoldOf({{Type::hinge, 0, 400, 800, 20}}), std::nullopt);  // wider than tall
  EXPECT_EQ(verticalFoldOf(
                {{Type::cutout, 10, 0, 4, 40}, {Type::hinge, 590, 0, 20, 800}, {Type::fold, 900, 0, 0, 800}}),
            600);
  const DisplayFeature middle = middleFold(1280, 720);
  EXPECT_EQ(verticalFoldOf({middle}), 640);
  EXPECT_EQ(middle.width, 0);
  EXPECT_EQ(middle.height, 720);
}

TEST(Fold, TheBandNeedsTwoHundredFortyPixelsOnEachSide) {
  struct Case {
    double fold, viewLeft, viewWidth, windowWidth;
    std::optional<FoldBand> expected;
  };
  for (const Case& c :
       {Case{600, 0, 1200, 1200, FoldBand{0, 599.5, 0}},
        Case{600, 500, 700, 1200, std::nullopt},  // f = 100: too little before the fold
        Case{640, 0, 1280, 1280, FoldBand{0, 639.5, 0}}, Case{700, 0, 1200, 1200, FoldBand{200, 499.5, 0}},
        Case{250, 0, 1200, 1200, FoldBand{0, 249.5, 700}}, Case{239, 0, 1200, 1200, std::nullopt}}) {
    EXPECT_EQ(foldBandFor(c.fold, c.viewLeft, c.viewWidth, c.windowWidth), c.expected)
        << c.fold << " " << c.viewLeft;
  }
}

TEST(FoldSplit, SharesTheWidthByFlexOrTakesOnePageEachBesideAFold) {
  Gtk::Window window;
  auto* start = Gtk::make_managed<Gtk::Label>("hero");
  auto* end = Gtk::make_managed<Gtk::Label>("form");
  auto* split = Gtk::make_managed<FoldSplit>(*start, *end, 5, 4);
  window.set_default_size(901, 600);
  window.add(*split);
  window.show_all();
  ASSERT_TRUE(testing::runMainLoopUntil(
      [&] { return window.get_allocated_width() == 901 && start->get_allocated_width() > 1; }));
  EXPECT_EQ(start->get_allocated_width(), 500);
  EXPECT_EQ(end->get_allocated_width(), 400);
  EXPECT_EQ(split->band(), std::nullopt);
  split->setVerticalFold(450);
  testing::runMainLoopUntil([&] { return split->band().has_value(); });
  ASSERT_TRUE(split->band());
  EXPECT_EQ(start->get_allocated_width(), 449);
  EXPECT_EQ(end->get_allocation().get_x(), 451);
}

}  // namespace
}  // namespace velmora::adaptive
