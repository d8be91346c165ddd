// Conversion between UTF-8 and code page 936 through iconv; plain ASCII passes unchanged.
#include "CodePage.h"

#include <algorithm>
#include <cerrno>

namespace tds {

namespace {

bool isAscii(std::span<const std::uint8_t> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b < 0x80; });
}

// Runs iconv over the whole input; an unconvertible sequence is replaced and skipped.
std::string convert(iconv_t cd, std::span<const std::uint8_t> input, std::string_view replacement,
                    std::size_t skipOnError) {
    std::string out(input.size() * 2 + 8, '\0');
    char* in = const_cast<char*>(reinterpret_cast<const char*>(input.data()));
    std::size_t inLeft = input.size();
    std::size_t written = 0;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
        char* outPtr = out.data() + written;
        std::size_t outLeft = out.size() - written;
        const std::size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        written = out.size() - outLeft;
        if (result != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
        } else {
            // EILSEQ or EINVAL: replace one character and go on.
            if (out.size() - written < replacement.size())
                out.resize(out.size() * 2);
            out.replace(written, replacement.size(), replacement);
            written += replacement.size();
            std::size_t skip = std::min(skipOnError, inLeft);
            if (skipOnError == 0) {
                // One UTF-8 character: its lead byte and continuation bytes.
                skip = 1;
                while (skip < inLeft && (static_cast<unsigned char>(in[skip]) & 0xC0) == 0x80)
                    ++skip;
            }
            in += skip;
            inLeft -= skip;
        }
    }
    out.resize(written);
    return out;
}

} // namespace

CodePage::CodePage()
    : toCodePage_(iconv_open("CP936", "UTF-8")), fromCodePage_(iconv_open("UTF-8", "CP936")) {
    // iconv_open's failure value is (iconv_t)-1.
    const auto failed = reinterpret_cast<iconv_t>(-1); // NOLINT(performance-no-int-to-ptr)
    if (toCodePage_ == failed || fromCodePage_ == failed)
        throw std::runtime_error("iconv has no converter between UTF-8 and CP936");
}

CodePage::~CodePage() {
    iconv_close(toCodePage_);
    iconv_close(fromCodePage_);
}

std::string CodePage::encode(std::string_view utf8) {
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(utf8.data()),
                                              utf8.size());
    if (isAscii(bytes))
        return std::string(utf8);
    return convert(toCodePage_, bytes, "?", 0);
}

std::string CodePage::decode(std::span<const std::uint8_t> bytes) {
    if (isAscii(bytes))
        return std::string(bytes.begin(), bytes.end());
    return convert(fromCodePage_, bytes, "\xEF\xBF\xBD", 1);
}

} // namespace tds
