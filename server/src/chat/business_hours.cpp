/*
 * Builds, checks and applies a workspace's weekly opening hours. They are stored as JSON with a
 * time zone, an on/off switch and at most one entry per weekday, numbered 0 for Sunday to 6 for
 * Saturday. validated_business_hours is strict and rejects bad input with 400.
 * is_within_business_hours is lenient with stored data, skipping bad entries and falling back to
 * UTC. Times are minutes after midnight in the zone's local time.
 */
#include "chat/business_hours.hpp"

#include "chat/api_error.hpp"
#include "chat/json_input.hpp"

#include <date/tz.h>

#include <array>
#include <chrono>
#include <optional>

namespace telvy::chat {

using json = nlohmann::json;

namespace {
// "HH:MM" to minutes after midnight.
std::optional<int> minutes_of(const std::string& text) {
    if (text.size() != 5 || text[2] != ':')
        return std::nullopt;
    for (int i : {0, 1, 3, 4})
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
    // For example, "09:30" gives 9 × 60 + 30 = 570; "24:00" and "9:30" are refused.
    int h = (text[0] - '0') * 10 + (text[1] - '0');
    int m = (text[3] - '0') * 10 + (text[4] - '0');
    if (h > 23 || m > 59)
        return std::nullopt;
    return h * 60 + m;
}

const date::time_zone* zone_named(const std::string& name) {
    try {
        // locate_zone throws for an unknown name. Returning a null pointer instead lets each
        // caller choose between rejecting and falling back.
        return date::locate_zone(name);
    } catch (const std::exception&) {
        return nullptr;
    }
}

struct day_span {
    bool enabled = false;
    int open = 0;
    int close = 0;
};
} // namespace

json default_business_hours() {
    json schedule = json::array();
    for (int day = 0; day < 7; ++day) {
        bool weekday = day >= 1 && day <= 5;
        // Monday to Friday are open 09:00–18:00. The record starts disabled, so visitors count as
        // within hours until an agent turns it on.
        schedule.push_back({{"day", day}, {"open", "09:00"}, {"close", "18:00"}, {"enabled", weekday}});
    }
    return {
        {"timeZone", "Asia/Seoul"},
        {"enabled", false},
        {"schedule", schedule},
        {"offlineGreeting", "지금은 상담 시간이 아닙니다. 메시지를 남겨 주시면 영업시간에 답변드릴게요."}};
}

json validated_business_hours(const json& record) {
    require_object(record);
    // Copying the input keeps any members not checked here. The zone and switch are then
    // overwritten with their validated values.
    json out = record;
    auto zone = required_text(record, "timeZone", 64);
    if (!zone_named(zone))
        throw bad_request("알 수 없는 시간대입니다: " + zone);
    out["timeZone"] = zone;
    out["enabled"] = required_bool(record, "enabled");
    auto schedule = record.find("schedule");
    if (schedule == record.end() || !schedule->is_array())
        throw bad_request("'schedule' 항목은 요일별 영업시간 목록이어야 합니다");
    // Fewer than seven entries are allowed; a missing day is treated as closed when hours are
    // evaluated.
    if (schedule->size() > 7)
        throw bad_request("'schedule' 항목은 7개를 넘을 수 없습니다");
    std::array<bool, 7> seen{};
    for (const auto& entry : *schedule) {
        require_object(entry, "'schedule' 항목");
        auto day = optional_integer(entry, "day");
        if (!day || *day < 0 || *day > 6)
            throw bad_request("'day'는 0(일요일)부터 6(토요일)까지입니다");
        if (seen[*day])
            throw bad_request("같은 요일이 두 번 있습니다");
        seen[*day] = true;
        // Open and close are checked only for format and stored as sent. A close at or before the
        // open time is accepted as an overnight span.
        for (const char* name : {"open", "close"})
            if (!minutes_of(required_string(entry, name, 5)))
                throw bad_request(std::string("'") + name + "' 시각은 HH:MM 형식이어야 합니다");
        required_bool(entry, "enabled");
    }
    out["offlineGreeting"] = optional_string(record, "offlineGreeting", 2000).value_or("");
    return out;
}

bool is_within_business_hours(const json& record, micros now) {
    if (!record.value("enabled", false))
        return true;
    const date::time_zone* zone = zone_named(record.value("timeZone", std::string("UTC")));
    if (!zone)
        zone = date::locate_zone("UTC");
    std::array<day_span, 7> days{};
    for (const auto& entry : record.value("schedule", json::array())) {
        int day = entry.value("day", -1);
        auto open = minutes_of(entry.value("open", std::string()));
        auto close = minutes_of(entry.value("close", std::string()));
        if (day < 0 || day > 6 || !open || !close)
            continue;
        days[day] = {entry.value("enabled", false), *open, *close};
    }
    using namespace std::chrono;
    // now is read as microseconds since the Unix epoch in UTC and converted to local wall time in
    // the zone.
    auto local = zone->to_local(sys_time<microseconds>(microseconds(now)));
    auto local_day = floor<date::days>(local);
    // c_encoding numbers Sunday 0 to Saturday 6, matching the schedule's day numbers.
    int weekday = static_cast<int>(date::weekday(local_day).c_encoding());
    int minute = static_cast<int>(duration_cast<minutes>(local - local_day).count());

    const day_span& today = days[weekday];
    if (today.enabled) {
        // Equal times also count as overnight: 09:00–09:00 is open from 09:00 until 09:00 the next
        // day.
        bool overnight = today.close <= today.open;
        if (minute >= today.open && (overnight || minute < today.close))
            return true;
    }
    const day_span& yesterday = days[(weekday + 6) % 7];
    // Covers the tail of yesterday's overnight span. With Friday 22:00–02:00, Saturday at 01:30 is
    // minute 90, which is below 120, so it is open whatever Saturday's own entry says.
    return yesterday.enabled && yesterday.close <= yesterday.open && minute < yesterday.close;
}

} // namespace telvy::chat
