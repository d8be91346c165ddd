/*
 * Keeps a running sum of money amounts as a count of ten-thousandths in a 64-bit integer. Add
 * parses plain decimal text, scales it and adds it with overflow checks at each step. Text writes
 * the sum back as plain decimal text. Every refused input raises EConvertError naming the amount,
 * and leaves the sum as it was.
 */
#include "MoneySum.h"

#include "core/Exception.h"
#include "core/QtText.h"

#include <QRegularExpression>

namespace {

constexpr int places = 4;
constexpr std::int64_t scale = 10000;

[[noreturn]] void refuse(const QString& amount, const char* why) {
    throw EConvertError(toUnicodeString(QStringLiteral("金额 '%1' %2").arg(amount, QString::fromUtf8(why))));
}

} // namespace

void TMoneySum::Add(const QString& amount) {
    static const QRegularExpression plain(QStringLiteral("^(-?)(\\d+)(?:\\.(\\d{1,4}))?$"));
    const QRegularExpressionMatch match = plain.match(amount);
    if (!match.hasMatch())
        refuse(amount, "不是金额");
    const QString whole = match.captured(2);
    // The fraction is padded on the right to four digits: "35.5" gives whole 35 and fraction 5000,
    // so 355000 units; with no fraction the padding gives 0000.
    const QString fraction = match.captured(3).leftJustified(places, QLatin1Char('0'));
    // More than 15 whole digits is refused before conversion, so toLongLong never sees text that
    // cannot fit.
    bool ok = whole.size() <= 15;
    const std::int64_t wholePart = ok ? whole.toLongLong(&ok) : 0;
    if (!ok)
        refuse(amount, "超出金额范围");
    std::int64_t units = 0;
    if (__builtin_mul_overflow(wholePart, scale, &units) ||
        __builtin_add_overflow(units, fraction.toLongLong(), &units))
        refuse(amount, "超出金额范围");
    if (!match.captured(1).isEmpty())
        units = -units;
    std::int64_t sum = 0;
    // The sum is written only after the addition is known not to overflow.
    if (__builtin_add_overflow(units_, units, &sum))
        refuse(amount, "使合计超出金额范围");
    units_ = sum;
}

QString TMoneySum::Text() const {
    const bool negative = units_ < 0;
    // The magnitude as unsigned, so that the smallest sum has one too.
    const std::uint64_t magnitude =
        negative ? std::uint64_t(0) - static_cast<std::uint64_t>(units_) : static_cast<std::uint64_t>(units_);
    QString text = QString::number(magnitude / scale);
    // With units -355000: magnitude 355000, whole part 35, fraction "5000" chopped to "5", giving
    // "-35.5".
    QString fraction = QStringLiteral("%1").arg(magnitude % scale, places, 10, QLatin1Char('0'));
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += QLatin1Char('.') + fraction;
    return negative ? QLatin1Char('-') + text : text;
}
