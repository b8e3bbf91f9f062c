#pragma once
// Everything the server answers outside /api/ and the hub: the console build under /console/, the widget
// script, the demo page and the favicon.
#include "api/http_util.hpp"
#include "db/sqlite.hpp"

#include <filesystem>
#include <optional>

namespace telvy::web {

class static_site {
  public:
    static_site(db::database& db, std::optional<std::filesystem::path> console_dir);
    api::app_response handle(const api::app_request& req, const api::target_parts& target);

  private:
    api::app_response console_file(const api::app_request& req, const std::vector<std::string>& segments);
    api::app_response demo_page(const api::app_request& req);

    db::database& m_db;
    std::optional<std::filesystem::path> m_console_dir;
};

} // namespace telvy::web
