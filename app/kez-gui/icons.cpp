/*
 * Paints the program's pictures in code. RunStateIcon draws one of five run-state pictures onto a
 * transparent 32-pixel square; most are one arrow that DrawArrow places between two points, which
 * set its direction. ProgressTile paints a small shaded tile for the progress bar.
 */
#include "icons.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace kez::gui {

namespace {

constexpr int kSize = 32;

// An arrow from its tail to its head, with a head and fletching.
void DrawArrow(QPainter& p, QPointF tail, QPointF head) {
    const QLineF shaft(tail, head);
    p.setPen(QPen(QColor(60, 40, 20), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(shaft);
    // The head starts from a 7-pixel vector pointing back from the head along the shaft, turned 28
    // degrees each way; its two ends and the head make the filled triangle.
    QLineF back = QLineF(head, tail).unitVector();
    back.setLength(7);
    QLineF left = back, right = back;
    left.setAngle(back.angle() + 28);
    right.setAngle(back.angle() - 28);
    QPainterPath tip;
    tip.moveTo(head);
    tip.lineTo(left.p2());
    tip.lineTo(right.p2());
    tip.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 150, 160));
    p.drawPath(tip);
    // The fletching starts from a 6-pixel vector in the shaft's direction.
    QLineF feather = QLineF(tail, head).unitVector();
    feather.setLength(6);
    for (int side : {1, -1}) {
        QLineF f = feather;
        // Turned to 180±35 degrees, each stroke points back, away from the head; translated by
        // half the vector, it starts slightly ahead of the tail.
        f.setAngle(feather.angle() + 180 + side * 35);
        p.setPen(QPen(QColor(200, 30, 30), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QLineF(tail, f.p2()).translated(feather.dx() * 0.5, feather.dy() * 0.5));
    }
}

}  // namespace

QIcon RunStateIcon(WindowIcon icon) {
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (icon) {
        case WindowIcon::BowArrow: {
            QPainterPath bow;
            // The bow is a quadratic curve from (10,3) to (10,29) bulging right through the
            // control point (30,16); its string is the straight line between the same two ends.
            bow.moveTo(10, 3);
            bow.quadTo(30, 16, 10, 29);
            p.setPen(QPen(QColor(120, 70, 20), 3));
            p.setBrush(Qt::NoBrush);
            p.drawPath(bow);
            p.setPen(QPen(QColor(40, 40, 40), 1));
            p.drawLine(10, 3, 10, 29);
            DrawArrow(p, {4, 16}, {29, 16});
            break;
        }
        case WindowIcon::FlyingArrow: DrawArrow(p, {4, 28}, {28, 4}); break;
        case WindowIcon::FlatArrow: DrawArrow(p, {3, 16}, {29, 16}); break;
        case WindowIcon::LandingArrow: DrawArrow(p, {4, 6}, {28, 24}); break;
        case WindowIcon::LandedArrow:
            // An 8-pixel green strip along the bottom is the ground the landed arrow points into.
            p.fillRect(0, 24, kSize, 8, QColor(90, 160, 60));
            DrawArrow(p, {8, 4}, {22, 27});
            break;
    }
    return QIcon(pixmap);
}

QImage ProgressTile() {
    // A tile of the bar's yellow-to-lime shading with a thin groove, repeated along the bar.
    QImage tile(12, 20, QImage::Format_RGB32);
    QPainter p(&tile);
    QLinearGradient shade(0, 0, 0, 20);
    shade.setColorAt(0.0, QColor(255, 255, 150));
    shade.setColorAt(0.45, QColor(200, 240, 0));
    shade.setColorAt(1.0, QColor(0, 200, 0));
    p.fillRect(tile.rect(), shade);
    p.setPen(QColor(0, 150, 0, 120));
    // A translucent darker line down the last column makes the groove between one repeat and the
    // next.
    p.drawLine(11, 0, 11, 19);
    return tile;
}

}  // namespace kez::gui
