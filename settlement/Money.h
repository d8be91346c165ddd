// An amount of money in 元, held exactly as the database's money type holds it: a 64-bit count
// of ten-thousandths of a 元. Sums and differences that leave that range are reported, never
// wrapped; no amount passes through a floating-point number.
#pragma once

#include <QString>
#include <QStringView>

#include <compare>
#include <cstdint>
#include <optional>

class QLocale;

class TMoney {
public:
    static constexpr std::int64_t UnitsPerYuan = 10000;
    static constexpr std::int64_t UnitsPerFen = 100;

    constexpr TMoney() = default;
    static constexpr TMoney FromUnits(std::int64_t units) { return TMoney(units); }

    // Plain decimal text as the data layer gives money and decimals ("35.5", "-0.0001", "0");
    // nothing when the text is not one, has more than four decimals or leaves money's range.
    static std::optional<TMoney> FromPlainText(QStringView text);
    // An amount the user typed: digits with the locale's decimal separator and at most two
    // decimals (分), blanks around it ignored; no sign, no group separators. Nothing otherwise.
    static std::optional<TMoney> FromTyped(QStringView text, const QLocale& locale);

    constexpr std::int64_t Units() const { return units_; }
    constexpr bool IsNegative() const { return units_ < 0; }

    // Nothing when the result leaves money's range.
    std::optional<TMoney> Plus(TMoney other) const;
    std::optional<TMoney> Minus(TMoney other) const;
    std::optional<TMoney> Times(std::int64_t count) const;
    // The amount with its sign turned; nothing for the smallest amount, which has no opposite.
    std::optional<TMoney> Negated() const;

    // "12.5", "-3", "0.0001": plain decimal text with ".", no trailing zeros; what a statement
    // carries.
    QString PlainText() const;
    // The same with the locale's decimal separator: what a label or the slip shows.
    QString Text(const QLocale& locale) const;

    friend constexpr auto operator<=>(TMoney, TMoney) = default;

private:
    constexpr explicit TMoney(std::int64_t units) : units_(units) {}
    std::int64_t units_ = 0;
};
