#pragma once
// One conversation as stored, with its visitor's name and number; shared by the conversation and visitor
// code.
#include "chat/chat_service.hpp"

namespace telvy::chat {

struct chat_service::conversation_row {
    std::string id, workspace_id, site_id, visitor_id, status;
    std::optional<std::string> assigned_agent_id;
    micros started_at = 0;
    std::optional<micros> closed_at;
    micros last_message_at = 0;
    std::optional<std::string> last_message;
    std::string last_message_sender;
    std::int64_t message_count = 0;
    std::optional<std::string> visitor_name;
    std::int64_t visitor_number = 0;
};

// Conversation states as the server spells them.
namespace status {
inline const std::string queued = "Queued";   // waiting for an agent
inline const std::string pending = "Pending"; // opened outside business hours, waiting for an agent
inline const std::string active = "Active";   // an agent serves it
inline const std::string closed = "Closed";
} // namespace status

// The columns that make a conversation_row, in order, over `conversations c JOIN visitors v`.
inline constexpr const char* conversation_columns =
    "c.id, c.workspace_id, c.site_id, c.visitor_id, c.status, c.assigned_agent_id, c.started_at, "
    "c.closed_at, "
    "c.last_message_at, c.last_message, c.last_message_sender, c.message_count, v.name, v.number";

chat_service::conversation_row read_conversation_row(const db::statement& st);

json message_record(const db::statement& st); // columns: id, conversation_id, sender_type, sender_id,
                                              // sender_name, body, created_at
inline constexpr const char* message_columns =
    "id, conversation_id, sender_type, sender_id, sender_name, body, created_at";

} // namespace telvy::chat
