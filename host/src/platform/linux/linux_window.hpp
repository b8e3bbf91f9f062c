/*
 * Declares a GTK top-level window that holds one WebKit web view and implements the platform
 * Window interface, including close requests and an overlay icon. The constructor is private, so
 * `create` is the only way to get one; it takes the WebKit context, the window spec and an
 * automation switch. The static GTK and WebKit callbacks get the object back through their `self`
 * user-data pointer. Copying is deleted because the object owns raw GTK pointers and signal
 * connections.
 */
#pragma once

#include "platform/platform.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <vector>

namespace telvy::platform::linux_backend {

// Passed to `create` and `build`; the shown code does not say what `On` changes.
enum class Automation { Off, On };

// A GTK window holding one WebKit web view; the page talks to the host through the bridge.
class LinuxWindow final : public Window {
public:
    // Failures come back as the error half of the Result rather than as a half-built window.
    static Result<std::unique_ptr<LinuxWindow>> create(WebKitWebContext* context, const WindowSpec& spec,
                                                       Automation automation);
    ~LinuxWindow() override;
    LinuxWindow(const LinuxWindow&) = delete;
    LinuxWindow& operator=(const LinuxWindow&) = delete;

    WebKitWebView* web_view() const { return m_view; }

    std::string_view label() const override { return m_label; }
    Status show() override;
    Status hide() override;
    Status minimize() override;
    Status restore() override;
    Status focus() override;
    Status set_size(int width, int height) override;
    Status set_title(std::string_view title) override;
    bool is_visible() const override;
    bool is_minimized() const override;
    Status set_overlay_icon(const std::optional<Image>& image) override;
    void on_close_requested(std::function<CloseDecision()> handler) override;

private:
    // Private so that outside code must go through `create`.
    LinuxWindow(const WindowSpec& spec);
    void build(WebKitWebContext* context, const WindowSpec& spec, Automation automation);
    void install_bridge(const WindowSpec& spec);
    std::string page_origin() const;

    // Static so they can be used as plain C signal handlers; `self` is the LinuxWindow they were
    // connected for.
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer self);
    static gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                      gpointer self);

    std::string m_label;
    // Not owned; the window only reads through it.
    const core::Bridge* m_bridge = nullptr;
    GtkWindow* m_window = nullptr;
    WebKitWebView* m_view = nullptr;
    GdkPixbuf* m_icon = nullptr;
    std::function<CloseDecision()> m_on_close;
    // Each pair holds the instance a handler was connected on and the handler id that
    // g_signal_connect returned for it.
    std::vector<std::pair<gpointer, gulong>> m_signals;
};

} // namespace telvy::platform::linux_backend
