#include "Buttons.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

ButtonStyle redButton(bool active) {
    if (active)
        return {QColor(236, 92, 84), QColor(222, 70, 62), QColor(196, 52, 46), Qt::white};
    return {QColor(208, 52, 44), QColor(188, 36, 30), QColor(158, 26, 22), Qt::white};
}

ButtonStyle greyButton(bool active) {
    if (active)
        return {QColor(222, 238, 250), QColor(204, 226, 246), QColor(126, 176, 228), QColor(40, 52, 66)};
    return {QColor(236, 236, 236), QColor(222, 222, 222), QColor(178, 178, 178), QColor(51, 51, 51)};
}

QFont captionFont() {
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(15);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

QImage drawButton(QSize size, const ButtonStyle& style, Glyph glyph, const QString& caption) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);

    QLinearGradient face(0, 0, 0, size.height());
    face.setColorAt(0, style.faceTop);
    face.setColorAt(1, style.faceBottom);
    painter.fillRect(image.rect(), face);
    painter.setPen(style.border);
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));

    const QFont font = captionFont();
    const QFontMetrics metrics(font);
    const int textWidth = metrics.horizontalAdvance(caption);
    const int gap = glyph == Glyph::None ? 0 : 6;
    const int glyphWidth = glyph == Glyph::None ? 0 : glyphSize;
    const int left = (size.width() - (glyphWidth + gap + textWidth)) / 2;

    if (glyph != Glyph::None) {
        painter.save();
        const int top = (size.height() - glyphSize) / 2; // on whole pixels
        painter.translate(left, top);
        drawGlyph(painter, glyph, style.ink, style.faceTop);
        painter.restore();
    }
    painter.setFont(font);
    painter.setPen(style.ink);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRect textBox(left + glyphWidth + gap, 0, textWidth, size.height());
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, caption);
    return image;
}
