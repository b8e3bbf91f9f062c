/*
 * Connects the SignalR hub to chat_service. authenticate turns an access token into a principal
 * tagged as agent or visitor. on_connected resolves that principal again and registers the
 * connection with its workspace and allowed sites. invoke then runs the three agent methods for
 * registered connections. A connection whose account cannot be found at connect time is never
 * registered, so its later calls fail as unauthorized. Exceptions from the service become failure
 * results instead of escaping to the transport.
 */
#include "chat/chat_hub.hpp"

#include "chat/api_error.hpp"

namespace telvy::chat {

namespace {
constexpr std::string_view agent_prefix = "agent:";
constexpr std::string_view visitor_prefix = "visitor:";

hub::invocation_result failure(const std::string& error) {
    return {false, nullptr, error};
}

// Also false for a non-array or a too-short array, so callers can index safely once it passes.
bool is_string_at(const nlohmann::json& arguments, std::size_t i) {
    return arguments.is_array() && arguments.size() > i && arguments[i].is_string();
}
} // namespace

chat_hub::chat_hub(chat_service& chat, connection_registry& connections)
    : m_chat(chat), m_connections(connections) {}

std::optional<hub::principal> chat_hub::authenticate(const std::string& access_token) {
    // Agent tokens are tried first. The prefix records which kind matched, so on_connected knows
    // which table to read.
    if (auto agent = m_chat.agent_by_token(access_token))
        return hub::principal{std::string(agent_prefix) + agent->agent_id};
    if (auto visitor = m_chat.visitor_by_token(access_token))
        return hub::principal{std::string(visitor_prefix) + visitor->visitor_id};
    return std::nullopt;
}

void chat_hub::on_connected(const hub::connection_id& id, const hub::principal& who) {
    // rfind at position 0 is a prefix test; a user matching neither prefix is left unregistered.
    if (who.user.rfind(agent_prefix, 0) == 0) {
        auto agent = m_chat.agent_by_id(who.user.substr(agent_prefix.size()));
        if (!agent)
            return;
        m_connections.add(
            id, {hub_member::kind::agent, agent->workspace_id, agent->agent_id, agent->allowed_site_ids});
        m_connections.send(id, "Joined",
                           nlohmann::json::array({{{"agentId", agent->agent_id}, {"name", agent->name}}}));
    } else if (who.user.rfind(visitor_prefix, 0) == 0) {
        auto visitor = m_chat.visitor_by_id(who.user.substr(visitor_prefix.size()));
        if (!visitor)
            return;
        m_connections.add(id, {hub_member::kind::visitor, visitor->workspace_id, visitor->visitor_id, {}});
        m_connections.send(id, "Joined", nlohmann::json::array({{{"visitorId", visitor->visitor_id}}}));
    }
}

void chat_hub::on_disconnected(const hub::connection_id& id) {
    m_connections.remove(id);
}

hub::invocation_result chat_hub::invoke(const hub::connection_id& id, const std::string& target,
                                        const nlohmann::json& arguments) {
    const hub_member* member = m_connections.find(id);
    // Connections that on_connected did not register end up here.
    if (!member)
        return failure("unauthorized");
    if (member->role != hub_member::kind::agent)
        return failure("방문자는 이 메서드를 호출할 수 없습니다");
    // The agent is reloaded on every call, so a removed account is refused and its current allowed
    // sites are used.
    auto agent = m_chat.agent_by_id(member->id);
    if (!agent)
        return failure("unauthorized");
    try {
        if (target == "SendMessage") {
            if (!is_string_at(arguments, 0) || !is_string_at(arguments, 1))
                return failure("SendMessage에는 대화 ID와 메시지가 필요합니다");
            auto conversation_id = arguments[0].get<std::string>();
            auto outcome = m_chat.agent_send(*agent, conversation_id, arguments[1].get<std::string>());
            // A refused message is reported only to the calling connection as SendRejected, and
            // the call returns an empty result rather than a failure.
            if (auto* rejected = std::get_if<send_rejected>(&outcome))
                m_connections.send(id, "SendRejected",
                                   nlohmann::json::array({{{"conversationId", conversation_id},
                                                           {"reason", rejected->reason}}}));
            return {};
        }
        if (target == "CloseConversation") {
            if (!is_string_at(arguments, 0))
                return failure("CloseConversation에는 대화 ID가 필요합니다");
            m_chat.close_conversation(*agent, arguments[0].get<std::string>());
            return {};
        }
        if (target == "Typing") {
            if (!is_string_at(arguments, 0) || arguments.size() < 2 || !arguments[1].is_boolean())
                return failure("Typing에는 대화 ID와 true/false가 필요합니다");
            m_chat.agent_typing(*agent, arguments[0].get<std::string>(), arguments[1].get<bool>());
            return {};
        }
    } catch (const api_error& e) {
        // api_error messages are meant for users and are passed on as they are; any other
        // exception is reported with a generic message.
        return failure(e.what());
    } catch (const std::exception&) {
        return failure("서버 오류가 발생했습니다");
    }
    // Reached only when no target matched.
    return failure("알 수 없는 메서드입니다: " + target);
}

} // namespace telvy::chat
