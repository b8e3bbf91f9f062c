// Timestamps on the wire and the business-hours decision.
#include "chat/business_hours.hpp"
#include "chat/timestamps.hpp"

#include <gtest/gtest.h>

namespace telvy::chat {
namespace {

TEST(timestamps, format_and_parse_round_trip) {
    auto t = parse_timestamp("2026-12-14T03:00:00.123456Z");
    ASSERT_TRUE(t);
    EXPECT_EQ(format_timestamp(*t), "2026-12-14T03:00:00.123456Z");
    // A +09:00 offset parses to the same instant as the UTC time nine hours earlier, and a
    // fraction of .5 is 500000 microseconds.
    EXPECT_EQ(parse_timestamp("2026-12-14T12:00:00+09:00"), parse_timestamp("2026-12-14T03:00:00Z"));
    EXPECT_EQ(*parse_timestamp("2026-12-14T03:00:00.5Z") - *parse_timestamp("2026-12-14T03:00:00Z"), 500000);
    // Rejected inputs: empty or free text, an out-of-range month, a date without a time, a dot
    // with no digits, trailing text after Z, and a day the month does not have.
    for (const char* bad : {"", "yesterday", "2026-13-01T00:00:00Z", "2026-12-14", "2026-12-14T03:00:00.Z",
                            "2026-12-14T03:00:00Zjunk", "2026-02-30T00:00:00Z"})
        EXPECT_FALSE(parse_timestamp(bad)) << bad;
}

// Builds an enabled business-hours record for one zone and schedule, with an empty offline
// greeting.
nlohmann::json hours(const std::string& zone, nlohmann::json schedule) {
    return {{"timeZone", zone}, {"enabled", true}, {"schedule", schedule}, {"offlineGreeting", ""}};
}

TEST(business_hours, open_and_closed_times) {
    auto weekdays = default_business_hours()["schedule"]; // Mon-Fri 09:00-18:00
    auto overnight =
        nlohmann::json::array({{{"day", 5}, {"open", "22:00"}, {"close", "02:00"}, {"enabled", true}}});
    // Each instant is given in UTC and judged in the record's zone. The opening minute is in and
    // the closing minute is out, an overnight span still counts on the following morning until its
    // close, and an empty schedule is never open.
    struct {
        nlohmann::json record;
        const char* at;
        bool open;
    } cases[] = {
        {hours("Asia/Seoul", weekdays), "2026-12-14T00:00:00Z", true},  // Mon 09:00 Seoul
        {hours("Asia/Seoul", weekdays), "2026-12-13T23:59:00Z", false}, // Mon 08:59 Seoul
        {hours("Asia/Seoul", weekdays), "2026-12-14T09:00:00Z",
         false}, // Mon 18:00 Seoul: closing time is out
        {hours("Asia/Seoul", weekdays), "2026-12-19T03:00:00Z", false},      // Sat noon
        {hours("America/New_York", weekdays), "2026-12-14T15:00:00Z", true}, // Mon 10:00 New York
        {hours("America/New_York", weekdays), "2026-12-14T03:00:00Z", false},
        {hours("UTC", overnight), "2026-12-18T23:00:00Z", true}, // Fri 23:00
        {hours("UTC", overnight), "2026-12-19T01:30:00Z", true}, // Sat 01:30, Friday's span
        {hours("UTC", overnight), "2026-12-19T02:00:00Z", false},
        {hours("UTC", overnight), "2026-12-18T21:59:00Z", false},
        {hours("UTC", nlohmann::json::array()), "2026-12-18T12:00:00Z", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_within_business_hours(c.record, *parse_timestamp(c.at)), c.open)
            << c.record["timeZone"] << ' ' << c.at;
    auto off = hours("UTC", nlohmann::json::array());
    // With enabled set to false, the answer is open for any instant, here time 0.
    off["enabled"] = false;
    EXPECT_TRUE(is_within_business_hours(off, 0));
}

TEST(business_hours, validation_keeps_unknown_members) {
    auto record = default_business_hours();
    record["note"] = "kept";
    EXPECT_EQ(validated_business_hours(record)["note"], "kept");
}

} // namespace
} // namespace telvy::chat
