#pragma once
// The workspace's business-hours record: defaults, validation and the open/closed decision.
#include "chat/timestamps.hpp"

#include <nlohmann/json.hpp>

namespace telvy::chat {

nlohmann::json default_business_hours();

// Checks a record sent by an agent (throws api_error 400) and yields what is stored: the record with
// its unknown members kept.
nlohmann::json validated_business_hours(const nlohmann::json& record);

// Whether visitors reach the business at `now`. Always true while the record is not enabled.
// A day whose closing time is not after its opening time runs past midnight into the next day.
bool is_within_business_hours(const nlohmann::json& record, micros now);

} // namespace telvy::chat
