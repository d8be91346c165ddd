#include "NumberText.h"

#include "QtText.h"

#include <QLocale>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Digits and decimal exponent of value rounded to 15 significant digits.
void significantDigits(double value, std::string& digits, int& exponent) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
    const std::string text(buffer);
    const std::size_t e = text.find('e');
    digits = text.substr(0, 1) + text.substr(2, e - 2);
    exponent = std::stoi(text.substr(e + 1));
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
}

} // namespace

UnicodeString FloatToStr(double value) {
    return FloatToStr(value, QLocale());
}

UnicodeString FloatToStr(double value, const QLocale& locale) {
    if (std::isnan(value))
        return UnicodeString("NAN");
    if (std::isinf(value))
        return UnicodeString(value > 0 ? "INF" : "-INF");
    if (value == 0.0)
        return UnicodeString("0");
    std::string digits;
    int exponent = 0;
    significantDigits(value, digits, exponent);
    const std::string separator = locale.decimalPoint().toStdString();
    std::string text = value < 0 ? "-" : "";
    const int count = static_cast<int>(digits.size());
    if (exponent >= 15 || exponent < -5) {
        text += digits.substr(0, 1);
        if (count > 1)
            text += separator + digits.substr(1);
        text += "E" + std::string(exponent < 0 ? "-" : "") + std::to_string(std::abs(exponent));
    } else if (exponent < 0) {
        text += "0" + separator + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else if (count <= exponent + 1) {
        text += digits + std::string(static_cast<std::size_t>(exponent + 1 - count), '0');
    } else {
        const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
        text += digits.substr(0, whole) + separator + digits.substr(whole);
    }
    return UnicodeString(text);
}
