// Draws the module's pictures and writes them as PNG files into the folder given.
//
// The captions are drawn with Noto Sans CJK SC; the run fails rather than fall back to
// another font. Every file is read back to check its size, bit depth, colour type and
// interlacing.
#include "Buttons.h"
#include "Catalogue.h"
#include "PngHeader.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QTextStream>

namespace {
// One stderr stream shared by every error message; Qt::endl flushes it after each one.
QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

bool writePicture(const QDir& folder, const PictureEntry& entry) {
    // Each entry is drawn at its own size, so a drawer that ignores the size it is given is caught
    // here before anything is written.
    const QImage drawn = entry.draw(entry.size);
    if (drawn.size() != entry.size) {
        err() << entry.name << ": drawn at " << drawn.width() << "x" << drawn.height() << ", expected "
              << entry.size.width() << "x" << entry.size.height() << Qt::endl;
        return false;
    }
    // The format decides whether an alpha channel is written; the read-back below expects colour
    // type 6 for ARGB32 and 2 for RGB32.
    const QImage picture = drawn.convertToFormat(entry.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const QString path = folder.filePath(entry.name + u".png"_qs);
    QImageWriter writer(path, "png");
    writer.setQuality(0); // strongest compression
    if (!writer.write(picture)) {
        err() << "cannot write " << path << ": " << writer.errorString() << Qt::endl;
        return false;
    }

    QFile written(path);
    if (!written.open(QIODevice::ReadOnly)) {
        err() << "cannot read back " << path << ": " << written.errorString() << Qt::endl;
        return false;
    }
    // The file is read back rather than trusting the writer, so the header checked is the one the
    // encoder actually produced.
    const QByteArray bytes = written.readAll();
    const auto header = readPngHeader(bytes);
    const int colourType = entry.alpha ? 6 : 2;
    if (!header || header->width != static_cast<quint32>(entry.size.width()) ||
        header->height != static_cast<quint32>(entry.size.height()) || header->bitDepth != 8 ||
        header->colourType != colourType || header->interlace != 0) {
        err() << path << ": header is not " << entry.size.width() << "x" << entry.size.height()
              << ", 8 bits, colour type " << colourType << ", not interlaced" << Qt::endl;
        return false;
    }
    // Only a picture that passes every check is reported on stdout, with its size in bytes.
    QTextStream(stdout) << entry.name << ' ' << entry.size.width() << 'x' << entry.size.height() << " type "
                        << colourType << ' ' << bytes.size() << " bytes" << Qt::endl;
    return true;
}
} // namespace

// Exit codes: 2 for a bad command line or a missing folder, 1 when the caption font is absent or
// any picture fails, 0 otherwise.
int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 2) {
        err() << "usage: make-images OUTPUT_FOLDER" << Qt::endl;
        return 2;
    }
    const QDir folder(arguments.at(1));
    if (!folder.exists()) {
        err() << "output folder " << folder.path() << " does not exist" << Qt::endl;
        return 2;
    }
    // QFontInfo reports the family that was actually resolved, so a different name means another
    // font was substituted.
    const QFontInfo font(captionFont());
    if (font.family() != captionFont().family()) {
        err() << "caption font " << captionFont().family() << " is not installed (got " << font.family()
              << ")" << Qt::endl;
        return 1;
    }

    bool ok = true;
    for (const PictureEntry& entry : pictureCatalogue())
        ok = writePicture(folder, entry) && ok;
    return ok ? 0 : 1;
}
