#pragma once
// Who is calling: an agent (by its bearer token) or a visitor (by its visitor token).
#include <algorithm>
#include <string>
#include <vector>

namespace telvy::chat {

struct agent_session {
    std::string workspace_id;
    std::string agent_id;
    std::string name;
    std::string token_digest;
    std::vector<std::string> allowed_site_ids; // empty: every site

    bool may_serve(const std::string& site_id) const {
        return allowed_site_ids.empty() ||
               std::find(allowed_site_ids.begin(), allowed_site_ids.end(), site_id) != allowed_site_ids.end();
    }
};

struct visitor_session {
    std::string workspace_id;
    std::string site_id;
    std::string visitor_id;
};

} // namespace telvy::chat
