#pragma once
// The demo workspace that `telvy-server --demo` seeds: agents, two sites, macros, hours, a blacklist and
// conversations in every state.
#include "chat/chat_service.hpp"

#include <string>
#include <vector>

namespace telvy::chat {

struct demo_workspace {
    std::string name;
    std::vector<std::string> agent_emails; // the owner first
    bool created = false;                  // false: it existed and only its passwords were set
};

// Creates the demo workspace once; on later runs sets every demo agent's password to `password`.
demo_workspace seed_demo(chat_service& chat, const std::string& password);

} // namespace telvy::chat
