#pragma once
// The REST API under /api/: the agents' endpoint catalogue, sign-up and login, and the visitor API.
#include "api/http_util.hpp"
#include "chat/chat_service.hpp"

#include <functional>

namespace telvy::api {

class rest_api {
  public:
    explicit rest_api(chat::chat_service& chat);
    app_response handle(const app_request& req, const net::request_context& context,
                        const target_parts& target);

    struct call;
    enum class access { anyone, agent, visitor };
    struct route {
        http::verb method;
        std::vector<std::string> pattern; // "{}" matches any one segment
        access who;
        std::function<app_response(call&)> run;
    };

  private:
    app_response dispatch(const app_request& req, const net::request_context& context,
                          const target_parts& target);

    chat::chat_service& m_chat;
    std::vector<route> m_routes;
};

} // namespace telvy::api
