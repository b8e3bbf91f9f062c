/*
 * Fills a workspace with demo data: a second site, three more agents with site limits, macros,
 * blacklist entries, visitors, conversations with their messages, and notes. seed_demo is the
 * entry point. If a demo workspace owned by the first demo agent's email already exists, it only
 * resets every demo agent's password. Otherwise it creates the workspace through chat_service and
 * writes the rest in one transaction. A local seeder object holds the database and workspace id,
 * so each insert helper takes only the row's own values. Every time is an offset from one clock
 * reading, so the data looks recent whenever it is seeded.
 */
#include "chat/demo_seed.hpp"

#include "chat/business_hours.hpp"
#include "chat/conversation_row.hpp"
#include "chat/secrets.hpp"

namespace telvy::chat {

namespace {
// micros counts microseconds, so a minute is 60,000,000 of them; the hour and day constants are
// built from it.
constexpr micros minute = 60'000'000;
constexpr micros hour = 60 * minute;
constexpr micros day = 24 * hour;

const char* const workspace_name = "텔비 데모 쇼핑몰";

// One demo agent account. An empty sites list lets the agent serve every site, which matches how
// the registry and the conversation list treat an empty list.
struct demo_agent {
    const char* email;
    const char* name;
    int max_concurrent;
    std::vector<std::string> sites;
};

// The first entry is the workspace owner; create_workspace makes that agent, and its email is also
// what identifies an existing demo workspace. Only the last two entries are limited to a single
// site each.
const std::vector<demo_agent> demo_agents = {
    {"minji@demo.example", "김민지", 5, {}},
    {"seojun@demo.example", "이서준", 3, {}},
    {"jiwoo@demo.example", "박지우", 4, {"blog"}},
    {"doyun@demo.example", "최도윤", 2, {"default"}},
};

// Bot settings for the default site: greeting, after-hours text, a pre-chat form with one required
// field, and FAQ entries that map phrase patterns to a reply. The seeded conversations reuse these
// texts as System lines.
json shop_bot() {
    return {{"greetingMessage", "안녕하세요! 텔비 쇼핑 고객센터입니다. 무엇을 도와드릴까요? 😊"},
            {"afterHoursMessage",
             "지금은 상담 시간이 아니에요. 남겨주신 메시지는 영업시간(평일 09:00~18:00, 토요일 "
             "10:00~14:00)에 확인하고 바로 답변드릴게요."},
            {"prechat",
             {{"enabled", true},
              {"intro", "빠른 상담을 위해 이름과 문의 유형을 알려주세요."},
              {"submitLabel", "채팅 시작"},
              {"fields",
               json::array({{{"key", "name"}, {"label", "이름"}, {"type", "text"}, {"required", true}},
                            {{"key", "email"}, {"label", "이메일"}, {"type", "email"}, {"required", false}},
                            {{"key", "topic"},
                             {"label", "문의 유형"},
                             {"type", "select"},
                             {"required", false},
                             {"options", {"주문/배송", "교환/반품", "결제", "기타"}}}})}}},
            {"faq", json::array(
                        {{{"patterns", {"배송", "언제 와"}},
                          {"reply", "주문하신 상품은 결제 후 1~2영업일 안에 출고되고, 출고 후 보통 1~2일이면 "
                                    "받아보실 수 있어요. 송장 번호는 마이페이지 > 주문 내역에서 확인할 수 "
                                    "있습니다."}},
                         {{"patterns", {"환불", "반품"}},
                          {"reply", "반품은 상품을 받으신 날부터 7일 안에 마이페이지 > 주문 내역에서 신청할 "
                                    "수 있어요. 환불은 반품 상품을 확인한 뒤 3영업일 안에 처리됩니다."}},
                         {{"patterns", {"상담 시간", "영업시간"}},
                          {"reply", "상담 시간은 평일 오전 9시부터 오후 6시까지, 토요일은 오전 10시부터 오후 "
                                    "2시까지예요."}}})}};
}

// The blog site's bot has an empty after-hours message and a disabled pre-chat form with no
// fields.
json blog_bot() {
    return {
        {"greetingMessage", "반가워요! 텔비 블로그 편집팀이에요. 궁금한 점을 남겨주세요."},
        {"afterHoursMessage", ""},
        {"prechat", {{"enabled", false}, {"intro", ""}, {"submitLabel", ""}, {"fields", json::array()}}},
        {"faq",
         json::array(
             {{{"patterns", {"협업", "제휴"}},
               {"reply", "협업 제안은 partners@demo.example 으로 보내주시면 3영업일 안에 회신드려요."}}})}};
}

// Starts from the default schedule, turns business hours on, and replaces entry 6 of the schedule
// with a 10:00 to 14:00 window.
json shop_hours() {
    auto hours = default_business_hours();
    hours["enabled"] = true;
    hours["schedule"][6] = {{"day", 6}, {"open", "10:00"}, {"close", "14:00"}, {"enabled", true}};
    return hours;
}

// Bound to one workspace. Every helper writes rows directly with SQL and sends no events to
// connected clients.
class seeder {
  public:
    seeder(db::database& db, std::string workspace_id) : m_db(db), m_ws(std::move(workspace_id)) {}

    std::string visitor(const std::string& site, const char* name, const char* email, const char* url,
                        const char* ip, micros first_seen, micros last_seen) {
        auto id = new_id("vis_");
        // Increments the workspace counter and returns its value from before the increment, in one
        // statement. For example, a counter of 5 gives this visitor number 5 and leaves 6 for the
        // next one.
        auto st =
            m_db.query("UPDATE workspaces SET next_visitor_number = next_visitor_number + 1 WHERE id = ? "
                       "RETURNING next_visitor_number - 1",
                       m_ws);
        st.step();
        auto number = st.integer(0);
        // A null C string becomes nullopt, which is stored as SQL NULL.
        auto opt = [](const char* s) { return s ? std::optional<std::string>(s) : std::nullopt; };
        m_db.run(
            "INSERT INTO visitors (id, workspace_id, site_id, number, name, email, user_id, current_url, ip, "
            "user_agent, created_at, last_seen_at) VALUES (?, ?, ?, ?, ?, ?, NULL, ?, ?, ?, ?, ?)",
            id, m_ws, site, number, opt(name), opt(email), opt(url), opt(ip),
            "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/131.0 "
            "Safari/537.36",
            first_seen, last_seen);
        return id;
    }

    struct line {
        // Also decides the message's sender_id: the visitor's id, the agent's id, or "bot" for
        // System.
        const char* sender; // "Visitor", "Agent" or "System"
        const char* body;
        micros at;
    };

    // lines must not be empty, because front() and back() set started_at and the last-message
    // summary. agent_id must be set whenever any line comes from an Agent.
    void conversation(const std::string& site, const std::string& visitor_id, const std::string& state,
                      const std::optional<std::string>& agent_id, const std::vector<line>& lines) {
        auto id = new_id("conv_");
        const line& last = lines.back();
        std::optional<micros> closed_at;
        // A closed conversation ends three minutes after its last line.
        if (state == status::closed)
            closed_at = last.at + 3 * minute;
        m_db.run(
            "INSERT INTO conversations (id, workspace_id, site_id, visitor_id, status, assigned_agent_id, "
            "started_at, last_message_at, last_message, last_message_sender, message_count) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            id, m_ws, site, visitor_id, state, agent_id, lines.front().at, last.at, last.body, last.sender,
            static_cast<std::int64_t>(lines.size()));
        if (closed_at)
            m_db.run("UPDATE conversations SET closed_at = ? WHERE id = ?", *closed_at, id);
        // Returns an empty name when no agent with that id exists.
        auto name_of = [this](const std::string& agent) {
            auto st = m_db.query("SELECT name FROM agents WHERE id = ?", agent);
            return st.step() ? st.text(0) : std::string();
        };
        // Messages are inserted with the lines' own times and bypass append_message, so no time is
        // adjusted. The last lines of the seeded conversations below all have different times,
        // which keeps last_message_at unique within the workspace.
        for (const auto& l : lines) {
            std::string sender(l.sender);
            std::string sender_id = sender == "Visitor" ? visitor_id : sender == "Agent" ? *agent_id : "bot";
            std::optional<std::string> sender_name;
            if (sender == "Agent")
                sender_name = name_of(*agent_id);
            m_db.run("INSERT INTO messages (id, conversation_id, sender_type, sender_id, sender_name, body, "
                     "created_at) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?)",
                     new_id("msg_"), id, sender, sender_id, sender_name, l.body, l.at);
        }
    }

    void note(const std::string& visitor_id, const char* author, const char* body, micros at) {
        m_db.run("INSERT INTO notes (id, visitor_id, author_name, body, created_at) VALUES (?, ?, ?, ?, ?)",
                 new_id("note_"), visitor_id, author, body, at);
    }

    // owner may be nullopt; shared decides whether the macro is stored as shared.
    void macro(const std::optional<std::string>& owner, const char* shortcut, const char* title,
               const char* body, bool shared, micros at) {
        m_db.run("INSERT INTO macros (id, workspace_id, owner_agent_id, shortcut, title, body, is_shared, "
                 "updated_at) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                 new_id("mac_"), m_ws, owner, shortcut, title, body, shared, at);
    }

    // reason may be null, as one of the seeded entries shows.
    void block(const char* kind, const char* value, const char* reason, micros at) {
        m_db.run("INSERT INTO blacklist (id, workspace_id, kind, value, reason, created_at) VALUES (?, ?, ?, "
                 "?, ?, ?)",
                 new_id("bl_"), m_ws, kind, value, reason, at);
    }

  private:
    db::database& m_db;
    std::string m_ws;
};

// Hashes the password once per agent and updates by workspace and email. Rerunning with a new
// password changes every demo login, including the owner's.
void set_passwords(db::database& db, const std::string& workspace_id, const std::string& password) {
    for (const auto& agent : demo_agents)
        db.run("UPDATE agents SET password_hash = ? WHERE workspace_id = ? AND email = ?",
               hash_password(password), workspace_id, agent.email);
}
} // namespace

demo_workspace seed_demo(chat_service& chat, const std::string& password) {
    auto& db = chat.db();
    // Agent emails are filled in before the existence check, so both return paths report the same
    // accounts; created stays false when nothing new is written.
    demo_workspace result{workspace_name, {}, false};
    for (const auto& agent : demo_agents)
        result.agent_emails.push_back(agent.email);

    // The existing demo workspace is found by the 'demo' slug together with the owner's email.
    auto existing =
        db.query("SELECT id FROM workspaces WHERE slug = 'demo' AND owner_email = ?", demo_agents[0].email);
    if (existing.step()) {
        set_passwords(db, existing.text(0), password);
        return result;
    }
    auto made =
        chat.create_workspace(workspace_name, demo_agents[0].email, demo_agents[0].name, password, "demo");
    // Read once, so every backdated time below is relative to the same instant.
    micros now = chat.now();
    // Everything written after create_workspace goes into this one transaction, which commits at
    // the end.
    db::transaction tx(db);
    const auto& ws = made.workspace_id;
    db.run("UPDATE workspaces SET plan = 'pro', business_hours = ?, created_at = ? WHERE id = ?",
           shop_hours().dump(), now - 40 * day, ws);
    // Targets the site with id 'default' in the new workspace and gives it its widget look and the
    // shop bot.
    db.run("UPDATE sites SET widget = ?, bot = ? WHERE workspace_id = ? AND id = 'default'",
           json{{"primaryColor", "#5b3df5"},
                {"position", "br"},
                {"bubbleIcon", "💬"},
                {"logoUrl", ""},
                {"greetingTitle", "텔비 쇼핑 고객센터"},
                {"greetingSubtitle", "보통 몇 분 안에 답변드려요"}}
               .dump(),
           shop_bot().dump(), ws);
    // A second site with its own license key, one allowed origin, and the blog bot.
    db.run(
        "INSERT INTO sites (workspace_id, id, name, license_key, allowed_origins, widget, bot, created_at) "
        "VALUES (?, 'blog', '텔비 블로그', ?, ?, ?, ?, ?)",
        ws, new_license_key(), json::array({"https://blog.demo.example"}).dump(),
        json{{"primaryColor", "#0f9d76"},
             {"position", "bl"},
             {"bubbleIcon", "👋"},
             {"greetingTitle", "텔비 블로그"},
             {"greetingSubtitle", "편집팀과 이야기해요"}}
            .dump(),
        blog_bot().dump(), now - 30 * day);

    // agent_ids lines up with demo_agents by index; entry 0 is the owner returned by
    // create_workspace. The other agents are backdated by 30 - i days, so i = 1 gives 29 days ago.
    std::vector<std::string> agent_ids{made.agent_id};
    for (std::size_t i = 1; i < demo_agents.size(); ++i) {
        const auto& a = demo_agents[i];
        agent_ids.push_back(new_id("ag_"));
        db.run("INSERT INTO agents (id, workspace_id, email, name, password_hash, max_concurrent, "
               "allowed_site_ids, "
               "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
               agent_ids.back(), ws, a.email, a.name, hash_password(password), a.max_concurrent,
               json(a.sites).dump(), now - (30 - static_cast<micros>(i)) * day);
    }
    // Only the first two agents own macros or serve the seeded conversations.
    const auto &minji = agent_ids[0], &seojun = agent_ids[1];

    seeder s(db, ws);
    // Four macros are shared, and the last two are stored with the shared flag off.
    s.macro(minji, "hello", "첫 인사", "안녕하세요, 텔비 쇼핑 고객센터입니다. 무엇을 도와드릴까요?", true,
            now - 20 * day);
    s.macro(minji, "thanks", "감사 인사",
            "문의해 주셔서 감사합니다. 좋은 하루 보내세요! 🙂", true, now - 19 * day);
    s.macro(seojun, "shipping", "배송 안내",
            "주문하신 상품은 결제 후 1~2영업일 안에 출고됩니다. 송장 번호는 마이페이지 > 주문 내역에서 "
            "확인하실 수 "
            "있어요.",
            true, now - 12 * day);
    s.macro(seojun, "refund", "환불 안내",
            "반품 상품이 물류센터에 도착하면 3영업일 안에 결제하신 수단으로 환불해 드립니다.", true,
            now - 11 * day);
    s.macro(minji, "order", "주문번호 요청", "확인을 위해 주문번호를 알려주시겠어요?", false, now - 5 * day);
    s.macro(seojun, "wait", "잠시 대기", "확인 중이니 잠시만 기다려 주세요.", false, now - 4 * day);

    // Seeds one blacklist entry of each kind: Ip, Email and Keyword.
    s.block("Ip", "203.0.113.66", "스팸 메시지 반복", now - 9 * day);
    s.block("Email", "spam@spam.example", nullptr, now - 6 * day);
    s.block("Keyword", "도박", "광고성 메시지", now - 3 * day);

    // This visitor gets a closed past conversation and an active current one, so the visitor
    // detail shows a history, a preview and notes.
    auto gildong = s.visitor("default", "홍길동", "gildong@mail.example",
                             "https://shop.demo.example/orders/20261212-0042", "198.51.100.23",
                             now - 12 * day, now - 4 * minute);
    s.conversation(
        "default", gildong, status::closed, seojun,
        {{"System", "안녕하세요! 텔비 쇼핑 고객센터입니다. 무엇을 도와드릴까요? 😊", now - 12 * day},
         {"Visitor", "사이즈 교환하고 싶어요. 270에서 275로요.", now - 12 * day + minute},
         {"Agent", "네, 교환 접수해 드렸어요. 기사님이 내일 회수하러 방문합니다.",
          now - 12 * day + 4 * minute},
         {"Visitor", "감사합니다!", now - 12 * day + 5 * minute}});
    s.conversation(
        "default", gildong, status::active, minji,
        {{"System", "안녕하세요! 텔비 쇼핑 고객센터입니다. 무엇을 도와드릴까요? 😊", now - 25 * minute},
         {"Visitor", "안녕하세요, 주문한 운동화가 아직 안 왔어요.", now - 24 * minute},
         {"System",
          "주문하신 상품은 결제 후 1~2영업일 안에 출고되고, 출고 후 보통 1~2일이면 받아보실 수 있어요. "
          "송장 번호는 마이페이지 > 주문 내역에서 확인할 수 있습니다.",
          now - 24 * minute + 2'000'000},
         {"Agent", "불편을 드려 죄송해요. 확인을 위해 주문번호를 알려주시겠어요?", now - 20 * minute},
         {"Visitor", "20261212-0042 입니다.\n12일에 주문했어요.", now - 4 * minute}});
    s.note(gildong, "이서준", "지난달 사이즈 교환 1회. 응대 만족도 높음.", now - 12 * day + 10 * minute);
    s.note(gildong, "김민지", "배송 지연 건 — 물류팀 확인 요청함. 지연되면 3,000원 쿠폰 안내하기.",
           now - 18 * minute);

    // A null name and email make an anonymous visitor whose name column is NULL.
    auto anon = s.visitor("default", nullptr, nullptr, "https://shop.demo.example/checkout", "192.0.2.14",
                          now - 8 * minute, now - 2 * minute);
    // Queued with no agent, so it has no Agent lines and needs no agent_id.
    s.conversation(
        "default", anon, status::queued, std::nullopt,
        {{"System", "안녕하세요! 텔비 쇼핑 고객센터입니다. 무엇을 도와드릴까요? 😊", now - 3 * minute},
         {"Visitor", "결제가 두 번 된 것 같아요 ㅠㅠ 카드 내역에 같은 금액이 두 번 찍혔어요.",
          now - 2 * minute}});

    auto haneul =
        s.visitor("blog", "김하늘", "haneul@mail.example", "https://blog.demo.example/posts/spring-lookbook",
                  "198.51.100.77", now - 2 * day, now - 9 * minute);
    // A queued conversation on the blog site, so agents limited to the default site neither see it
    // in their list nor receive its events.
    s.conversation(
        "blog", haneul, status::queued, std::nullopt,
        {{"System", "반가워요! 텔비 블로그 편집팀이에요. 궁금한 점을 남겨주세요.", now - 10 * minute},
         {"Visitor", "봄 룩북 글 잘 봤어요! 사진 출처를 표시하고 인용해도 될까요?", now - 9 * minute}});

    auto sujin = s.visitor("default", "이수진", "sujin@mail.example", "https://shop.demo.example/help",
                           "198.51.100.140", now - 14 * hour, now - 14 * hour);
    // A pending conversation whose last line is the after-hours reply.
    s.conversation(
        "default", sujin, status::pending, std::nullopt,
        {{"System", "안녕하세요! 텔비 쇼핑 고객센터입니다. 무엇을 도와드릴까요? 😊", now - 14 * hour},
         {"Visitor", "주말에도 상담 가능한가요? 선물 포장 문의드려요.", now - 14 * hour + minute},
         {"System",
          "지금은 상담 시간이 아니에요. 남겨주신 메시지는 영업시간(평일 09:00~18:00, 토요일 10:00~14:00)에 "
          "확인하고 바로 답변드릴게요.",
          now - 14 * hour + minute + 1'000'000}});

    auto junho = s.visitor("default", "박준호", nullptr, "https://shop.demo.example/orders/20261201-0310",
                           "198.51.100.9", now - 3 * day, now - 3 * day + 20 * minute);
    s.conversation(
        "default", junho, status::closed, seojun,
        {{"System", "안녕하세요! 텔비 쇼핑 고객센터입니다. 무엇을 도와드릴까요? 😊", now - 3 * day},
         {"Visitor", "환불 신청했는데 언제 처리되나요?", now - 3 * day + minute},
         {"System",
          "반품은 상품을 받으신 날부터 7일 안에 마이페이지 > 주문 내역에서 신청할 수 있어요. 환불은 반품 "
          "상품을 확인한 뒤 3영업일 안에 처리됩니다.",
          now - 3 * day + minute + 1'000'000},
         {"Agent", "확인해 보니 오늘 오후에 환불 처리되었습니다. 카드사에 따라 2~3일 걸릴 수 있어요.",
          now - 3 * day + 12 * minute},
         {"Visitor", "빠른 처리 감사합니다 👍", now - 3 * day + 15 * minute}});

    auto yuna =
        s.visitor("default", "정유나", "yuna@mail.example", "https://shop.demo.example/products/linen-shirt",
                  "198.51.100.51", now - hour, now - 40 * minute);
    s.conversation("default", yuna, status::active, seojun,
                   {{"System", "안녕하세요! 텔비 쇼핑 고객센터입니다. 무엇을 도와드릴까요? 😊", now - hour},
                    {"Visitor", "린넨 셔츠 M 사이즈 재입고 예정 있나요?", now - hour + minute},
                    {"Agent", "다음 주 수요일에 재입고 예정이에요. 알림 신청해 드릴까요?", now - 50 * minute},
                    {"Visitor", "네 부탁드려요!", now - 40 * minute}});
    // created is set only after the commit succeeds.
    tx.commit();
    result.created = true;
    return result;
}

} // namespace telvy::chat
