/*
 * Works out a progress bar's pixels without drawing them. GradientLines splits the lines into one
 * or two parts, and each part is coloured by GradientStep. GradientStep interpolates with
 * MulDivRound's integer rounding. FilledLength turns a position into a pixel count. The functions
 * share no state.
 */
#include "ui/progress_bar_geometry.h"

#include <cstdlib>

#include "model/text/text_format.h"

namespace kez {

int MulDivRound(int a, int b, int c) {
    // The 64-bit product avoids overflow. Division truncates toward zero, and rest takes the
    // product's sign. For example, 7 * 1 / 2 gives q 3 and rest 1, which rounds to 4; -7 gives -3
    // and rest -1, which goes to -4.
    const std::int64_t product = std::int64_t{a} * b;
    const std::int64_t divisor = c;
    std::int64_t q = product / divisor;
    const std::int64_t rest = product % divisor;
    if (2 * std::llabs(rest) >= std::llabs(divisor)) q += ((product < 0) != (divisor < 0)) ? -1 : 1;
    return static_cast<int>(q);
}

Rgb GradientStep(Rgb start, Rgb end, int i, int n) {
    if (n <= 1) return start;
    // Step 1 gives start and step n gives end exactly. For example, with r from 0 to 255 and n 3,
    // step 2 is MulDivRound(1, 255, 2) = 128.
    return {start.r + MulDivRound(i - 1, end.r - start.r, n - 1), start.g + MulDivRound(i - 1, end.g - start.g, n - 1),
            start.b + MulDivRound(i - 1, end.b - start.b, n - 1)};
}

std::vector<Rgb> GradientLines(Rgb color1, Rgb color2, Rgb color3, BarColorStyle style, ProgressDirection direction,
                               int size) {
    std::vector<Rgb> lines;
    if (size <= 0) return lines;
    lines.reserve(static_cast<std::size_t>(size));
    const bool forward = direction == ProgressDirection::LeftToRight || direction == ProgressDirection::TopToBottom;
    if (style == BarColorStyle::OneColor) {
        lines.assign(static_cast<std::size_t>(size), color1);
        return lines;
    }
    if (style == BarColorStyle::TwoColors) {
        const Rgb start = forward ? color1 : color2;
        const Rgb end = forward ? color2 : color1;
        for (int i = 1; i <= size; ++i) lines.push_back(GradientStep(start, end, i, size));
        return lines;
    }
    const int n = size / 2;
    const Rgb start = forward ? color1 : color3;
    const Rgb end = forward ? color3 : color1;
    for (int i = 1; i <= n; ++i) lines.push_back(GradientStep(start, color2, i, n));
    for (int i = n + 1; i <= size; ++i) lines.push_back(GradientStep(color2, end, i - n, size - n));
    return lines;
}

int FilledLength(int position, int min, int max, int track) {
    if (position <= min || max == min || track <= 0) return 0;
    // For example, position 50 on 0..200 with track 300 gives share 0.25, so 75 pixels. A position
    // past max has a share above 1, and the clamp caps it.
    const double share = static_cast<double>(position - min) / std::abs(static_cast<double>(max) - min);
    // Min and Max are not checked against the position: keep to the track.
    const std::int64_t filled = RoundHalfEven(share * track);
    return static_cast<int>(filled > track ? track : filled);
}

}  // namespace kez
