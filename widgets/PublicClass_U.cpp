#include "PublicClass_U.h"

#include "core/Exception.h"
#include "core/QtText.h"
#include "ui/Image.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

namespace {
// The module's resources of type "PngType": compiled into the module under a root of its own,
// by their names in upper case, so a resource of another binary is never found instead.
QString PngResourcePath(const UnicodeString& name) {
    return QStringLiteral(":/tovrask/pngtype/") + toQString(name).toUpper();
}

// A resource name names one resource at the root: no path separators.
bool IsResourceName(const UnicodeString& name) {
    const QString text = toQString(name);
    return !text.isEmpty() && !text.contains(u'/') && !text.contains(u'\\');
}
} // namespace

void LoadPngImage(TImage* Image, const char16_t* Name) {
    QImage png;
    const UnicodeString name(Name);
    if (!Image)
        throw EInvalidOperation("No image control to load resource " + name.ToUtf8() + " into");

    QFile stream(PngResourcePath(name));
    if (!IsResourceName(name) || !stream.open(QIODevice::ReadOnly))
        throw EResNotFound("Resource " + name.ToUtf8() + " not found");

    QImageReader decoder(&stream, "png");
    if (!decoder.read(&png))
        throw Exception(toUnicodeString(QStringLiteral("Resource %1 is not a valid PNG image: %2")
                                            .arg(toQString(name), decoder.errorString())));

    Image->SetPicture(png);
    // The stream and the image are released here, as on every error path above.
}
