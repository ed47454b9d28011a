// What the progress bar draws, without the drawing: how much of its track the
// position fills and the colour of every line of its gradient.
#pragma once

#include <cstdint>
#include <vector>

namespace kez {

enum class ProgressDirection : std::uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
enum class BarColorStyle : std::uint8_t { OneColor, TwoColors, ThreeColors };

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// a * b / c rounded to the nearest integer, halves away from zero (c != 0).
int MulDivRound(int a, int b, int c);

// Step i (1..n) of a gradient part of n lines from `start` to `end`; a part of
// one line takes its start colour.
Rgb GradientStep(Rgb start, Rgb end, int i, int n);

// The colour of each of `size` lines (columns for the horizontal directions,
// rows for the vertical ones), BarColor1 where the bar starts to grow. Two
// colours: one part from colour 1 to colour 2; three colours: the first half
// (rounded down) to colour 2, the rest on to colour 3.
std::vector<Rgb> GradientLines(Rgb color1, Rgb color2, Rgb color3, BarColorStyle style, ProgressDirection direction,
                               int size);

// The filled part of a track of `track` pixels: 0 at or below Min or when Min =
// Max, else (position - min) / |max - min| of the track, rounded half to even.
int FilledLength(int position, int min, int max, int track);

}  // namespace kez
