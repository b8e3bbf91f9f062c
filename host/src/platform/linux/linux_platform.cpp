/*
 * Implements the platform layer on GTK 3 and WebKitGTK. The constructor sets the program and
 * application names; hand_over_to_running_instance either passes the launch to a running copy or
 * keeps the lock and watches its socket on the main loop; create_window starts GTK and builds the
 * shared web context with the app scheme on its first call, then builds each window on that
 * context. Test builds can let a WebKit automation session drive the first window. The other
 * methods wrap GLib calls for opening URIs, spawning programs, the dock badge and HTTPS downloads,
 * and run and quit drive gtk_main.
 */
#include "linux_platform.hpp"

#include "desktop_entry_file.hpp"
#include "gobject_ptr.hpp"
#include "status_notifier.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <sstream>

namespace telvy::platform::linux_backend {

namespace {

std::filesystem::path program_path()
{
    std::error_code error;
    // Gives an empty path when /proc/self/exe cannot be read; executable_path turns that into an
    // error, while the autostart and the desktop entry use it as it is.
    return std::filesystem::read_symlink("/proc/self/exe", error);
}

// "0.1.0" → 0, 1, 0 for the automation session's application info.
std::array<guint64, 3> version_numbers(const std::string& version)
{
    std::array<guint64, 3> numbers{};
    std::istringstream in(version);
    // Each number is read and the separator after it skipped; once the text runs out the stream
    // fails and reads nothing more, so "2.5" gives 2, 5, 0.
    for (auto& number : numbers) {
        in >> number;
        in.ignore(1);
    }
    return numbers;
}

} // namespace

// Members are initialised in declaration order, so m_options has been moved in before m_notifier,
// m_autostart and m_launcher_entry read from it.
LinuxPlatform::LinuxPlatform(PlatformOptions options)
    : m_options(std::move(options)), m_notifier(m_options.identifier),
      m_autostart(std::make_unique<XdgAutostart>(m_options.identifier, m_options.product_name, program_path())),
      m_launcher_entry(m_options.identifier)
{
    // The program name becomes the WM_CLASS that taskbars and docks match with the desktop entry.
    g_set_prgname(m_options.identifier.c_str());
    g_set_application_name(m_options.product_name.c_str());
}

LinuxPlatform::~LinuxPlatform()
{
    // Removes the socket watch first, so that on_instance_socket cannot run on a destroyed object.
    if (m_instance_source)
        g_source_remove(m_instance_source);
    if (m_web_context)
        g_object_unref(m_web_context);
}

Result<bool> LinuxPlatform::hand_over_to_running_instance(const Launch& launch,
                                                          std::function<void(const Launch&)> on_launch)
{
    // A true result means the launch went to another instance; false means this process now holds
    // the lock.
    auto outcome = SingleInstance::acquire(SingleInstance::default_directory(), m_options.identifier, launch);
    if (!outcome)
        return outcome.error();
    if (outcome->handed_over)
        return true;
    m_instance_lock = std::move(outcome->lock);
    m_on_launch = std::move(on_launch);
    // A negative descriptor means there is no socket to watch, and later launches are then not
    // received.
    if (m_instance_lock->listen_fd() >= 0)
        m_instance_source = g_unix_fd_add(m_instance_lock->listen_fd(), G_IO_IN, on_instance_socket, this);
    return false;
}

gboolean LinuxPlatform::on_instance_socket(gint, GIOCondition, gpointer self)
{
    auto* platform = static_cast<LinuxPlatform*>(self);
    // A broken message from a later launch changes nothing here.
    if (auto launch = platform->m_instance_lock->accept_launch(); launch && platform->m_on_launch)
        platform->m_on_launch(*launch);
    // The watch stays for the whole run; only the destructor removes it.
    return G_SOURCE_CONTINUE;
}

Status LinuxPlatform::set_app_identity(std::string_view identifier)
{
    g_set_prgname(std::string(identifier).c_str());
    // Docks match the window, and notification servers our `desktop-entry` hint, with this entry.
    ensure_desktop_entry({std::string(identifier), m_options.product_name, m_options.description,
                          program_path().string()},
                         m_options.icon_png);
    return {};
}

Status LinuxPlatform::start_gtk()
{
    // Runs once; later windows reuse the display opened here.
    if (m_gtk_started)
        return {};
    // WM_CLASS is "io.telvy.desktop" in both parts, as the desktop entry names it.
    gdk_set_program_class(m_options.identifier.c_str());
    // gtk_init_check returns false instead of aborting when no display can be opened, so the
    // caller gets an error.
    if (!gtk_init_check(nullptr, nullptr))
        return Error{"cannot open the display"};
    m_gtk_started = true;
    return {};
}

Status LinuxPlatform::create_web_context(const WindowSpec& spec)
{
    if (!spec.assets)
        return Error{"window " + spec.config.label + ": no app origin files"};
    // Site data and cache go into per-identifier folders under the XDG data and cache directories.
    auto data_dir = std::filesystem::path(g_get_user_data_dir()) / m_options.identifier / "webview";
    auto cache_dir = std::filesystem::path(g_get_user_cache_dir()) / m_options.identifier / "webview";
    GObjectPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr));
    m_web_context = webkit_web_context_new_with_website_data_manager(data.get());
    webkit_web_context_set_cache_model(m_web_context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    m_app_scheme = std::make_unique<AppScheme>(*spec.assets, spec.server_url);
    m_app_scheme->register_on(m_web_context);
#ifdef TELVY_TEST_BUILD
    // Automation is possible only in test builds, and only when the options ask for it.
    if (m_options.automation) {
        webkit_web_context_set_automation_allowed(m_web_context, TRUE);
        g_signal_connect(m_web_context, "automation-started", G_CALLBACK(on_automation_started), this);
    }
#endif
    return {};
}

Result<std::unique_ptr<Window>> LinuxPlatform::create_window(const WindowSpec& spec)
{
    if (auto started = start_gtk(); !started)
        return started.error();
    // The web context, and with it the app scheme and its server URL, comes from the first
    // window's spec and is shared by every later window.
    if (!m_web_context) {
        if (auto created = create_web_context(spec); !created)
            return created.error();
    }
    auto automation = m_options.automation ? Automation::On : Automation::Off;
    auto window = LinuxWindow::create(m_web_context, spec, automation);
    if (!window)
        return window.error();
    // The first window created is the one an automation session drives.
    if (!m_automation_window)
        m_automation_window = window->get();
    return std::unique_ptr<Window>(std::move(*window));
}

void LinuxPlatform::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self)
{
    auto* platform = static_cast<LinuxPlatform*>(self);
    // Tells the automation client the product name and a three-part version parsed from the
    // version string, e.g. 1.4.2 gives 1, 4, 2.
    auto* info = webkit_application_info_new();
    webkit_application_info_set_name(info, platform->m_options.product_name.c_str());
    auto [major, minor, micro] = version_numbers(platform->m_options.version);
    webkit_application_info_set_version(info, major, minor, micro);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    // Each create-web-view request from the session is answered by on_automation_create_web_view.
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), self);
}

WebKitWebView* LinuxPlatform::on_automation_create_web_view(WebKitAutomationSession*, gpointer self)
{
    // The session drives the one window the host has.
    auto* window = static_cast<LinuxPlatform*>(self)->m_automation_window;
    // Null tells the session that no view is available, as when no window exists yet.
    return window ? window->web_view() : nullptr;
}

Result<std::unique_ptr<Tray>> LinuxPlatform::create_tray(TraySpec spec)
{
    auto tray = StatusNotifierItem::create(std::move(spec));
    if (!tray)
        return tray.error();
    return std::unique_ptr<Tray>(std::move(*tray));
}

Status LinuxPlatform::open_uri(std::string_view uri)
{
    GError* raw_error = nullptr;
    // Opens the URI in the user's default handler for its scheme, e.g. the browser for an https
    // address.
    if (!g_app_info_launch_default_for_uri(std::string(uri).c_str(), nullptr, &raw_error)) {
        GErrorPtr error(raw_error);
        return Error{std::string("open ") + std::string(uri) + ": " + error->message};
    }
    return {};
}

Status LinuxPlatform::spawn(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    // The pointers borrow the strings of argv, which live through the spawn call; the trailing
    // null ends the list as g_spawn_async requires.
    for (auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    GError* raw_error = nullptr;
    if (!g_spawn_async(nullptr, args.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, &raw_error)) {
        GErrorPtr error(raw_error);
        return Error{std::string("spawn: ") + error->message};
    }
    return {};
}

Result<std::string> LinuxPlatform::executable_path() const
{
    auto path = program_path();
    if (path.empty())
        return Error{"the program's path is unknown"};
    return path.string();
}

void LinuxPlatform::set_dock_badge(std::uint32_t count)
{
    m_launcher_entry.set_count(count);
}

void LinuxPlatform::fetch_https(const std::string& url, std::function<void(Result<std::vector<std::uint8_t>>)> done)
{
    // The downloader is made on first use and kept; if creation fails, the error goes to done and
    // the next call tries again.
    if (!m_https) {
        std::optional<std::string> ca_file;
#ifdef TELVY_TEST_BUILD
        // Test builds only: the end-to-end tests' own certificate authority, instead of the system's.
        if (const char* file = g_getenv("TELVY_TEST_CA_FILE"))
            ca_file = file;
#endif
        // The user agent is name/version, e.g. product name App and version 0.1.0 give App/0.1.0.
        auto created = HttpsFetch::create(m_options.product_name + "/" + m_options.version, ca_file);
        if (!created)
            return done(created.error());
        m_https = std::move(*created);
    }
    m_https->get(url, std::move(done));
}

int LinuxPlatform::run()
{
    // Blocks until quit calls gtk_main_quit, then returns the code quit stored.
    gtk_main();
    return m_exit_code;
}

void LinuxPlatform::quit(int exit_code)
{
    // Stored before leaving the loop so that run returns it.
    m_exit_code = exit_code;
    gtk_main_quit();
}

} // namespace telvy::platform::linux_backend

namespace telvy::platform {

Result<std::unique_ptr<Platform>> create_platform(const PlatformOptions& options)
{
    // The platform-neutral factory gets this backend on Linux; building it reports no error here.
    return std::unique_ptr<Platform>(std::make_unique<linux_backend::LinuxPlatform>(options));
}

} // namespace telvy::platform
