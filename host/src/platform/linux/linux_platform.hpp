/*
 * Declares the Linux backend, which owns the single-instance lock, the shared WebKit context with
 * its app scheme, the notifier, the autostart entry, the dock badge and the HTTPS downloader, all
 * used from the one GLib main loop.
 */
#pragma once

#include "app_scheme.hpp"
#include "autostart.hpp"
#include "https_fetch.hpp"
#include "launcher_entry.hpp"
#include "linux_window.hpp"
#include "notifier.hpp"
#include "single_instance.hpp"

#include <memory>

namespace telvy::platform::linux_backend {

// GTK 3 + WebKitGTK on the one UI thread of GLib's default main loop.
class LinuxPlatform final : public Platform {
public:
    explicit LinuxPlatform(PlatformOptions options);
    ~LinuxPlatform() override;
    LinuxPlatform(const LinuxPlatform&) = delete;
    LinuxPlatform& operator=(const LinuxPlatform&) = delete;

    Result<bool> hand_over_to_running_instance(const Launch& launch,
                                               std::function<void(const Launch&)> on_launch) override;
    Status set_app_identity(std::string_view identifier) override;
    Result<std::unique_ptr<Window>> create_window(const WindowSpec& spec) override;
    Result<std::unique_ptr<Tray>> create_tray(TraySpec spec) override;
    Notifier& notifier() override { return m_notifier; }
    Autostart& autostart() override { return *m_autostart; }
    Status open_uri(std::string_view uri) override;
    Status spawn(const std::vector<std::string>& argv) override;
    Result<std::string> executable_path() const override;
    void set_dock_badge(std::uint32_t count) override;
    void fetch_https(const std::string& url, std::function<void(Result<std::vector<std::uint8_t>>)> done) override;
    int run() override;
    void quit(int exit_code) override;

private:
    Status start_gtk();
    Status create_web_context(const WindowSpec& spec);
    static gboolean on_instance_socket(gint fd, GIOCondition, gpointer self);
    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);
    static WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer self);

    PlatformOptions m_options;
    // Set once start_gtk has initialised GTK.
    bool m_gtk_started = false;
    // Set by quit and returned by run.
    int m_exit_code = 0;
    // Held for the life of the process once this instance owns the lock; its listen socket feeds
    // on_instance_socket.
    std::unique_ptr<InstanceLock> m_instance_lock;
    // GLib source id of the socket watch, 0 when there is none.
    guint m_instance_source = 0;
    std::function<void(const Launch&)> m_on_launch;
    // Registered on m_web_context, so it must outlive it; the destructor body releases the context
    // before members such as this one are destroyed.
    std::unique_ptr<AppScheme> m_app_scheme;
    // One owned reference, made by the first create_window and released in the destructor.
    WebKitWebContext* m_web_context = nullptr;
    // Not owned: points at the first window created, which the caller of create_window owns.
    LinuxWindow* m_automation_window = nullptr;
    FreedesktopNotifier m_notifier;
    std::unique_ptr<XdgAutostart> m_autostart;
    LauncherEntry m_launcher_entry;
    // Made by the first fetch_https.
    std::unique_ptr<HttpsFetch> m_https;
};

} // namespace telvy::platform::linux_backend
