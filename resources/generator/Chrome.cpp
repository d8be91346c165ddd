#include "Chrome.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <cmath>
#include <numbers>

namespace {
QImage blankPicture(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QPointF along(QPointF origin, double angle, double distance) {
    return origin + QPointF(std::cos(angle) * distance, std::sin(angle) * distance);
}

// One leaf's veins: a slightly bent midrib and pairs of side veins that shorten toward
// both ends of the leaf.
void drawLeafVeins(QPainter& painter, QPointF base, double angle, double length, double bend) {
    const QPointF tip = along(base, angle, length);
    const QPointF control = along(along(base, angle, length / 2), angle + std::numbers::pi / 2, bend);
    QPainterPath midrib(base);
    midrib.quadTo(control, tip);
    painter.setPen(QPen(QColor(196, 236, 160, 70), 1.4));
    painter.drawPath(midrib);

    painter.setPen(QPen(QColor(196, 236, 160, 48), 0.9));
    constexpr int pairs = 6;
    for (int i = 1; i <= pairs; ++i) {
        const double t = static_cast<double>(i) / (pairs + 1);
        const QPointF start = midrib.pointAtPercent(t);
        // angleAtPercent counts degrees counter-clockwise on screen, where y grows downward.
        const double direction = -midrib.angleAtPercent(t) * std::numbers::pi / 180;
        const double reach = length * 0.32 * std::sin(std::numbers::pi * t);
        for (const double side : {-1.0, 1.0}) {
            const double veinAngle = direction + side * 0.75;
            QPainterPath vein(start);
            vein.quadTo(along(start, veinAngle, reach * 0.6), along(start, direction + side * 0.45, reach));
            painter.drawPath(vein);
        }
    }
}

// A small flag waving to the right, about 20 × 10 pixels from its top-left corner.
void drawFlag(QPainter& painter, QPointF topLeft) {
    const double x = topLeft.x();
    const double y = topLeft.y();
    QPainterPath flag(QPointF(x, y));
    flag.cubicTo(x + 7, y - 2, x + 13, y + 2, x + 20, y);
    flag.lineTo(x + 20, y + 10);
    flag.cubicTo(x + 13, y + 12, x + 7, y + 8, x, y + 10);
    flag.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(222, 41, 16));
    painter.drawPath(flag);
}
} // namespace

QImage drawBanner(QSize size) {
    QImage image = blankPicture(size);
    QPainter painter(&image);
    QLinearGradient ground(0, 0, 0, size.height());
    ground.setColorAt(0, QColor(78, 154, 62));
    ground.setColorAt(1, QColor(46, 122, 48));
    painter.fillRect(image.rect(), ground);

    // A fixed seed: the banner comes out the same on every run.
    QRandomGenerator random(2052);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int x = -40; x < size.width() + 40; x += 70) {
        const QPointF base(x + random.bounded(40), size.height() - random.bounded(size.height() / 2 + 20));
        const double angle = -std::numbers::pi / 2 + (random.generateDouble() - 0.5) * 1.6;
        const double length = 70 + random.bounded(70);
        drawLeafVeins(painter, base, angle, length, (random.generateDouble() - 0.5) * 24);
    }

    painter.fillRect(QRect(0, 0, size.width(), 50), QColor(0, 40, 10, 70));
    drawFlag(painter, QPointF(32, 18));
    return image;
}

QImage drawTabHighlight(QSize size) {
    QImage image = blankPicture(size);
    QPainter painter(&image);
    QLinearGradient ground(0, 0, 0, size.height());
    ground.setColorAt(0, QColor(92, 92, 92));
    ground.setColorAt(1, QColor(44, 44, 44));
    painter.fillRect(image.rect(), ground);
    return image;
}

QImage drawWindowGlyph(QSize size, WindowGlyph glyph, bool active) {
    QImage image = blankPicture(size);
    QPainter painter(&image);
    painter.setPen(QColor(255, 255, 255, active ? 255 : 77));
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));

    const double w = size.width();
    const double h = size.height();
    if (glyph == WindowGlyph::Minimise) {
        painter.fillRect(QRectF(w * 0.25, h * 0.65, w * 0.5, 2), Qt::white);
    } else {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(w * 0.3, h * 0.3), QPointF(w * 0.7, h * 0.7));
        painter.drawLine(QPointF(w * 0.7, h * 0.3), QPointF(w * 0.3, h * 0.7));
    }
    return image;
}

QImage drawSearchBox(QSize size) {
    QImage image = blankPicture(size);
    QPainter painter(&image);
    // No antialiasing: every pixel is either part of a line or untouched.
    painter.setPen(Qt::white);
    painter.drawRect(1, 1, size.width() - 2, size.height() - 2);
    painter.setPen(QColor(177, 177, 177));
    painter.drawRect(0, 0, size.width() - 2, size.height() - 2);
    return image;
}
