#include "Glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {
QPen inkPen(const QColor& ink) {
    return QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// An arrow rising out of an open tray.
void drawUpload(QPainter& painter, const QColor& ink) {
    painter.setPen(inkPen(ink));
    painter.drawPolyline(QPolygonF({{2, 9.5}, {2, 14}, {14, 14}, {14, 9.5}}));
    painter.drawLine(QPointF(8, 2.5), QPointF(8, 11));
    painter.drawPolyline(QPolygonF({{4.5, 6}, {8, 2.5}, {11.5, 6}}));
}

// Most of a circle with an arrow head at its open end.
void drawCircularArrow(QPainter& painter, const QColor& ink) {
    painter.setPen(inkPen(ink));
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(QRectF(2, 2.5, 12, 12), 70 * 16, 290 * 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawPolygon(QPolygonF({{8.5, 0.5}, {13, 3}, {8.5, 5.5}}));
}

// Two sheets of paper, the front one hiding part of the one behind.
void drawTwoSheets(QPainter& painter, const QColor& ink, const QColor& ground) {
    painter.setPen(inkPen(ink));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(5.5, 1.5, 8.5, 10.5));
    painter.setBrush(ground);
    painter.drawRect(QRectF(2, 4.5, 8.5, 10.5));
    painter.drawLine(QPointF(4, 8.5), QPointF(8.5, 8.5));
    painter.drawLine(QPointF(4, 11.5), QPointF(8.5, 11.5));
}

// A box with a tick in it.
void drawTickedBox(QPainter& painter, const QColor& ink) {
    painter.setPen(inkPen(ink));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(1.5, 1.5, 13, 13));
    painter.drawPolyline(QPolygonF({{4.5, 8}, {7, 10.5}, {11.5, 5}}));
}

// A square whose left half is filled.
void drawHalfFilledSquare(QPainter& painter, const QColor& ink) {
    painter.setPen(inkPen(ink));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(1.5, 1.5, 13, 13));
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawRect(QRectF(1.5, 1.5, 6.5, 13));
}
} // namespace

void drawGlyph(QPainter& painter, Glyph glyph, const QColor& ink, const QColor& ground) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    switch (glyph) {
    case Glyph::None:
        break;
    case Glyph::Upload:
        drawUpload(painter, ink);
        break;
    case Glyph::CircularArrow:
        drawCircularArrow(painter, ink);
        break;
    case Glyph::TwoSheets:
        drawTwoSheets(painter, ink, ground);
        break;
    case Glyph::TickedBox:
        drawTickedBox(painter, ink);
        break;
    case Glyph::HalfFilledSquare:
        drawHalfFilledSquare(painter, ink);
        break;
    }
    painter.restore();
}
