// The image buttons: a face with an optional glyph and a caption, centred together.
#pragma once

#include "Glyphs.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

struct ButtonStyle {
    QColor faceTop;
    QColor faceBottom;
    QColor border;
    QColor ink; // glyph and caption
};

// The red buttons (search, settle, void, restore); the active face is lighter.
ButtonStyle redButton(bool active);
// The light grey selection buttons; the active face is pale blue.
ButtonStyle greyButton(bool active);

// The font of the captions drawn into the buttons.
QFont captionFont();

QImage drawButton(QSize size, const ButtonStyle& style, Glyph glyph, const QString& caption);
