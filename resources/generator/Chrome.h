// The pictures of the window's frame: the banner, the tab highlight, the minimise and close
// glyphs, and the outline of the filter bar.
#pragma once

#include <QImage>

// A green banner with a leaf-vein texture, a darker band across its top 50 pixels and a
// small red flag at (32, 18).
QImage drawBanner(QSize size);

// A dark grey vertical gradient: the highlight behind the chosen tab's caption.
QImage drawTabHighlight(QSize size);

enum class WindowGlyph { Minimise, Close };
// A white bar or × on a transparent ground inside a one-pixel white frame, which is 30 %
// opaque when the mouse is elsewhere and fully opaque when it is over the control.
QImage drawWindowGlyph(QSize size, WindowGlyph glyph, bool active);

// An etched outline: a grey one-pixel rectangle through the top-left corner and a white one
// a pixel to the right and down; every other pixel fully transparent.
QImage drawSearchBox(QSize size);
