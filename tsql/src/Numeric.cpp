#include "Numeric.h"

#include "Text.h"

#include <array>
#include <cstdint>

namespace tsql {

namespace {

using UInt128 = unsigned __int128;

UInt128 magnitude(Int128 v) {
    return v < 0 ? UInt128(0) - static_cast<UInt128>(v) : static_cast<UInt128>(v);
}

const UInt128 kLimit = [] {
    UInt128 p = 1;
    for (int i = 0; i < kMaxPrecision; ++i)
        p *= 10;
    return p;
}(); // 10^38: the first magnitude past 38 digits

// An unsigned 256-bit number, four 64-bit limbs, least significant first: wide enough for a
// product of two 38-digit numbers and for a 38-digit number scaled by 10^38.
struct U256 {
    std::array<std::uint64_t, 4> limb{};

    static U256 of(UInt128 v) {
        U256 r;
        r.limb[0] = static_cast<std::uint64_t>(v);
        r.limb[1] = static_cast<std::uint64_t>(v >> 64);
        return r;
    }
    bool fits128() const { return limb[2] == 0 && limb[3] == 0; }
    UInt128 low128() const { return (static_cast<UInt128>(limb[1]) << 64) | limb[0]; }
    bool isZero() const { return (limb[0] | limb[1] | limb[2] | limb[3]) == 0; }

    // this * m for a 64-bit m; false when the product passes 256 bits.
    bool multiplySmall(std::uint64_t m) {
        UInt128 carry = 0;
        for (auto& l : limb) {
            const UInt128 p = static_cast<UInt128>(l) * m + carry;
            l = static_cast<std::uint64_t>(p);
            carry = p >> 64;
        }
        return carry == 0;
    }
    bool multiplyPow10(int n) {
        for (; n > 0; n -= 19)
            if (!multiplySmall(static_cast<std::uint64_t>(pow10Wide(n < 19 ? n : 19))))
                return false;
        return true;
    }
    static U256 product(UInt128 a, UInt128 b) {
        const std::uint64_t a0 = static_cast<std::uint64_t>(a), a1 = static_cast<std::uint64_t>(a >> 64);
        const std::uint64_t b0 = static_cast<std::uint64_t>(b), b1 = static_cast<std::uint64_t>(b >> 64);
        U256 r;
        auto addAt = [&r](int at, UInt128 v) {
            for (int i = at; i < 4 && v != 0; ++i) {
                const UInt128 s =
                    static_cast<UInt128>(r.limb[static_cast<std::size_t>(i)]) + static_cast<std::uint64_t>(v);
                r.limb[static_cast<std::size_t>(i)] = static_cast<std::uint64_t>(s);
                v = (v >> 64) + (s >> 64);
            }
        };
        addAt(0, static_cast<UInt128>(a0) * b0);
        addAt(1, static_cast<UInt128>(a0) * b1);
        addAt(1, static_cast<UInt128>(a1) * b0);
        addAt(2, static_cast<UInt128>(a1) * b1);
        return r;
    }
    int compare(const U256& o) const {
        for (int i = 3; i >= 0; --i) {
            const auto k = static_cast<std::size_t>(i);
            if (limb[k] != o.limb[k])
                return limb[k] < o.limb[k] ? -1 : 1;
        }
        return 0;
    }
    void subtract(const U256& o) {
        std::uint64_t borrow = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const UInt128 d = static_cast<UInt128>(limb[i]) - o.limb[i] - borrow;
            limb[i] = static_cast<std::uint64_t>(d);
            borrow = (d >> 64) != 0 ? 1 : 0;
        }
    }
    void shiftLeft1() {
        for (std::size_t i = 3; i > 0; --i)
            limb[i] = (limb[i] << 1) | (limb[i - 1] >> 63);
        limb[0] <<= 1;
    }
    bool bit(int i) const { return (limb[static_cast<std::size_t>(i / 64)] >> (i % 64)) & 1; }
    void setBit(int i) { limb[static_cast<std::size_t>(i / 64)] |= std::uint64_t{1} << (i % 64); }
};

// n / d rounded half away from zero (magnitudes); d is not 0.
U256 divideRounded(const U256& n, const U256& d) {
    U256 q, r;
    for (int i = 255; i >= 0; --i) {
        r.shiftLeft1();
        if (n.bit(i))
            r.limb[0] |= 1;
        if (r.compare(d) >= 0) {
            r.subtract(d);
            q.setBit(i);
        }
    }
    // Round up when the remainder is at least half the divisor: 2r >= d.
    U256 twice = r;
    const bool carried = (twice.limb[3] >> 63) != 0;
    twice.shiftLeft1();
    if (carried || twice.compare(d) >= 0) {
        for (auto& l : q.limb) // q + 1, carrying
            if (++l != 0)
                break;
    }
    return q;
}

std::optional<Int128> signedResult(UInt128 m, bool negative) {
    if (m >= kLimit)
        return std::nullopt;
    const auto v = static_cast<Int128>(m);
    return negative ? -v : v;
}

} // namespace

Int128 pow10Wide(int n) {
    Int128 r = 1;
    for (int i = 0; i < n && i < kMaxPrecision; ++i)
        r *= 10;
    return r;
}

bool fitsType(Int128 v, const SqlType& t) {
    switch (t.base) {
    case BaseType::Bit:
        return v == 0 || v == 1;
    case BaseType::TinyInt:
        return v >= 0 && v <= 255;
    case BaseType::SmallInt:
        return v >= -32768 && v <= 32767;
    case BaseType::Int:
    case BaseType::SmallMoney:
        return v >= INT32_MIN && v <= INT32_MAX;
    case BaseType::BigInt:
    case BaseType::Money:
        return v >= INT64_MIN && v <= INT64_MAX;
    case BaseType::Decimal:
        return magnitude(v) < static_cast<UInt128>(pow10Wide(t.precision > 0 ? t.precision : kMaxPrecision));
    default:
        return magnitude(v) < kLimit;
    }
}

SqlValue storeWide(Int128 v) {
    if (v >= INT64_MIN && v <= INT64_MAX)
        return static_cast<std::int64_t>(v);
    const UInt128 u = static_cast<UInt128>(v) ^ (UInt128(1) << 127);
    std::vector<unsigned char> bytes(kWideBytes);
    for (int i = 0; i < kWideBytes; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<unsigned char>(u >> (8 * (kWideBytes - 1 - i)));
    return bytes;
}

Int128 wideFromBytes(const unsigned char* bytes) {
    UInt128 u = 0;
    for (int i = 0; i < kWideBytes; ++i)
        u = (u << 8) | bytes[i];
    return static_cast<Int128>(u ^ (UInt128(1) << 127));
}

std::optional<Int128> loadWide(const SqlValue& v) {
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return *i;
    if (const auto* b = std::get_if<std::vector<unsigned char>>(&v); b && b->size() == kWideBytes)
        return wideFromBytes(b->data());
    return std::nullopt;
}

std::string wideText(Int128 v, int scale) {
    UInt128 m = magnitude(v);
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
        m /= 10;
    } while (m != 0);
    if (scale > 0) {
        if (const int missing = scale + 1 - static_cast<int>(digits.size()); missing > 0)
            digits.insert(0, static_cast<std::size_t>(missing), '0');
        digits.insert(digits.size() - static_cast<std::size_t>(scale), 1, '.');
    }
    if (v < 0)
        digits.insert(0, 1, '-');
    return digits;
}

std::optional<Int128> rescaleWide(Int128 v, int from, int to) {
    if (to >= from)
        return multiplyWide(v, pow10Wide(std::min(to - from, kMaxPrecision)), 0);
    if (from - to > kMaxPrecision)
        return Int128{0};
    const Int128 f = pow10Wide(from - to);
    Int128 q = v / f;
    const Int128 r = v % f;
    if (r * 2 >= f)
        ++q;
    else if (r * 2 <= -f)
        --q;
    return q;
}

std::optional<Int128> multiplyWide(Int128 a, Int128 b, int drop) {
    const bool negative = (a < 0) != (b < 0);
    const U256 p = U256::product(magnitude(a), magnitude(b));
    if (drop <= 0)
        return p.fits128() ? signedResult(p.low128(), negative) : std::nullopt;
    U256 d = U256::of(1);
    d.multiplyPow10(drop);
    return signedResult(p.fits128() && drop <= kMaxPrecision
                            ? [&] {
                                  const UInt128 f = static_cast<UInt128>(pow10Wide(drop));
                                  const UInt128 n = p.low128();
                                  return n / f + (n % f * 2 >= f ? 1 : 0);
                              }()
                            : [&] {
                                  const U256 q = divideRounded(p, d);
                                  return q.fits128() ? q.low128() : kLimit;
                              }(),
                        negative);
}

std::optional<Int128> divideWide(Int128 a, Int128 b, int shift) {
    const bool negative = (a < 0) != (b < 0);
    U256 n = U256::of(magnitude(a));
    U256 d = U256::of(magnitude(b));
    if (!(shift >= 0 ? n.multiplyPow10(shift) : d.multiplyPow10(-shift)))
        return std::nullopt;
    if (n.fits128() && d.fits128()) {
        const UInt128 nn = n.low128(), dd = d.low128();
        const UInt128 r = nn % dd;
        return signedResult(nn / dd + (r >= dd - r ? 1 : 0), negative);
    }
    const U256 q = divideRounded(n, d);
    return q.fits128() ? signedResult(q.low128(), negative) : std::nullopt;
}

bool parseWide(std::string_view text, int scale, Int128& out, int* wholeDigits) {
    text = trimBlanks(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    UInt128 value = 0;
    int significant = 0; // digits kept so far, leading zeros not counted
    int whole = 0;
    int digits = 0;
    std::size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        if (value == 0 && text[i] == '0')
            continue;
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
        ++whole;
        if (++significant > kMaxPrecision)
            return false;
    }
    int places = 0;
    bool roundUp = false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
            if (places < scale) {
                value = value * 10 + static_cast<unsigned>(text[i] - '0');
                ++places;
                if (value != 0 && ++significant > kMaxPrecision)
                    return false;
            } else if (places == scale) {
                roundUp = text[i] >= '5';
                ++places;
            }
        }
    }
    if (i != text.size() || digits == 0)
        return false;
    for (; places < scale; ++places) {
        value *= 10;
        if (value != 0 && ++significant > kMaxPrecision)
            return false;
    }
    if (roundUp)
        ++value;
    if (value >= kLimit)
        return false;
    if (wholeDigits)
        *wholeDigits = whole;
    out = negative ? -static_cast<Int128>(value) : static_cast<Int128>(value);
    return true;
}

} // namespace tsql
