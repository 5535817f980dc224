// frmAbout's layout: twips to pixels at the screen's DPI, and the places of
// its controls.
#include "ui/about_layout.h"

#include <gtest/gtest.h>

namespace larkspan::ui::layout {
namespace {

// An inch is 1440 twips or 72 points, and results round to the nearest pixel. An 18 point title
// gives 18 * 96 / 72 = 24 pixels at 96 DPI and 36 at 144.
TEST(AboutLayout, TwipsAndPointsBecomePixelsAtTheScreensDpi) {
    struct Case {
        double dpi;
        int width, height;  // the client area
        int title_font, credit_font, dialog_font;
    };
    const Case cases[] = {
        {96, 382, 237, 24, 19, 11},
        {120, 478, 296, 30, 24, 13},
        {144, 573, 356, 36, 29, 16},
        {72, 287, 178, 18, 14, 8},
    };
    for (const Case& c : cases) {
        // Adds the DPI to each failure message, since the checks below don't name their row.
        SCOPED_TRACE(c.dpi);
        EXPECT_EQ(TwipsToPixels(kClientWidth, c.dpi), c.width);
        EXPECT_EQ(TwipsToPixels(kClientHeight, c.dpi), c.height);
        EXPECT_EQ(PointsToPixels(Font(FontRole::kTitle).points, c.dpi), c.title_font);
        EXPECT_EQ(PointsToPixels(Font(FontRole::kCredit).points, c.dpi), c.credit_font);
        EXPECT_EQ(PointsToPixels(Font(FontRole::kDialog).points, c.dpi), c.dialog_font);
    }
}

TEST(AboutLayout, EveryControlLiesInsideTheClientArea) {
    // Works in twips, before any rounding; a control may touch the right or bottom edge.
    auto inside = [](const Rect& r) {
        return r.left >= 0 && r.top >= 0 && r.left + r.width <= kClientWidth &&
               r.top + r.height <= kClientHeight;
    };
    for (const Label& label : kLabels) EXPECT_TRUE(inside(label.place)) << label.name;
    EXPECT_TRUE(inside(kOkButton.place));
    EXPECT_TRUE(inside(kSysInfoButton.place));
    for (const Line& line : kLines) {
        // A line is checked as a rectangle of zero height, which covers it only if both ends share
        // one y; the next check makes sure of that.
        EXPECT_TRUE(inside(Rect{line.x1, line.y1, line.x2 - line.x1, 0})) << line.name;
        EXPECT_EQ(line.y1, line.y2) << line.name << " is not horizontal";
    }
}

TEST(AboutLayout, TheGreyLineLiesOneStepAboveAndLeftOfTheWhiteOne) {
    // The test relies on the order of kLines: grey first, then white.
    const Line& grey = kLines[0];
    const Line& white = kLines[1];
    EXPECT_EQ(grey.grey, 128);
    EXPECT_EQ(white.grey, 255);
    // 15 twips is 1440 / 96.
    EXPECT_EQ(white.x1 - grey.x1, 15);
    EXPECT_EQ(white.y1 - grey.y1, 15);
    // At 96 DPI that is one pixel: grey on one row, white on the next.
    EXPECT_EQ(TwipsToPixels(white.y1, 96) - TwipsToPixels(grey.y1, 96), 1);
}

}  // namespace
}  // namespace larkspan::ui::layout
