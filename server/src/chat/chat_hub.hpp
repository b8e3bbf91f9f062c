#pragma once
// The chat hub's logic behind the SignalR transports: who may connect, and the agents' three methods.
#include "chat/chat_service.hpp"
#include "chat/connection_registry.hpp"
#include "hub/hub_service.hpp"

namespace telvy::chat {

class chat_hub : public hub::hub_service {
  public:
    chat_hub(chat_service& chat, connection_registry& connections);

    std::optional<hub::principal> authenticate(const std::string& access_token) override;
    void on_connected(const hub::connection_id& id, const hub::principal& who) override;
    void on_disconnected(const hub::connection_id& id) override;
    hub::invocation_result invoke(const hub::connection_id& id, const std::string& target,
                                  const nlohmann::json& arguments) override;

  private:
    chat_service& m_chat;
    connection_registry& m_connections;
};

} // namespace telvy::chat
