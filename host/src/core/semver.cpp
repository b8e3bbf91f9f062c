/*
 * Parses, prints and orders semantic versions. The leading "v" is stripped first. Build metadata
 * is then split off at the first '+', and the pre-release at the first '-'. The rest must be
 * exactly three decimal numbers without leading zeros. Ordering compares the numbers, then the
 * pre-release. Build metadata is ignored.
 */
#include "semver.hpp"

#include <algorithm>
#include <charconv>
#include <tuple>

namespace telvy::core {

namespace {

bool is_digits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_identifier(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    });
}

std::vector<std::string_view> split(std::string_view s, char separator)
{
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        auto end = s.find(separator, start);
        // "a..b" gives ["a", "", "b"] and "" gives [""], so empty parts reach callers, which
        // reject them.
        parts.push_back(s.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

Result<std::uint64_t> parse_number(std::string_view s, std::string_view what)
{
    std::uint64_t value = 0;
    if (!is_digits(s))
        return Error{"invalid " + std::string(what) + " version number: \"" + std::string(s) + "\""};
    // "0" is allowed, but "01" is not.
    if (s.size() > 1 && s.front() == '0')
        return Error{"invalid leading zero in " + std::string(what) + " version number"};
    // is_digits has already ensured digits only. from_chars therefore fails only when the value
    // exceeds 18446744073709551615.
    if (std::from_chars(s.data(), s.data() + s.size(), value).ec != std::errc{})
        return Error{"value of " + std::string(what) + " version number exceeds u64::MAX"};
    return value;
}

std::strong_ordering compare_identifier(const std::string& a, const std::string& b)
{
    const bool a_numeric = is_digits(a);
    const bool b_numeric = is_digits(b);
    if (a_numeric && b_numeric) {
        // parse rejects numeric identifiers with leading zeros, so a longer one is larger: "9" <
        // "10". Same-length ones compare as text.
        if (auto by_length = a.size() <=> b.size(); by_length != 0)
            return by_length;
        return a.compare(b) <=> 0;
    }
    if (a_numeric != b_numeric)
        return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.compare(b) <=> 0;
}

}

Result<SemVer> SemVer::parse(std::string_view text)
{
    if (text.starts_with('v'))
        text.remove_prefix(1);
    if (text.empty())
        return Error{"empty string, expected a semver version"};

    SemVer version;
    // '+' is split first, so a hyphen in the build stays there: "1.0.0-rc.1+b-2" gives build "b-2"
    // and pre-release ["rc", "1"].
    if (auto plus = text.find('+'); plus != std::string_view::npos) {
        version.build = text.substr(plus + 1);
        for (auto part : split(version.build, '.'))
            if (!is_identifier(part))
                return Error{"invalid build metadata: \"" + version.build + "\""};
        text = text.substr(0, plus);
    }
    // Only the first dash splits; later dashes belong to identifiers, so "1.0.0-rc-1" gives the
    // pre-release ["rc-1"].
    if (auto dash = text.find('-'); dash != std::string_view::npos) {
        for (auto part : split(text.substr(dash + 1), '.')) {
            if (!is_identifier(part) || (is_digits(part) && part.size() > 1 && part.front() == '0'))
                return Error{"invalid pre-release identifier: \"" + std::string(part) + "\""};
            version.pre_release.emplace_back(part);
        }
        text = text.substr(0, dash);
    }

    auto numbers = split(text, '.');
    if (numbers.size() != 3)
        return Error{"expected major.minor.patch, found \"" + std::string(text) + "\""};
    static constexpr std::string_view names[] = {"major", "minor", "patch"};
    std::uint64_t* fields[] = {&version.major, &version.minor, &version.patch};
    for (std::size_t i = 0; i < 3; ++i) {
        auto number = parse_number(numbers[i], names[i]);
        if (!number)
            return number.error();
        *fields[i] = *number;
    }
    return version;
}

std::string SemVer::to_string() const
{
    // The "v" is not written back, and leading zeros cannot occur, so parsing this text gives the
    // same fields.
    auto text = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    for (std::size_t i = 0; i < pre_release.size(); ++i)
        text += (i == 0 ? "-" : ".") + pre_release[i];
    if (!build.empty())
        text += "+" + build;
    return text;
}

std::strong_ordering SemVer::operator<=>(const SemVer& other) const
{
    if (auto c = std::tie(major, minor, patch) <=> std::tie(other.major, other.minor, other.patch); c != 0)
        return c;
    // A release ranks above its pre-release. The release's empty() is true, and true > false, so
    // 1.0.0 > 1.0.0-alpha.
    if (pre_release.empty() || other.pre_release.empty())
        return pre_release.empty() <=> other.pre_release.empty();
    for (std::size_t i = 0; i < std::min(pre_release.size(), other.pre_release.size()); ++i)
        if (auto c = compare_identifier(pre_release[i], other.pre_release[i]); c != 0)
            return c;
    // When one list is a prefix of the other, the longer ranks higher: 1.0.0-alpha <
    // 1.0.0-alpha.1.
    return pre_release.size() <=> other.pre_release.size();
}

} // namespace telvy::core
