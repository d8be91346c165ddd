// The module's nineteen pictures: name, size, whether the file carries an alpha channel, and
// how each is drawn.
#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <vector>

struct PictureEntry {
    QString name; // as the module passes it: lower case
    QSize size;
    bool alpha; // PNG colour type 6 when true, 2 when false
    std::function<QImage(QSize)> draw;
};

std::vector<PictureEntry> pictureCatalogue();
