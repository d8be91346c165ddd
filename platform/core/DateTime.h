// TDateTime: days since 1899-12-30 as a double; the fraction is the time of day.
#pragma once

#include <string>

struct TDateTime {
    double Val = 0.0;

    constexpr TDateTime() = default;
    constexpr explicit TDateTime(double days) : Val(days) {}

    // Local wall-clock time now, and today at midnight.
    static TDateTime Now();
    static TDateTime CurrentDate();
    static TDateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                               int millisecond = 0);

    // The date part (midnight of the same day).
    TDateTime DatePart() const;
    void DecodeDate(int& year, int& month, int& day) const;
    void DecodeTime(int& hour, int& minute, int& second, int& millisecond) const;

    // Formats with the tokens yyyy, yy, mm, dd, hh, nn (minutes), ss, zzz; "mm" right after
    // "hh" or before "ss" means minutes. Every other character is copied as it stands.
    std::string Format(const std::string& pattern) const;

    friend constexpr bool operator==(TDateTime a, TDateTime b) { return a.Val == b.Val; }
    friend constexpr auto operator<=>(TDateTime a, TDateTime b) { return a.Val <=> b.Val; }
};
using TDate = TDateTime;

static_assert(sizeof(TDateTime) == 8, "TDateTime is a 64-bit floating-point value");
