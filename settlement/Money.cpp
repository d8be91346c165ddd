/*
 * Parses, prints and does checked arithmetic on TMoney amounts, always working on the 64-bit count
 * of ten-thousandths of a 元. Both parsers go through parse, which strips an optional sign, splits
 * the text at the separator and hands the two digit runs to unitsOf. FromPlainText reads
 * data-layer text with '.' and up to four decimals; FromTyped reads user input with the locale's
 * separator and up to two decimals. Plus, Minus and Times use the compiler's overflow builtins, so
 * a result outside the range comes back empty. PlainText writes the canonical form, and Text only
 * swaps in the locale's separator.
 */
#include "Money.h"

#include <QLocale>

#include <limits>

namespace {

// The whole digits and the decimals of an amount as a count of units; nothing when a character
// is no digit, there are more than maxDecimals decimals or the count leaves the 64-bit range.
std::optional<std::int64_t> unitsOf(QStringView digits, QStringView fraction, int maxDecimals,
                                    bool negative) {
    // A lone sign gives nothing. A text like ".5" has an empty whole part but a fraction, and
    // reads as 5000 units.
    if ((digits.isEmpty() && fraction.isEmpty()) || fraction.size() > maxDecimals)
        return std::nullopt;
    // Accumulate negatively: the range's negative end is one larger than its positive end.
    std::int64_t units = 0;
    const auto addDigit = [&units](QChar c) {
        if (c < u'0' || c > u'9')
            return false;
        return !__builtin_mul_overflow(units, 10, &units) &&
               !__builtin_sub_overflow(units, c.unicode() - u'0', &units);
    };
    for (const QChar c : digits)
        if (!addDigit(c))
            return std::nullopt;
    // The fraction is padded to exactly four digits so the count is in ten-thousandths: "12.5"
    // feeds 1, 2, then 5, 0, 0, 0, and reaches -125000 before the sign is applied.
    for (qsizetype i = 0; i < 4; ++i)
        if (!addDigit(i < fraction.size() ? fraction[i] : QChar(u'0')))
            return std::nullopt;
    if (negative)
        return units;
    // The most negative count has no positive counterpart, so an unsigned text of that size is
    // reported as out of range rather than wrapped.
    if (units == std::numeric_limits<std::int64_t>::min())
        return std::nullopt;
    return -units;
}

std::optional<TMoney> parse(QStringView text, QChar separator, int maxDecimals, bool signAllowed) {
    bool negative = false;
    if (signAllowed && text.startsWith(u'-')) {
        negative = true;
        text = text.mid(1);
    }
    // Only the first separator splits the text; a second one lands in the fraction and fails the
    // digit check.
    const qsizetype at = text.indexOf(separator);
    const QStringView whole = at < 0 ? text : text.first(at);
    const QStringView fraction = at < 0 ? QStringView() : text.mid(at + 1);
    // A trailing separator, as in "3.", is rejected rather than read as 3.
    if (at >= 0 && fraction.isEmpty())
        return std::nullopt;
    const std::optional<std::int64_t> units = unitsOf(whole, fraction, maxDecimals, negative);
    if (!units)
        return std::nullopt;
    return TMoney::FromUnits(*units);
}

} // namespace

std::optional<TMoney> TMoney::FromPlainText(QStringView text) {
    return parse(text, u'.', 4, true);
}

std::optional<TMoney> TMoney::FromTyped(QStringView text, const QLocale& locale) {
    // A decimal point longer than one character cannot be matched as a single separator, so
    // nothing is parsed.
    const QString separator = locale.decimalPoint();
    if (separator.size() != 1)
        return std::nullopt;
    // Typed text is trimmed and never signed: " 3.5 " reads as 35000 units, while "-3" gives
    // nothing.
    return parse(text.trimmed(), separator.front(), 2, false);
}

std::optional<TMoney> TMoney::Plus(TMoney other) const {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(units_, other.units_, &sum))
        return std::nullopt;
    return TMoney(sum);
}

std::optional<TMoney> TMoney::Minus(TMoney other) const {
    std::int64_t difference = 0;
    if (__builtin_sub_overflow(units_, other.units_, &difference))
        return std::nullopt;
    return TMoney(difference);
}

std::optional<TMoney> TMoney::Times(std::int64_t count) const {
    std::int64_t product = 0;
    if (__builtin_mul_overflow(units_, count, &product))
        return std::nullopt;
    return TMoney(product);
}

// Subtracting from zero reuses Minus's overflow check, which fails for the smallest amount and for
// no other.
std::optional<TMoney> TMoney::Negated() const {
    return TMoney().Minus(*this);
}

QString TMoney::PlainText() const {
    // Work on the magnitude as unsigned: the smallest amount has no positive counterpart.
    const bool negative = units_ < 0;
    const std::uint64_t magnitude =
        negative ? std::uint64_t(0) - static_cast<std::uint64_t>(units_) : static_cast<std::uint64_t>(units_);
    QString text = QString::number(magnitude / UnitsPerYuan);
    // The remainder is padded to four digits and its trailing zeros dropped: 125000 units gives 12
    // and "5000", then "5", so "12.5". A whole amount such as 30000 units gets no point at all.
    QString fraction = QStringLiteral("%1").arg(magnitude % UnitsPerYuan, 4, 10, QLatin1Char('0'));
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += u'.' + fraction;
    return negative ? u'-' + text : text;
}

// Only the first '.' is replaced, and PlainText writes at most one and no group separators.
QString TMoney::Text(const QLocale& locale) const {
    QString text = PlainText();
    const qsizetype at = text.indexOf(u'.');
    if (at >= 0)
        text.replace(at, 1, locale.decimalPoint());
    return text;
}
