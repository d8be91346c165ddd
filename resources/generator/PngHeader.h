// The header chunk (IHDR) of a PNG file: what the pictures promise about their encoding.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

struct PngHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t bitDepth = 0;
    std::uint8_t colourType = 0; // 2 = RGB, 6 = RGB with alpha
    std::uint8_t interlace = 0;  // 0 = not interlaced
};

// The header of a complete PNG file, or nothing when the bytes do not start like one.
std::optional<PngHeader> readPngHeader(const QByteArray& file);
