#include "DateTime.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace {

using namespace std::chrono;

constexpr long long kMsPerDay = 86'400'000;
// 1899-12-30 counted from the civil epoch 1970-01-01.
const sys_days kEpoch = sys_days{year{1899} / December / 30};

// Milliseconds since the epoch, rounded to the nearest millisecond.
long long totalMs(double val) {
    return std::llround(val * static_cast<double>(kMsPerDay));
}

void split(double val, long long& days, long long& msOfDay) {
    const long long ms = totalMs(val);
    days = ms >= 0 ? ms / kMsPerDay : -((-ms + kMsPerDay - 1) / kMsPerDay);
    msOfDay = ms - days * kMsPerDay;
}

std::string pad(int value, int width) {
    std::string text = std::to_string(value);
    if (static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
    return text;
}

bool startsWith(const std::string& s, std::size_t pos, const char* token) {
    return s.compare(pos, std::char_traits<char>::length(token), token) == 0;
}

} // namespace

TDateTime TDateTime::FromParts(int y, int mo, int d, int h, int mi, int s, int ms) {
    const sys_days civil{year{y} / month{static_cast<unsigned>(mo)} /
                         std::chrono::day{static_cast<unsigned>(d)}};
    const long long days = (civil - kEpoch).count();
    const long long msOfDay = ((static_cast<long long>(h) * 60 + mi) * 60 + s) * 1000 + ms;
    return TDateTime(static_cast<double>(days) + static_cast<double>(msOfDay) / kMsPerDay);
}

TDateTime TDateTime::Now() {
    const auto now = system_clock::now();
    const std::time_t secs = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&secs, &local);
    const int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    return FromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                     local.tm_sec, ms);
}

TDateTime TDateTime::CurrentDate() {
    return Now().DatePart();
}

TDateTime TDateTime::DatePart() const {
    long long days = 0, msOfDay = 0;
    split(Val, days, msOfDay);
    return TDateTime(static_cast<double>(days));
}

void TDateTime::DecodeDate(int& y, int& m, int& d) const {
    long long days = 0, msOfDay = 0;
    split(Val, days, msOfDay);
    const year_month_day ymd{kEpoch + std::chrono::days{days}};
    y = static_cast<int>(ymd.year());
    m = static_cast<int>(static_cast<unsigned>(ymd.month()));
    d = static_cast<int>(static_cast<unsigned>(ymd.day()));
}

void TDateTime::DecodeTime(int& h, int& mi, int& s, int& ms) const {
    long long days = 0, msOfDay = 0;
    split(Val, days, msOfDay);
    ms = static_cast<int>(msOfDay % 1000);
    const long long secs = msOfDay / 1000;
    s = static_cast<int>(secs % 60);
    mi = static_cast<int>((secs / 60) % 60);
    h = static_cast<int>(secs / 3600);
}

std::string TDateTime::Format(const std::string& pattern) const {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    DecodeDate(y, mo, d);
    DecodeTime(h, mi, s, ms);
    std::string out;
    bool afterHour = false;
    for (std::size_t i = 0; i < pattern.size();) {
        if (startsWith(pattern, i, "yyyy")) {
            out += pad(y, 4);
            i += 4;
        } else if (startsWith(pattern, i, "yy")) {
            out += pad(y % 100, 2);
            i += 2;
        } else if (startsWith(pattern, i, "mm")) {
            // Minutes when it follows an hour or precedes seconds, as in "hh:mm:ss".
            const bool minutes = afterHour || pattern.find("ss", i + 2) == i + 3;
            out += pad(minutes ? mi : mo, 2);
            afterHour = false;
            i += 2;
        } else if (startsWith(pattern, i, "dd")) {
            out += pad(d, 2);
            i += 2;
        } else if (startsWith(pattern, i, "hh")) {
            out += pad(h, 2);
            afterHour = true;
            i += 2;
            continue;
        } else if (startsWith(pattern, i, "nn")) {
            out += pad(mi, 2);
            i += 2;
        } else if (startsWith(pattern, i, "ss")) {
            out += pad(s, 2);
            i += 2;
        } else if (startsWith(pattern, i, "zzz")) {
            out += pad(ms, 3);
            i += 3;
        } else {
            out += pattern[i];
            ++i;
            continue;
        }
        afterHour = false;
    }
    return out;
}
