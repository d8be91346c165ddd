// The small glyphs drawn into the buttons, each inside a 16×16 box.
#pragma once

class QColor;
class QPainter;

enum class Glyph { None, Upload, CircularArrow, TwoSheets, TickedBox, HalfFilledSquare };

constexpr int glyphSize = 16;

// Draws the glyph in ink with its box's top-left at the painter's origin; ground is the
// colour behind it, used where one part of the glyph hides another.
void drawGlyph(QPainter& painter, Glyph glyph, const QColor& ink, const QColor& ground);
