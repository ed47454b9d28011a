/*
 * Paints the bar in two layers. The full-length picture (the tiles, or one gradient colour per
 * pixel line) is cached in fullBar_. Each paint copies it, covers the part of the track the
 * position has not reached with the background colour, then draws the border and the text. Every
 * setter except SetPosition goes through Changed, which marks the cache stale. Render rebuilds the
 * cache only when it is marked stale or its size differs from the widget's. The two counters
 * record how often each step happened.
 */
#include "progress_bar.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

namespace kez::gui {

namespace {

Rgb ToRgb(const QColor& c) { return {c.red(), c.green(), c.blue()}; }
QColor ToColor(const Rgb& c) { return QColor(c.r, c.g, c.b); }

bool Horizontal(ProgressDirection d) {
    return d == ProgressDirection::LeftToRight || d == ProgressDirection::RightToLeft;
}

}  // namespace

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent) {
    // The default colours come from the palette's button roles, so a new bar matches the
    // platform's button shading.
    const QPalette p = palette();
    borderColor1_ = p.color(QPalette::Dark);      // button shadow
    borderColor2_ = p.color(QPalette::Light);     // button highlight
    backgroundColor_ = p.color(QPalette::Button);  // button face
    // Starts at the same 200 by 20 that sizeHint reports.
    resize(200, 20);
}

void ProgressBar::Changed() {
    // The cache is only marked stale here; the rebuild waits for the next Render, so several
    // setters in a row cost one rebuild.
    regenerate_ = true;
    Repaint();
}

void ProgressBar::Repaint() {
    // Counts requests, not paints: Qt may merge several update() calls into a single paintEvent.
    ++repaintRequests_;
    update();
}

void ProgressBar::SetBorderColor1(const QColor& c) { borderColor1_ = c; Changed(); }
void ProgressBar::SetBorderColor2(const QColor& c) { borderColor2_ = c; Changed(); }
void ProgressBar::SetBackgroundColor(const QColor& c) { backgroundColor_ = c; Changed(); }
void ProgressBar::SetBarBitmap(const QImage& tile) { barBitmap_ = tile; Changed(); }
void ProgressBar::SetMin(int min) { min_ = min; Changed(); }
void ProgressBar::SetMax(int max) { max_ = max; Changed(); }
void ProgressBar::SetShowBorder(bool show) { showBorder_ = show; Changed(); }
void ProgressBar::SetDirection(ProgressDirection direction) { direction_ = direction; Changed(); }
void ProgressBar::SetShowPosText(bool show) { showPosText_ = show; Changed(); }
void ProgressBar::SetPosTextSuffix(const QString& text) { posTextSuffix_ = text; Changed(); }
void ProgressBar::SetPosTextPrefix(const QString& text) { posTextPrefix_ = text; Changed(); }
void ProgressBar::SetColorStyle(BarColorStyle style) { colorStyle_ = style; Changed(); }
void ProgressBar::SetBarColor1(const QColor& c) { barColor1_ = c; Changed(); }
void ProgressBar::SetBarColor2(const QColor& c) { barColor2_ = c; Changed(); }
void ProgressBar::SetBarColor3(const QColor& c) { barColor3_ = c; Changed(); }
void ProgressBar::SetPercentage(bool percentage) { percentage_ = percentage; Changed(); }

void ProgressBar::SetTextBold(bool bold) {
    QFont f = font();
    // Returning early matters: setFont raises a FontChange, which changeEvent turns into Changed
    // and a full rebuild of the cached bar.
    if (f.bold() == bold) return;
    f.setBold(bold);
    setFont(f);  // the font change repaints
}

void ProgressBar::SetPosition(int position) {
    // With Min 0 and Max 100, SetPosition(150), SetPosition(-1) or a repeat of the current value
    // leaves both the position and the repaint counter unchanged.
    if (position == position_ || position < min_ || position > max_) return;
    position_ = position;
    Repaint();  // the cached bar stays
}

void ProgressBar::resizeEvent(QResizeEvent* event) {
    // Only the flag is set; the paint that follows the resize finds it and rebuilds the cache at
    // the new size.
    regenerate_ = true;
    QWidget::resizeEvent(event);
}

void ProgressBar::changeEvent(QEvent* event) {
    // Any font change, including the one SetTextBold makes, counts as a change of look.
    if (event->type() == QEvent::FontChange) Changed();
    QWidget::changeEvent(event);
}

void ProgressBar::mouseDoubleClickEvent(QMouseEvent* event) {
    emit doubleClicked();
    QWidget::mouseDoubleClickEvent(event);
}

void ProgressBar::BuildFullBar() {
    const int w = width();
    const int h = height();
    // Format_RGB32 has no alpha, so every pixel must be painted; the tile branch fills with the
    // background first for that reason.
    fullBar_ = QImage(w, h, QImage::Format_RGB32);
    ++regenerations_;
    QPainter painter(&fullBar_);
    if (!barBitmap_.isNull()) {
        fullBar_.fill(backgroundColor_);
        const int tw = barBitmap_.width();
        const int th = barBitmap_.height();
        // The `<=` bounds draw one tile more than fit whole, so a partial tile covers the
        // remainder. For example, w 200 and a 32-pixel tile give i from 0 to 6, and the last tile
        // starts at 192 and is clipped.
        for (int i = 0; i <= w / tw; ++i)
            for (int j = 0; j <= h / th; ++j) painter.drawImage(i * tw, j * th, barBitmap_);
        // A tile ignores the direction and all three bar colours.
        return;
    }
    const bool horizontal = Horizontal(direction_);
    // Lines run across the direction of travel: vertical lines, one per column, for a horizontal
    // bar; horizontal lines, one per row, for a vertical bar.
    const std::vector<Rgb> lines = GradientLines(ToRgb(barColor1_), ToRgb(barColor2_), ToRgb(barColor3_), colorStyle_,
                                                 direction_, horizontal ? w : h);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        painter.setPen(ToColor(lines[i]));
        const int at = static_cast<int>(i);
        if (horizontal) painter.drawLine(at, 0, at, h - 1);
        else painter.drawLine(0, at, w - 1, at);
    }
}

QImage ProgressBar::Render() {
    const int w = width();
    const int h = height();
    // The size test also catches the first paint, while fullBar_ is still a null image.
    if (regenerate_ || fullBar_.size() != size()) {
        BuildFullBar();
        regenerate_ = false;
    }
    // A copy, so the cached full bar stays whole for the next position.
    QImage image = fullBar_.copy();
    if (w <= 0 || h <= 0) return image;
    QPainter painter(&image);
    const int margin = showBorder_ ? 1 : 0;
    const bool horizontal = Horizontal(direction_);
    // The border takes one pixel at each end. For example, a 200-pixel-wide bar with a border has
    // a 198-pixel track, split into filled and rest.
    const int track = (horizontal ? w : h) - 2 * margin;
    const int filled = FilledLength(position_, min_, max_, track);
    const int rest = track - filled;
    if (rest > 0) {
        const int across = (horizontal ? h : w) - 2 * margin;
        QRect unreached;
        // The unreached part lies at the far end of travel: on the right for LeftToRight, the left
        // for RightToLeft, the top for BottomToTop, the bottom for TopToBottom.
        switch (direction_) {
            case ProgressDirection::LeftToRight: unreached = QRect(margin + filled, margin, rest, across); break;
            case ProgressDirection::RightToLeft: unreached = QRect(margin, margin, rest, across); break;
            case ProgressDirection::BottomToTop: unreached = QRect(margin, margin, across, rest); break;
            case ProgressDirection::TopToBottom: unreached = QRect(margin, margin + filled, across, rest); break;
        }
        painter.fillRect(unreached, backgroundColor_);
    }
    if (showBorder_) {
        // Dark on the top and left and light on the bottom and right give the sunken look.
        painter.setPen(borderColor1_);
        painter.drawLine(w - 1, 0, 0, 0);
        painter.drawLine(0, 0, 0, h - 1);
        painter.setPen(borderColor2_);
        painter.drawLine(1, h - 1, w - 1, h - 1);
        painter.drawLine(w - 1, h - 1, w - 1, 0);
    }
    if (showPosText_) {
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        const QFontMetrics metrics(font());
        // The text is the prefix after one space, left-aligned in a strip one font-height tall,
        // centred vertically.
        const int y = h / 2 - metrics.height() / 2;
        painter.drawText(QRect(0, y, w, metrics.height()), Qt::AlignLeft | Qt::AlignTop, " " + posTextPrefix_);
    }
    return image;
}

void ProgressBar::paintEvent(QPaintEvent*) {
    const QImage image = Render();
    QPainter painter(this);
    painter.drawImage(0, 0, image);
}

}  // namespace kez::gui
