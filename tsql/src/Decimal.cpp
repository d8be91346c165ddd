#include "tsql/Engine.h"

#include <cmath>
#include <cstdlib>

namespace tsql {

std::string Decimal::toString() const {
    std::string digits = std::to_string(unscaled < 0 ? -static_cast<unsigned long long>(unscaled)
                                                     : static_cast<unsigned long long>(unscaled));
    if (scale > 0) {
        if (static_cast<int>(digits.size()) <= scale)
            digits.insert(0, static_cast<std::size_t>(scale - static_cast<int>(digits.size()) + 1), '0');
        digits.insert(digits.size() - static_cast<std::size_t>(scale), 1, '.');
        while (digits.back() == '0')
            digits.pop_back();
        if (digits.back() == '.')
            digits.pop_back();
    }
    if (unscaled < 0)
        digits.insert(0, 1, '-');
    return digits;
}

double Decimal::toDouble() const {
    return static_cast<double>(unscaled) / std::pow(10.0, scale);
}

} // namespace tsql
