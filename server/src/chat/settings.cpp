// Workspace, sites (with their widget and bot settings) and business hours.
#include "chat/api_error.hpp"
#include "chat/business_hours.hpp"
#include "chat/chat_service.hpp"
#include "chat/json_input.hpp"
#include "chat/secrets.hpp"

#include <regex>

namespace telvy::chat {

namespace {
// A site id is 1 to 64 ASCII letters, digits, underscores or hyphens; regex_match requires the
// whole string to fit.
bool is_site_id(const std::string& id) {
    static const std::regex pattern("[A-Za-z0-9_-]{1,64}");
    return std::regex_match(id, pattern);
}

// A slug is lowercase alphanumeric runs joined by single hyphens, at most 48 bytes: "acme-help"
// passes, while "-acme", "acme--help" and "Acme" fail.
bool is_slug(const std::string& slug) {
    static const std::regex pattern("[a-z0-9]+(-[a-z0-9]+)*");
    return slug.size() <= 48 && std::regex_match(slug, pattern);
}

std::vector<std::string> valid_origins(const std::vector<std::string>& lines) {
    static const std::regex pattern(R"(https?://[A-Za-z0-9.-]+(:[0-9]{1,5})?)");
    std::vector<std::string> origins;
    for (const auto& line : lines) {
        auto origin = trim(line);
        while (!origin.empty() && origin.back() == '/')
            origin.pop_back();
        if (origin.empty())
            continue;
        if (!std::regex_match(origin, pattern))
            throw bad_request("허용 도메인은 https://example.com 같은 형식이어야 합니다: " + origin);
        origins.push_back(ascii_lower(origin));
    }
    return origins;
}

// The widget's look: an open object; the members the widget reads must have their types.
json valid_widget(const json& widget) {
    // The optional_string calls whose results are dropped still throw when a member has the wrong
    // type or is too long.
    require_object(widget, "'widget'");
    static const std::regex color("#[0-9A-Fa-f]{6}");
    if (auto c = optional_string(widget, "primaryColor", 16); c && !std::regex_match(*c, color))
        throw bad_request("'primaryColor'는 #rrggbb 형식이어야 합니다");
    if (auto p = optional_string(widget, "position", 4);
        p && *p != "br" && *p != "bl" && *p != "tr" && *p != "tl")
        throw bad_request("'position'은 br, bl, tr, tl 중 하나여야 합니다");
    optional_string(widget, "bubbleIcon", 64);
    optional_string(widget, "greetingTitle", 200);
    optional_string(widget, "greetingSubtitle", 400);
    // An uploaded logo is at most 512 KB, so its data: URL at most about 700 KB.
    if (auto logo = optional_string(widget, "logoUrl", 720 * 1024);
        logo && !logo->empty() && logo->rfind("data:image/", 0) != 0)
        throw bad_request("'logoUrl'은 이미지의 data: URL이어야 합니다");
    // The object is returned unchanged, so members the widget does not read are stored too; an
    // empty or absent logoUrl passes the check above.
    return widget;
}

json valid_bot(const json& bot) {
    require_object(bot, "'bot'");
    optional_string(bot, "greetingMessage", 2000);
    optional_string(bot, "afterHoursMessage", 2000);
    // Like the widget, the bot object is only checked, never rewritten; prechat, its fields list
    // and faq may each be absent or null.
    if (auto prechat = bot.find("prechat"); prechat != bot.end() && !prechat->is_null()) {
        require_object(*prechat, "'prechat'");
        optional_bool(*prechat, "enabled");
        optional_string(*prechat, "intro", 2000);
        optional_string(*prechat, "submitLabel", 100);
        if (auto fields = prechat->find("fields"); fields != prechat->end() && !fields->is_null()) {
            if (!fields->is_array())
                throw bad_request("'fields' 항목은 목록이어야 합니다");
            for (const auto& field : *fields) {
                require_object(field, "사전 설문 항목");
                optional_string(field, "key", 100);
                optional_string(field, "label", 200);
                // A field without a type counts as text; only text, email and select are allowed.
                auto type = optional_string(field, "type", 16).value_or("text");
                if (type != "text" && type != "email" && type != "select")
                    throw bad_request("사전 설문 항목의 'type'은 text, email, select 중 하나여야 합니다");
                optional_bool(field, "required");
                optional_string_list(field, "options");
            }
        }
    }
    if (auto faq = bot.find("faq"); faq != bot.end() && !faq->is_null()) {
        if (!faq->is_array())
            throw bad_request("'faq' 항목은 목록이어야 합니다");
        for (const auto& rule : *faq) {
            require_object(rule, "FAQ 항목");
            optional_string_list(rule, "patterns");
            optional_string(rule, "reply", 4000);
        }
    }
    return bot;
}

json workspace_record(db::statement& st) {
    // The indices follow the SELECT in workspace(): id, name, slug, plan, owner_email, created_at.
    return {{"id", st.text(0)},   {"name", st.text(1)},       {"slug", st.text(2)},
            {"plan", st.text(3)}, {"ownerEmail", st.text(4)}, {"createdAt", format_timestamp(st.integer(5))}};
}

constexpr const char* site_columns = "id, name, license_key, allowed_origins, widget, bot, created_at";

// allowed_origins, widget and bot are stored as JSON text and parsed back into nested values here;
// the indices follow site_columns.
json site_record(db::statement& st) {
    return {{"id", st.text(0)},
            {"name", st.text(1)},
            {"licenseKey", st.text(2)},
            {"allowedOrigins", json::parse(st.text(3))},
            {"widget", json::parse(st.text(4))},
            {"bot", json::parse(st.text(5))},
            {"createdAt", format_timestamp(st.integer(6))}};
}
} // namespace

json chat_service::workspace(const agent_session& who) {
    auto st = m_db.query("SELECT id, name, slug, plan, owner_email, created_at FROM workspaces WHERE id = ?",
                         who.workspace_id);
    st.step();
    return workspace_record(st);
}

json chat_service::update_workspace(const agent_session& who, const json& body) {
    require_object(body);
    auto name = required_text(body, "name", 100);
    // The slug is trimmed before validation, so " acme " is stored as "acme".
    auto slug = trim(required_string(body, "slug", 100));
    if (!is_slug(slug))
        throw bad_request("슬러그는 영문 소문자, 숫자, 하이픈만 쓸 수 있습니다");
    // "demo" is kept for the demo workspace that --demo seeds.
    if (m_db.query("SELECT 1 FROM workspaces WHERE slug = ? AND id <> ?", slug, who.workspace_id).step() ||
        (slug == "demo" &&
         !m_db.query("SELECT 1 FROM workspaces WHERE slug = 'demo' AND id = ?", who.workspace_id).step()))
        throw conflict("이미 사용 중인 슬러그입니다");
    m_db.run("UPDATE workspaces SET name = ?, slug = ? WHERE id = ?", name, slug, who.workspace_id);
    return workspace(who);
}

json chat_service::site_row(const std::string& workspace_id, const std::string& id) {
    auto st =
        m_db.query(std::string("SELECT ") + site_columns + " FROM sites WHERE workspace_id = ? AND id = ?",
                   workspace_id, id);
    // Scoping by workspace_id makes a site of another workspace report as not found.
    if (!st.step())
        throw not_found("사이트를 찾을 수 없습니다");
    return site_record(st);
}

json chat_service::list_sites(const agent_session& who) {
    // (id <> 'default') is 0 for the default site, so it sorts first; the rest follow by creation
    // time, then id.
    auto st = m_db.query(std::string("SELECT ") + site_columns +
                             " FROM sites WHERE workspace_id = ? ORDER BY (id <> 'default'), created_at, id",
                         who.workspace_id);
    json sites = json::array();
    while (st.step())
        sites.push_back(site_record(st));
    return sites;
}

json chat_service::site(const agent_session& who, const std::string& id) {
    return site_row(who.workspace_id, id);
}

json chat_service::upsert_site(const agent_session& who, const std::string& id, const json& body) {
    // Every input is validated before the database is touched, so a rejected request changes
    // nothing.
    if (!is_site_id(id))
        throw bad_request("사이트 ID는 영문, 숫자, 하이픈, 밑줄로 64자까지 쓸 수 있습니다");
    require_object(body);
    auto name = optional_string(body, "name", 100);
    auto origins = optional_string_list(body, "allowedOrigins");
    std::optional<json> widget, bot;
    if (auto w = body.find("widget"); w != body.end() && !w->is_null())
        widget = valid_widget(*w);
    if (auto b = body.find("bot"); b != body.end() && !b->is_null())
        bot = valid_bot(*b);
    std::optional<std::string> origins_text;
    // Origins are normalised and stored as JSON text; a given empty list is stored as [] and
    // replaces the earlier origins.
    if (origins)
        origins_text = json(valid_origins(*origins)).dump();

    bool exists =
        m_db.query("SELECT 1 FROM sites WHERE workspace_id = ? AND id = ?", who.workspace_id, id).step();
    if (exists) {
        // coalesce keeps the current column wherever the body left a member absent or null, so a
        // partial body changes only what it names; a given widget or bot replaces the stored
        // object whole rather than merging into it.
        m_db.run("UPDATE sites SET name = coalesce(?, name), allowed_origins = coalesce(?, allowed_origins), "
                 "widget = coalesce(?, widget), bot = coalesce(?, bot) WHERE workspace_id = ? AND id = ?",
                 name ? std::optional<std::string>(trim(*name)) : std::nullopt, origins_text,
                 widget ? std::optional<std::string>(widget->dump()) : std::nullopt,
                 bot ? std::optional<std::string>(bot->dump()) : std::nullopt, who.workspace_id, id);
    } else {
        // A new site takes its id as name when none is given, gets a fresh licence key, and starts
        // with no origins and empty widget and bot objects; the update branch never touches the
        // key.
        m_db.run("INSERT INTO sites (workspace_id, id, name, license_key, allowed_origins, widget, bot, "
                 "created_at) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                 who.workspace_id, id, name ? trim(*name) : id, new_license_key(),
                 origins_text.value_or("[]"), widget.value_or(json::object()).dump(),
                 bot.value_or(json::object()).dump(), now());
    }
    // Reading back through site_row returns the values as stored after normalisation.
    return site_row(who.workspace_id, id);
}

void chat_service::remove_site(const agent_session& who, const std::string& id) {
    // The default site is refused before any delete; another id that matches no row of the
    // workspace reports not found.
    if (id == "default")
        throw conflict("기본 사이트는 삭제할 수 없습니다");
    if (m_db.run("DELETE FROM sites WHERE workspace_id = ? AND id = ?", who.workspace_id, id) == 0)
        throw not_found("사이트를 찾을 수 없습니다");
}

json chat_service::business_hours(const agent_session& who) {
    auto st = m_db.query("SELECT business_hours FROM workspaces WHERE id = ?", who.workspace_id);
    st.step();
    // The hours are kept as JSON text and parsed on each read.
    return json::parse(st.text(0));
}

json chat_service::update_business_hours(const agent_session& who, const json& body) {
    // The record that validated_business_hours returns is what gets stored and returned, so later
    // reads match the response.
    auto record = validated_business_hours(body);
    m_db.run("UPDATE workspaces SET business_hours = ? WHERE id = ?", record.dump(), who.workspace_id);
    return record;
}

} // namespace telvy::chat
