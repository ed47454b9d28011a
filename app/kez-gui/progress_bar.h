// The progress bar that carries the status text: a bar of one colour, a two-
// or three-colour gradient or a repeated tile over the whole control, a
// sunken border, and the text at its left end. The gradient or tiling is
// computed again only when something other than the position changes, so the
// frequent position changes of a run only uncover more of a cached picture.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include "ui/progress_bar_geometry.h"

namespace kez::gui {

class ProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit ProgressBar(QWidget* parent = nullptr);

    QColor BorderColor1() const { return borderColor1_; }
    QColor BorderColor2() const { return borderColor2_; }
    QColor BackgroundColor() const { return backgroundColor_; }
    int Position() const { return position_; }
    const QImage& BarBitmap() const { return barBitmap_; }
    int Min() const { return min_; }
    int Max() const { return max_; }
    bool ShowBorder() const { return showBorder_; }
    ProgressDirection Direction() const { return direction_; }
    bool ShowPosText() const { return showPosText_; }
    const QString& PosTextSuffix() const { return posTextSuffix_; }
    const QString& PosTextPrefix() const { return posTextPrefix_; }
    BarColorStyle ColorStyle() const { return colorStyle_; }
    QColor BarColor1() const { return barColor1_; }
    QColor BarColor2() const { return barColor2_; }
    QColor BarColor3() const { return barColor3_; }
    bool Percentage() const { return percentage_; }

    void SetBorderColor1(const QColor& c);
    void SetBorderColor2(const QColor& c);
    void SetBackgroundColor(const QColor& c);
    // Ignored when it equals the position or lies outside Min..Max.
    void SetPosition(int position);
    // A tile: the bar is this picture repeated, and the colours are not used.
    void SetBarBitmap(const QImage& tile);
    void SetMin(int min);
    void SetMax(int max);
    void SetShowBorder(bool show);
    void SetDirection(ProgressDirection direction);
    void SetShowPosText(bool show);
    // Kept; not drawn.
    void SetPosTextSuffix(const QString& text);
    void SetPosTextPrefix(const QString& text);
    void SetColorStyle(BarColorStyle style);
    void SetBarColor1(const QColor& c);
    void SetBarColor2(const QColor& c);
    void SetBarColor3(const QColor& c);
    // Kept; not drawn.
    void SetPercentage(bool percentage);
    // Bold text while a run is active.
    void SetTextBold(bool bold);

    // The control as it paints itself.
    QImage Render();
    // How often the gradient or tiling was computed, and how often a paint was
    // asked for (a change that changes nothing asks for none).
    int Regenerations() const { return regenerations_; }
    int RepaintRequests() const { return repaintRequests_; }

    QSize sizeHint() const override { return {200, 20}; }

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // A change of anything but the position: the full-length bar is computed again.
    void Changed();
    void Repaint();
    void BuildFullBar();

    QColor borderColor1_;
    QColor borderColor2_;
    QColor backgroundColor_;
    int position_ = 0;
    QImage barBitmap_;
    int min_ = 0;
    int max_ = 100;
    bool showBorder_ = true;
    ProgressDirection direction_ = ProgressDirection::LeftToRight;
    bool showPosText_ = true;
    QString posTextSuffix_;
    QString posTextPrefix_;
    BarColorStyle colorStyle_ = BarColorStyle::ThreeColors;
    QColor barColor1_{0, 128, 0};
    QColor barColor2_{255, 255, 0};
    QColor barColor3_{255, 0, 0};
    bool percentage_ = false;

    bool regenerate_ = true;
    QImage fullBar_;  // the gradient or tiles over the whole control
    int regenerations_ = 0;
    int repaintRequests_ = 0;
};

}  // namespace kez::gui
