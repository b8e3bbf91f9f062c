#pragma once

// Test doubles of the platform interface that record what the host asked of them.

#include "platform/platform.hpp"

#include <string>
#include <vector>

namespace telvy::fakes {

class FakeWindow final : public platform::Window {
public:
    // Step names in call order, including the steps listed in failing.
    std::vector<std::string> calls;
    bool visible = true;
    bool minimized = false;
    // Steps whose names are listed here fail (and are still recorded).
    std::vector<std::string> failing;
    // Kept so a test can call it to simulate the user closing the window and inspect the host's
    // decision.
    std::function<platform::CloseDecision()> close_handler;

    std::string_view label() const override { return "main"; }
    Status show() override { return step("show", [&] { visible = true; }); }
    Status hide() override { return step("hide", [&] { visible = false; }); }
    Status minimize() override { return step("minimize", [&] { minimized = true; }); }
    Status restore() override { return step("restore", [&] { minimized = false; }); }
    Status focus() override { return step("focus", [] {}); }
    Status set_size(int, int) override { return step("set_size", [] {}); }
    Status set_title(std::string_view) override { return step("set_title", [] {}); }
    bool is_visible() const override { return visible; }
    bool is_minimized() const override { return minimized; }
    Status set_overlay_icon(const std::optional<platform::Image>&) override { return step("overlay", [] {}); }
    void on_close_requested(std::function<platform::CloseDecision()> handler) override
    {
        close_handler = std::move(handler);
    }

private:
    // Records the name before checking failing and skips the effect on failure, so a failing
    // "hide" leaves visible true but still appears in calls.
    template <class Effect> Status step(const std::string& name, Effect effect)
    {
        calls.push_back(name);
        for (auto& failure : failing)
            if (failure == name)
                return Error{name + " failed"};
        effect();
        return {};
    }
};

class FakeAutostart final : public platform::Autostart {
public:
    bool enabled = false;
    // The comma operator sets the flag, then returns a success Status.
    Status enable() override { return enabled = true, Status{}; }
    Status disable() override { return enabled = false, Status{}; }
    Result<bool> is_enabled() const override { return enabled; }
};

class FakeNotifier final : public platform::Notifier {
public:
    std::vector<platform::Notification> shown;
    // Permission is always Granted, and request_permission answers synchronously, before it
    // returns.
    platform::NotificationPermission permission() const override { return platform::NotificationPermission::Granted; }
    void request_permission(std::function<void(platform::NotificationPermission)> done) override
    {
        done(platform::NotificationPermission::Granted);
    }
    Status notify(const platform::Notification& notification) override
    {
        shown.push_back(notification);
        return {};
    }
    void on_click(std::function<void()> handler) override { click = std::move(handler); }
    // Holds the handler so a test can simulate a click on a notification.
    std::function<void()> click;
};

class FakePlatform final : public platform::Platform {
public:
    std::vector<std::string> opened;
    std::vector<std::vector<std::string>> spawned;
    FakeAutostart autostart_facility;
    FakeNotifier notifier_facility;
    // Stays -1 until quit is called.
    int quit_code = -1;

    Result<bool> hand_over_to_running_instance(const platform::Launch&,
                                               std::function<void(const platform::Launch&)>) override
    {
        // Returning false means this process stays the running instance instead of handing its
        // launch over.
        return false;
    }
    Status set_app_identity(std::string_view) override { return {}; }
    Result<std::unique_ptr<platform::Window>> create_window(const platform::WindowSpec&) override
    {
        // Each call returns a new FakeWindow, which the test reaches through the host's pointer.
        return std::unique_ptr<platform::Window>(std::make_unique<FakeWindow>());
    }
    Result<std::unique_ptr<platform::Tray>> create_tray(platform::TraySpec) override
    {
        return Error{"no tray in tests"};
    }
    platform::Notifier& notifier() override { return notifier_facility; }
    platform::Autostart& autostart() override { return autostart_facility; }
    Status open_uri(std::string_view uri) override { return opened.emplace_back(uri), Status{}; }
    Status spawn(const std::vector<std::string>& argv) override { return spawned.push_back(argv), Status{}; }
    Result<std::string> executable_path() const override { return std::string("/opt/telvy/telvy"); }
    std::vector<std::uint32_t> dock_badges;
    void set_dock_badge(std::uint32_t count) override { dock_badges.push_back(count); }
    void fetch_https(const std::string& url, std::function<void(Result<std::vector<std::uint8_t>>)> done) override
    {
        // done runs synchronously with an error that names the URL.
        done(Error{"no network in tests: " + url});
    }
    // Returns 0 at once, so no event loop runs.
    int run() override { return 0; }
    void quit(int exit_code) override { quit_code = exit_code; }
};

} // namespace telvy::fakes
