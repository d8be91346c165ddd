/*
 * Reads width, height, bit depth, colour type and interlace method from the fixed offsets of a PNG
 * file's leading IHDR chunk, and refuses bytes that are too short, lack the signature or start
 * with another chunk.
 */
#include "PngHeader.h"

#include <QtEndian>

std::optional<PngHeader> readPngHeader(const QByteArray& file) {
    // Signature (8 bytes), then the first chunk: length (4), type "IHDR" (4), 13 data bytes.
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    constexpr qsizetype headerEnd = 8 + 4 + 4 + 13;
    if (file.size() < headerEnd || !file.startsWith(signature) || file.mid(12, 4) != "IHDR")
        return std::nullopt;
    // Data starts at offset 16; data[10] and data[11] are skipped, and data[12] is offset 28, the
    // last byte headerEnd guarantees.
    const auto* data = reinterpret_cast<const uchar*>(file.constData()) + 16;
    PngHeader header;
    header.width = qFromBigEndian<quint32>(data);
    header.height = qFromBigEndian<quint32>(data + 4);
    header.bitDepth = data[8];
    header.colourType = data[9];
    header.interlace = data[12];
    return header;
}
