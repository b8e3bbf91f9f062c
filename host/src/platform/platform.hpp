#pragma once

// The narrow interface that the host needs from the system. One backend per system implements it
// (linux/ today); everything above it is portable.

#include "core/app_config.hpp"
#include "core/assets.hpp"
#include "core/bridge.hpp"
#include "core/image.hpp"
#include "core/result.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace telvy::platform {

using Image = core::Image;

enum class CloseDecision { Allow, Refuse };

// A window with its web view.
class Window {
public:
    virtual ~Window() = default;

    virtual std::string_view label() const = 0;
    virtual Status show() = 0;
    virtual Status hide() = 0;
    virtual Status minimize() = 0;
    // Restores a minimised window; nothing when it is not minimised.
    virtual Status restore() = 0;
    // Brings a visible, unminimised window to the front with the keyboard focus.
    virtual Status focus() = 0;
    virtual Status set_size(int width, int height) = 0;
    virtual Status set_title(std::string_view title) = 0;
    virtual bool is_visible() const = 0;
    virtual bool is_minimized() const = 0;
    // The small image over the window's taskbar entry; nullopt removes it.
    virtual Status set_overlay_icon(const std::optional<Image>& image) = 0;
    // Called for every close request (title-bar button, Alt+F4, window menu).
    virtual void on_close_requested(std::function<CloseDecision()> handler) = 0;
};

struct WindowSpec {
    core::WindowConfig config;
    Image icon;
    // The app origin's files and where its /api/ and /hubs/chat requests go.
    const core::AssetIndex* assets = nullptr;
    std::string server_url;
    // Present only for windows that pages may call the host from.
    const core::Bridge* bridge = nullptr;
};

enum class MouseButton { Left, Right, Middle };
enum class ButtonState { Down, Up };

struct TrayEvent {
    enum class Kind { Click, DoubleClick, Enter, Move, Leave };
    Kind kind = Kind::Click;
    MouseButton button = MouseButton::Left;
    ButtonState state = ButtonState::Up;
};

struct MenuItem {
    std::string id;
    std::string label;
};

struct TraySpec {
    std::string id;
    Image icon;
    std::string tooltip;
    std::vector<MenuItem> menu;
    std::function<void(std::string_view item_id)> on_menu;
    std::function<void(const TrayEvent&)> on_event;
};

// The tray item exists while this object lives.
class Tray {
public:
    virtual ~Tray() = default;
};

struct Notification {
    std::string title;
    std::string body;
};

enum class NotificationPermission { Granted, Denied, Default };

class Notifier {
public:
    virtual ~Notifier() = default;
    virtual NotificationPermission permission() const = 0;
    virtual void request_permission(std::function<void(NotificationPermission)> done) = 0;
    virtual Status notify(const Notification& notification) = 0;
    // Runs on the UI thread when the agent clicks one of our notifications.
    virtual void on_click(std::function<void()> handler) = 0;
};

// Start at login: the program registered with the desktop session to start with it.
class Autostart {
public:
    virtual ~Autostart() = default;
    virtual Status enable() = 0;
    virtual Status disable() = 0;
    virtual Result<bool> is_enabled() const = 0;
};

// What a second launch hands to the running instance.
struct Launch {
    std::string working_directory;
    std::vector<std::string> arguments;
};

class Platform {
public:
    virtual ~Platform() = default;

    // The single-instance check, keyed on the identifier: true when another instance runs and has
    // received this launch (the caller then ends with exit code 0); otherwise this process becomes
    // the instance and on_launch runs for every later launch, on the UI thread.
    virtual Result<bool> hand_over_to_running_instance(const Launch& launch,
                                                       std::function<void(const Launch&)> on_launch) = 0;
    // The application identity that docks and notification servers use.
    virtual Status set_app_identity(std::string_view identifier) = 0;

    virtual Result<std::unique_ptr<Window>> create_window(const WindowSpec& spec) = 0;
    virtual Result<std::unique_ptr<Tray>> create_tray(TraySpec spec) = 0;
    virtual Notifier& notifier() = 0;
    virtual Autostart& autostart() = 0;

    // Opens an address with the system's default handler.
    virtual Status open_uri(std::string_view uri) = 0;
    // Starts a program without waiting for it; the standard handles, environment and directory are ours.
    virtual Status spawn(const std::vector<std::string>& argv) = 0;
    // The full path of the running program.
    virtual Result<std::string> executable_path() const = 0;
    // The unread count for docks that draw their own badges (0 hides it); nothing where the
    // taskbar overlay is the only badge.
    virtual void set_dock_badge(std::uint32_t count) = 0;
    // GETs an https address (nothing else); `done` runs on the UI thread with the body or the error.
    virtual void fetch_https(const std::string& url,
                             std::function<void(Result<std::vector<std::uint8_t>>)> done) = 0;

    // Runs the event loop until quit; returns the exit code.
    virtual int run() = 0;
    virtual void quit(int exit_code) = 0;
};

struct PlatformOptions {
    std::string identifier;
    std::string product_name;
    std::string version;
    std::string description;
    // The application icon as PNG, for the desktop's own records of the program.
    std::span<const std::uint8_t> icon_png;
    // Test builds only: let WebDriver drive the window's web view.
    bool automation = false;
};

// The backend of the system the program was built for.
Result<std::unique_ptr<Platform>> create_platform(const PlatformOptions& options);

} // namespace telvy::platform
