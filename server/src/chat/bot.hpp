#pragma once
// What the site's bot says on its own: the FAQ reply that a visitor's message calls for.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace telvy::chat {

// The reply of the first FAQ rule with a keyword that the message contains (ignoring ASCII case).
std::optional<std::string> faq_reply(const nlohmann::json& bot, const std::string& message);

} // namespace telvy::chat
