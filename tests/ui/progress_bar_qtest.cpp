// The progress bar drawn offscreen: how much a position fills, positions it
// ignores, the gradient's ends and steps, tiny bars, the tile, and the cached
// full-length bar that only changes other than the position recompute.
#include <gtest/gtest.h>

#include <QImage>

#include "progress_bar.h"

namespace kez::gui {
namespace {

// The background and the three bar colours all differ, so an exact pixel comparison tells which
// one painted a pixel.
const QColor kBackground(10, 20, 30);
const QColor kColor1(200, 0, 0);
const QColor kColor2(0, 0, 200);
const QColor kColor3(0, 200, 0);

// A bar of `width` x 20 in one colour on kBackground, without text.
void PlainBar(ProgressBar& bar, int width, bool border) {
    // The height of 20 matches the 20-row tile and the row-19 checks below.
    bar.resize(width, 20);
    bar.SetShowPosText(false);
    bar.SetShowBorder(border);
    bar.SetBackgroundColor(kBackground);
    bar.SetColorStyle(BarColorStyle::OneColor);
    bar.SetBarColor1(kColor1);
}

// Columns of the middle row that show the bar, not the background.
int FilledColumns(ProgressBar& bar) {
    // Only pixels exactly equal to kColor1 count, so this suits one-colour bars. Row height/2 (10
    // here) keeps a border's top and bottom rows out of the count.
    const QImage image = bar.Render();
    int filled = 0;
    for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, image.height() / 2) == kColor1) ++filled;
    return filled;
}

TEST(ProgressBar, PositionFillsItsShareOfTheTrack) {
    ProgressBar bar;
    PlainBar(bar, 200, false);
    bar.SetPosition(50);
    // Without a border the track is all 200 columns, so position 50 of the 0..100 range fills 100
    // of them.
    EXPECT_EQ(FilledColumns(bar), 100);
    bar.SetShowBorder(true);
    EXPECT_EQ(FilledColumns(bar), 99);  // 50 % of the 198 pixels inside the border
    const QImage image = bar.Render();
    // With a border the fill starts at column 1. Column 100 is the first one past the filled
    // columns 1..99.
    EXPECT_EQ(image.pixelColor(1, 10), kColor1);
    EXPECT_EQ(image.pixelColor(100, 10), kBackground);
    bar.SetPosition(100);
    // Position 100 fills the whole inner track; the two border columns stay out of it.
    EXPECT_EQ(FilledColumns(bar), 198);
}

TEST(ProgressBar, PositionsOutsideTheRangeOrUnchangedChangeNothing) {
    ProgressBar bar;
    PlainBar(bar, 200, false);
    bar.SetPosition(40);
    // The count is taken after the one valid change, so the calls below can be shown to request no
    // repaint.
    const int requests = bar.RepaintRequests();
    // 101 and -1 fall outside the range, and 40 equals the current position, so none of the three
    // calls changes anything.
    bar.SetPosition(101);
    bar.SetPosition(-1);
    bar.SetPosition(40);
    EXPECT_EQ(bar.Position(), 40);
    EXPECT_EQ(bar.RepaintRequests(), requests);
    // 40 % of 200 columns is 80, which shows the ignored calls left the fill untouched.
    EXPECT_EQ(FilledColumns(bar), 80);
}

TEST(ProgressBar, MinEqualToMaxDrawsAnEmptyBar) {
    ProgressBar bar;
    PlainBar(bar, 200, false);
    // With the default minimum of 0, a maximum of 0 leaves a zero span, which renders no fill
    // rather than failing.
    bar.SetMax(0);
    bar.SetPosition(0);
    EXPECT_EQ(FilledColumns(bar), 0);
    bar.SetMin(5);
    bar.SetMax(5);
    bar.SetPosition(5);
    EXPECT_EQ(FilledColumns(bar), 0);
}

TEST(ProgressBar, GradientEndsFollowTheDirection) {
    struct Case {
        ProgressDirection direction;
        BarColorStyle style;
        QColor first;  // column (or row) 0
        QColor last;
    };
    const Case cases[] = {
        {ProgressDirection::LeftToRight, BarColorStyle::TwoColors, kColor1, kColor2},
        {ProgressDirection::RightToLeft, BarColorStyle::TwoColors, kColor2, kColor1},
        {ProgressDirection::LeftToRight, BarColorStyle::ThreeColors, kColor1, kColor3},
        {ProgressDirection::RightToLeft, BarColorStyle::ThreeColors, kColor3, kColor1},
        {ProgressDirection::TopToBottom, BarColorStyle::TwoColors, kColor1, kColor2},
        {ProgressDirection::BottomToTop, BarColorStyle::ThreeColors, kColor3, kColor1},
    };
    for (const Case& c : cases) {
        // Direction times 10 plus style gives each case a distinct trace number, as long as a
        // style value stays below 10.
        SCOPED_TRACE(static_cast<int>(c.direction) * 10 + static_cast<int>(c.style));
        ProgressBar bar;
        PlainBar(bar, 200, false);
        bar.SetBarColor2(kColor2);
        bar.SetBarColor3(kColor3);
        bar.SetColorStyle(c.style);
        bar.SetDirection(c.direction);
        bar.SetPosition(100);
        const QImage image = bar.Render();
        const bool horizontal =
            c.direction == ProgressDirection::LeftToRight || c.direction == ProgressDirection::RightToLeft;
        EXPECT_EQ(image.pixelColor(0, 0), c.first);
        // At full position the gradient spans the whole track, so it ends at column 199 when
        // horizontal or row 19 when vertical.
        EXPECT_EQ(horizontal ? image.pixelColor(199, 0) : image.pixelColor(0, 19), c.last);
    }
}

TEST(ProgressBar, ColourStepsRoundHalvesAwayFromZero) {
    // Three columns from 0 to 1 and from 1 to 0: the middle step is half a unit.
    ProgressBar bar;
    PlainBar(bar, 3, false);
    bar.SetColorStyle(BarColorStyle::TwoColors);
    bar.SetBarColor1(QColor(0, 1, 100));
    bar.SetBarColor2(QColor(1, 0, 100));
    bar.SetPosition(100);
    const QImage image = bar.Render();
    // Each channel moves half a unit at column 1: red's +0.5 and green's -0.5 round away from zero
    // to +1 and -1, giving (1,0,100).
    EXPECT_EQ(image.pixelColor(1, 0), QColor(1, 0, 100));
}

TEST(ProgressBar, TinyBarsPaint) {
    struct Case {
        int width;
        BarColorStyle style;
        std::vector<QColor> columns;
    };
    // A one-column bar shows colour 1 with two colours but the middle colour with three, and two
    // columns never reach kColor3.
    const Case cases[] = {
        {1, BarColorStyle::TwoColors, {kColor1}},
        {1, BarColorStyle::ThreeColors, {kColor2}},
        {2, BarColorStyle::ThreeColors, {kColor1, kColor2}},
        {3, BarColorStyle::ThreeColors, {kColor1, kColor2, kColor3}},
        {2, BarColorStyle::TwoColors, {kColor1, kColor2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        ProgressBar bar;
        PlainBar(bar, c.width, false);
        bar.SetBarColor2(kColor2);
        bar.SetBarColor3(kColor3);
        bar.SetColorStyle(c.style);
        bar.SetPosition(100);
        const QImage image = bar.Render();
        ASSERT_EQ(image.width(), c.width);
        for (int x = 0; x < c.width; ++x) EXPECT_EQ(image.pixelColor(x, 5), c.columns[static_cast<std::size_t>(x)]);
        bar.SetShowBorder(true);
        EXPECT_EQ(bar.Render().width(), c.width);  // a border leaves no track: still paints
    }
}

TEST(ProgressBar, ATileReplacesTheColours) {
    // The odd pixel at (3,7) of this 4-wide tile reappears at column 7 (4 + 3), which shows the
    // tile repeats from column 0.
    QImage tile(4, 20, QImage::Format_RGB32);
    tile.fill(QColor(1, 2, 3));
    tile.setPixelColor(3, 7, QColor(9, 9, 9));
    ProgressBar bar;
    PlainBar(bar, 10, false);
    bar.SetBarBitmap(tile);
    // The colour style is set after the bitmap, yet the tile still decides every pixel.
    bar.SetColorStyle(BarColorStyle::ThreeColors);
    bar.SetPosition(100);
    const QImage image = bar.Render();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(1, 2, 3));
    EXPECT_EQ(image.pixelColor(7, 7), QColor(9, 9, 9));  // the second tile
    // Column 9 lies in the third tile, which the 10-column bar cuts off after two of its columns.
    EXPECT_EQ(image.pixelColor(9, 19), QColor(1, 2, 3));
}

TEST(ProgressBar, OnlyChangesOtherThanThePositionRecomputeTheBar) {
    ProgressBar bar;
    PlainBar(bar, 200, true);
    bar.SetColorStyle(BarColorStyle::ThreeColors);
    // This first render builds the cached bar, so the count taken next already includes it.
    bar.Render();
    const int built = bar.Regenerations();
    // A hundred position changes, each rendered, must all reuse the cached full-length bar.
    for (int p = 1; p <= 100; ++p) {
        bar.SetPosition(p);
        bar.Render();
    }
    EXPECT_EQ(bar.Regenerations(), built);
    bar.SetBarColor2(kColor2);
    bar.Render();
    EXPECT_EQ(bar.Regenerations(), built + 1);
    // A new width invalidates the cached bar just as a colour change does.
    bar.resize(300, 20);
    bar.Render();
    EXPECT_EQ(bar.Regenerations(), built + 2);
}

TEST(ProgressBar, TextIsBoldOnRequestAndDrawnAtTheLeft) {
    ProgressBar bar;
    PlainBar(bar, 200, false);
    bar.SetShowPosText(true);
    bar.SetPosTextPrefix("Kez II is active.");
    bar.SetTextBold(true);
    EXPECT_TRUE(bar.font().bold());
    const QImage image = bar.Render();
    int inked = 0;
    // Only the left half is scanned, so any ink found there shows the text begins at the left.
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 20; ++y)
            if (image.pixelColor(x, y) != kBackground) ++inked;
    EXPECT_GT(inked, 0);
    // The suffix and the percentage flag are kept but not drawn.
    bar.SetPosTextSuffix("%");
    bar.SetPercentage(true);
    // An identical image shows that neither the suffix nor the percentage flag changes what is
    // drawn.
    EXPECT_EQ(bar.Render(), image);
}

}  // namespace
}  // namespace kez::gui
