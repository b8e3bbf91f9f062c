/*
 * Converts between microsecond counts since the Unix epoch and ISO 8601 text: system_now reads the
 * system clock, format_timestamp prints UTC with a Z, and parse_timestamp reads a strict subset
 * and normalises any offset to UTC.
 */
#include "chat/timestamps.hpp"

#include <date/date.h>

#include <chrono>
#include <cstdio>

namespace telvy::chat {

using namespace std::chrono;

micros system_now() {
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

std::string format_timestamp(micros t) {
    // With microsecond precision the seconds print with six decimals, so 1.5 s past a minute ends
    // in ":01.500000Z".
    return date::format("%FT%TZ", sys_time<microseconds>(microseconds(t)));
}

namespace {
bool digits(std::string_view s, std::size_t at, std::size_t n, int& out) {
    if (at + n > s.size())
        return false;
    out = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}
} // namespace

std::optional<micros> parse_timestamp(std::string_view s) {
    int y, mo, d, h, mi, se;
    // digits() checks its own bounds, and the size check before s[4] guarantees the 19 fixed
    // characters exist; a space is accepted in place of T.
    if (!digits(s, 0, 4, y) || s.size() < 19 || s[4] != '-' || !digits(s, 5, 2, mo) || s[7] != '-' ||
        !digits(s, 8, 2, d) || (s[10] != 'T' && s[10] != ' ') || !digits(s, 11, 2, h) || s[13] != ':' ||
        !digits(s, 14, 2, mi) || s[16] != ':' || !digits(s, 17, 2, se))
        return std::nullopt;
    auto ymd = date::year(y) / date::month(static_cast<unsigned>(mo)) / date::day(static_cast<unsigned>(d));
    // A seconds value of 60 passes and is simply added as 60 seconds, landing on the next minute.
    if (!ymd.ok() || h > 23 || mi > 59 || se > 60)
        return std::nullopt;
    std::size_t at = 19;
    micros fraction = 0;
    if (at < s.size() && s[at] == '.') {
        ++at;
        int places = 0;
        while (at < s.size() && s[at] >= '0' && s[at] <= '9') {
            // Digits past the sixth are consumed but ignored, truncating to microseconds; fewer
            // are scaled up, so ".5" becomes 500000.
            if (places < 6) {
                fraction = fraction * 10 + (s[at] - '0');
                ++places;
            }
            ++at;
        }
        if (places == 0)
            return std::nullopt;
        for (; places < 6; ++places)
            fraction *= 10;
    }
    micros offset = 0;
    if (at < s.size() && (s[at] == 'Z' || s[at] == 'z')) {
        ++at;
    } else if (at < s.size() && (s[at] == '+' || s[at] == '-')) {
        int oh, om;
        if (!digits(s, at + 1, 2, oh) || at + 3 >= s.size() || s[at + 3] != ':' || !digits(s, at + 4, 2, om))
            return std::nullopt;
        // The offset is subtracted to reach UTC: "+09:00" is 32,400,000,000 µs, so 09:00 at that
        // offset reads as 00:00 UTC.
        offset = (s[at] == '+' ? 1 : -1) * (oh * 3600LL + om * 60LL) * 1'000'000LL;
        at += 6;
    }
    // Text with neither Z nor an offset is taken as UTC; any character left over rejects it.
    if (at != s.size())
        return std::nullopt;
    auto day = date::sys_days(ymd).time_since_epoch();
    micros t = duration_cast<microseconds>(day).count() + (h * 3600LL + mi * 60LL + se) * 1'000'000LL;
    return t + fraction - offset;
}

} // namespace telvy::chat
