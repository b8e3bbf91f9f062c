#include "core/app_config.hpp"
#include "core/bridge.hpp"
#include "core/capability.hpp"
#include "core/embedded.hpp"
#include "core/host_operations.hpp"
#include "fakes.hpp"

#include <gtest/gtest.h>

using namespace telvy;
using namespace telvy::core;

namespace {

const CallContext main_page{"main", "telvy://app"};

// The shipped configuration and capability, with the host's operations on fake platform parts.
struct Host {
    AppConfig config = *AppConfig::parse(embedded::app_config_json);
    fakes::FakePlatform fake_platform;
    fakes::FakeWindow fake_window;
    std::unique_ptr<Bridge> bridge;

    Host()
    {
        config.server_url = "https://chat.example.com:8443/";
        OperationTable table;
        HostServices services{config, fake_platform, [this](std::string_view label) -> platform::Window* {
                                  return label == "main" ? &fake_window : nullptr;
                              }};
        register_host_operations(table, services);
        table.add_sync(
            "test_command", [](const CallContext&, const Json& args) -> Result<Json> { return args; },
            Grant::NotRequired);
        bridge = std::make_unique<Bridge>(*Capability::load(), std::move(table));
    }

    Result<Json> call(std::string_view message, const CallContext& context = main_page)
    {
        std::optional<Result<Json>> answer;
        bridge->invoke(context, message, [&](Result<Json> result) { answer = std::move(result); });
        EXPECT_TRUE(answer.has_value()) << "no answer for " << message;
        return answer ? *answer : Result<Json>(Error{"no answer"});
    }
};

std::string error_of(const Result<Json>& result) { return result ? "(resolved " + result->dump() + ")" : result.error().message; }

} // namespace

TEST(Capability, GrantsTheConsoleGroupsOnly)
{
    auto capability = Capability::load();
    ASSERT_TRUE(capability) << capability.error().message;
    std::size_t granted = 0;
    for (auto& [group, operations] : capability->groups())
        granted += operations.size();
    EXPECT_EQ(capability->groups().size(), 13u);
    EXPECT_EQ(granted, 116u); // the shell's 115 and app:server_origin
    for (auto operation : {"notification:notify", "notification:is_permission_granted",
                           "notification:request_permission", "updater:check", "updater:download_and_install",
                           "app:server_origin", "shell:open", "window:hide"})
        EXPECT_TRUE(capability->grants(operation)) << operation;
    for (auto operation : {"autostart:enable", "autostart:disable", "autostart:is_enabled", "window:set_size",
                           "window:set_title", "webview:create", "window:create", "shell:execute", "shell:kill"})
        EXPECT_FALSE(capability->grants(operation)) << operation;
    EXPECT_TRUE(capability->allows_window("main"));
    EXPECT_FALSE(capability->allows_window("other"));
    EXPECT_TRUE(capability->allows_origin("telvy://app"));
    EXPECT_FALSE(capability->allows_origin("https://chat.example.com"));
}

TEST(Bridge, ChecksEveryCall)
{
    Host host;
    struct Case {
        std::string message;
        CallContext context;
        std::string error; // empty: resolves
    };
    const Case cases[] = {
        {R"({"operation":"app:server_origin"})", main_page, ""},
        {R"({"operation":"test_command","args":{"count":1}})", main_page, ""},
        {R"({"operation":"autostart:enable","args":{}})", main_page, "operation not permitted: autostart:enable"},
        {R"({"operation":"autostart:is_enabled"})", main_page, "operation not permitted: autostart:is_enabled"},
        {R"({"operation":"window:set_size","args":{"width":1,"height":1}})", main_page,
         "operation not permitted: window:set_size"},
        {R"({"operation":"x:y"})", main_page, "unknown operation: x:y"},
        {R"({"operation":"menu:new"})", main_page, "unknown operation: menu:new"},
        {R"({"operation":"app:server_origin"})", {"main", "https://evil.example"},
         "origin not permitted: https://evil.example"},
        {R"({"operation":"test_command"})", {"main", "null"}, "origin not permitted: null"},
        {R"({"operation":"app:server_origin"})", {"popup", "telvy://app"}, "window not permitted: popup"},
        {R"({"args":{}})", main_page, "bridge call: expected an object with the text member `operation`"},
        {R"(not json)", main_page, "bridge call: expected an object with the text member `operation`"},
        {R"({"operation":"app:version","args":[1]})", main_page,
         "invalid args for `app:version`: expected a JSON object"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.message);
        auto result = host.call(c.message, c.context);
        if (c.error.empty())
            EXPECT_TRUE(result) << error_of(result);
        else
            EXPECT_EQ(error_of(result), c.error);
    }
    EXPECT_FALSE(host.fake_platform.autostart_facility.enabled);
    EXPECT_TRUE(host.fake_window.calls.empty());
}

TEST(Bridge, AnswersWithTheOperationsResult)
{
    Host host;
    EXPECT_EQ(*host.call(R"({"operation":"app:server_origin"})"), "https://chat.example.com:8443");
    EXPECT_EQ(*host.call(R"({"operation":"app:version"})"), "0.1.0");
    EXPECT_EQ(*host.call(R"({"operation":"test_command","args":{"count":3}})"), (Json{{"count", 3}}));
    EXPECT_EQ(*host.call(R"({"operation":"test_command","args":null})"), Json::object());
    EXPECT_EQ(*host.call(R"({"operation":"test_command"})"), Json::object());
}

TEST(Bridge, WindowControlActsOnTheCallingWindow)
{
    Host host;
    EXPECT_TRUE(host.call(R"({"operation":"window:hide"})"));
    EXPECT_FALSE(host.fake_window.visible);
    EXPECT_TRUE(host.call(R"({"operation":"window:close"})"));
    EXPECT_EQ(*host.call(R"({"operation":"window:is_visible"})"), false);
    EXPECT_TRUE(host.call(R"({"operation":"window:show"})"));
    EXPECT_EQ(host.fake_window.calls, (std::vector<std::string>{"hide", "hide", "show"}));
}

TEST(Bridge, ShellOpenOnlyForWebMailAndTelephone)
{
    Host host;
    for (auto address : {"https://telvy.io/help", "http://example.com", "mailto:help@telvy.io", "tel:+8225550100"}) {
        auto message = Json{{"operation", "shell:open"}, {"args", {{"path", address}}}}.dump();
        EXPECT_TRUE(host.call(message)) << address;
    }
    for (auto address : {"file:///etc/passwd", "javascript:alert(1)", "telvy://app/inbox", "https://", "/usr/bin/x"}) {
        auto message = Json{{"operation", "shell:open"}, {"args", {{"path", address}}}}.dump();
        EXPECT_EQ(error_of(host.call(message)),
                  std::string("shell:open: not a web, mail or telephone address: ") + address);
    }
    EXPECT_EQ(error_of(host.call(R"({"operation":"shell:open"})")),
              "invalid args `path` for command `shell:open`: missing required key `path`");
    EXPECT_EQ(host.fake_platform.opened.size(), 4u);
}

TEST(Bridge, OperationThatThrowsIsRejected)
{
    OperationTable table;
    table.add_sync("boom", [](const CallContext&, const Json& args) -> Result<Json> {
        return Json(args.at("missing").get<int>());
    });
    Capability capability = *Capability::parse(R"({"windows":["main"],"origins":["telvy://app"],"groups":{"g":["boom"]}})");
    Bridge bridge(std::move(capability), std::move(table));
    std::optional<Result<Json>> answer;
    bridge.invoke(main_page, R"({"operation":"boom"})", [&](Result<Json> result) { answer = std::move(result); });
    ASSERT_TRUE(answer && !*answer);
    EXPECT_TRUE(answer->error().message.starts_with("boom: ")) << answer->error().message;
}

TEST(AppConfig, BuildTimeConfiguration)
{
    auto config = AppConfig::parse(embedded::app_config_json);
    ASSERT_TRUE(config) << config.error().message;
    EXPECT_EQ(config->product_name, "Telvy");
    EXPECT_EQ(config->version, "0.1.0");
    EXPECT_EQ(config->identifier, "io.telvy.desktop");
    EXPECT_EQ(config->description, "Telvy Agent Console");
    auto* main = config->window("main");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->url, "index.html");
    EXPECT_EQ(main->title, "Telvy");
    EXPECT_EQ(main->width, 1280);
    EXPECT_EQ(main->height, 800);
    EXPECT_EQ(main->min_width, 520);
    EXPECT_EQ(main->min_height, 480);
    EXPECT_FALSE(AppConfig::parse("{}"));
}

TEST(AppConfig, ServerAddressFromTheEnvironment)
{
    ::setenv("TELVY_SERVER_URL", "http://127.0.0.1:4999", 1);
    auto config = AppConfig::load();
    ::unsetenv("TELVY_SERVER_URL");
    ASSERT_TRUE(config);
    EXPECT_EQ(config->server_url, "http://127.0.0.1:4999");
    EXPECT_EQ(AppConfig::load()->server_url, AppConfig::parse(embedded::app_config_json)->server_url);
}
