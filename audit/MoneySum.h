// Exact sums of money amounts given as plain decimal text ("35.5", "-0.1"), at the four
// decimal places of the database's money type, without binary floating point.
#pragma once

#include <QString>

#include <cstdint>

class TMoneySum {
public:
    // Adds an amount: digits, an optional leading minus sign, an optional fraction of up to
    // four digits after ".". Raises EConvertError naming the text for anything else, and when
    // the sum leaves the range of money.
    void Add(const QString& amount);

    // The sum as plain decimal text: "." as separator, no trailing zeros ("0" when zero).
    QString Text() const;

private:
    std::int64_t units_ = 0; // ten-thousandths
};
