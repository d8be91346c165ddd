// What the grid's custom cell drawing hands to a frame: the canvas of the cell, whose brush
// and font colours the frame may change before the grid draws the cell, and the cell's place.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRect>
#include <QVariant>

class TcxGridDBColumn;

struct TcxCanvasBrush {
    QColor Color;
};

// A font with the colour text is written in.
struct TcxCanvasFont : QFont {
    QColor Color;
};

class TcxCanvas {
public:
    TcxCanvas(QPainter& painter, const QRect& bounds) : painter_(painter), bounds_(bounds) {}

    TcxCanvasBrush Brush; // the cell's background
    TcxCanvasFont Font;   // the cell's text font and colour

    QPainter& Painter() const { return painter_; }
    const QRect& Bounds() const { return bounds_; }

    // For handlers that draw the cell themselves (done = true).
    void FillRect(const QRect& rect) const { painter_.fillRect(rect, Brush.Color); }
    void DrawText(const QRect& rect, Qt::Alignment alignment, const QString& text) const {
        painter_.save();
        painter_.setFont(Font);
        painter_.setPen(Font.Color);
        painter_.drawText(rect, static_cast<int>(alignment), text);
        painter_.restore();
    }

private:
    QPainter& painter_;
    QRect bounds_;
};

struct TcxCellViewInfo {
    int Row = -1;                      // 0-based row of the query
    TcxGridDBColumn* Column = nullptr; // the cell's column
    bool Selected = false;             // the row is the selected one
    QRect Bounds;                      // in the view's viewport
    QString Text;                      // the text the cell shows
    QVariant Value;                    // the field's value
};
