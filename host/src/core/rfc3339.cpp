/*
 * Checks a date-time against the RFC 3339 layout. The checks run left to right and stop at the
 * first failure, naming that part. A small reader moves forward over the text. Each field is read
 * with a fixed digit count and then range-checked. The day is checked against the month's length,
 * leap years included.
 */
#include "rfc3339.hpp"

#include <string>

namespace telvy::core {

namespace {

// Each read consumes input only when it succeeds, so a failed read leaves the position unchanged.
class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text) {}

    bool number(int digits, int& out)
    {
        // Exactly `digits` characters must be digits; for example, "7-" fails a 2-digit read.
        if (m_text.size() < static_cast<std::size_t>(digits))
            return false;
        out = 0;
        for (int i = 0; i < digits; ++i) {
            char c = m_text[i];
            if (c < '0' || c > '9')
                return false;
            out = out * 10 + (c - '0');
        }
        m_text.remove_prefix(digits);
        return true;
    }
    bool literal(std::string_view choices)
    {
        if (m_text.empty() || choices.find(m_text.front()) == std::string_view::npos)
            return false;
        m_text.remove_prefix(1);
        return true;
    }
    bool peek(std::string_view choices) const
    {
        return !m_text.empty() && choices.find(m_text.front()) != std::string_view::npos;
    }
    bool at_end() const { return m_text.empty(); }

private:
    std::string_view m_text;
};

// Gregorian rule: 2024 and 2000 are leap years, while 1900 and 2100 are not.
bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must already be in 1..12, which check_rfc3339 ensures before calling.
    return month == 2 && is_leap(year) ? 29 : days[month - 1];
}

Error unparsable(std::string_view component)
{
    return Error{"the '" + std::string(component) + "' component could not be parsed"};
}

Error out_of_range(std::string_view component)
{
    return Error{"the '" + std::string(component) + "' component is out of range"};
}

}

Status check_rfc3339(std::string_view text)
{
    Reader in(text);
    int year, month, day, hour, minute, second;
    if (!in.number(4, year))
        return unparsable("year");
    if (!in.literal("-"))
        return Error{"a character literal was not valid"};
    if (!in.number(2, month))
        return unparsable("month");
    if (month < 1 || month > 12)
        return out_of_range("month");
    if (!in.literal("-"))
        return Error{"a character literal was not valid"};
    if (!in.number(2, day))
        return unparsable("day");
    // 2100-02-29 fails here because that February has 28 days; 2000-02-29 passes.
    if (day < 1 || day > days_in_month(year, month))
        return out_of_range("day");
    // Date and time may be separated by 'T', 't' or a space.
    if (!in.literal("Tt "))
        return Error{"a character literal was not valid"};
    if (!in.number(2, hour))
        return unparsable("hour");
    if (hour > 23)
        return out_of_range("hour");
    if (!in.literal(":"))
        return Error{"a character literal was not valid"};
    if (!in.number(2, minute))
        return unparsable("minute");
    if (minute > 59)
        return out_of_range("minute");
    if (!in.literal(":"))
        return Error{"a character literal was not valid"};
    if (!in.number(2, second))
        return unparsable("second");
    // 60 is a leap second.
    if (second > 60)
        return out_of_range("second");
    // A fraction needs at least one digit. Digits are read one at a time, so any length passes
    // without overflow.
    if (in.literal(".")) {
        int digit;
        if (!in.number(1, digit))
            return unparsable("subsecond");
        while (in.number(1, digit)) {
        }
    }
    // The offset "Z" or "z" must end the text.
    if (in.literal("Zz")) {
        if (!in.at_end())
            return Error{"unexpected trailing characters"};
        return {};
    }
    // Without Z, a '+' or '-' must begin a numeric offset.
    if (!in.peek("+-"))
        return unparsable("offset hour");
    // This always succeeds after the peek. The sign is only checked, not kept.
    in.literal("+-");
    int offset_hour, offset_minute;
    if (!in.number(2, offset_hour))
        return unparsable("offset hour");
    if (offset_hour > 23)
        return out_of_range("offset hour");
    if (!in.literal(":"))
        return Error{"a character literal was not valid"};
    if (!in.number(2, offset_minute))
        return unparsable("offset minute");
    if (offset_minute > 59)
        return out_of_range("offset minute");
    if (!in.at_end())
        return Error{"unexpected trailing characters"};
    return {};
}

} // namespace telvy::core
