/*
 * Picks the bot's automatic answer by scanning the FAQ rules in order. It returns the reply of the
 * first rule with a keyword that appears in the lower-cased message; malformed rules, blank
 * replies and empty keywords are skipped rather than rejected.
 */
#include "chat/bot.hpp"

#include "chat/json_input.hpp"

namespace telvy::chat {

std::optional<std::string> faq_reply(const nlohmann::json& bot, const std::string& message) {
    auto faq = bot.find("faq");
    if (faq == bot.end() || !faq->is_array())
        return std::nullopt;
    auto text = ascii_lower(message);
    for (const auto& rule : *faq) {
        if (!rule.is_object())
            continue;
        auto reply = string_member(rule, "reply");
        if (trim(reply).empty())
            continue;
        auto patterns = rule.find("patterns");
        if (patterns == rule.end() || !patterns->is_array())
            continue;
        for (const auto& pattern : *patterns) {
            if (!pattern.is_string())
                continue;
            auto keyword = ascii_lower(trim(pattern.get<std::string>()));
            // An empty keyword is skipped because it would match every message.
            if (!keyword.empty() && text.find(keyword) != std::string::npos)
                return reply;
        }
    }
    return std::nullopt;
}

} // namespace telvy::chat
