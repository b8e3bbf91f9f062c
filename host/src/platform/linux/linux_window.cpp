/*
 * Builds one GTK window around a WebKit view that loads the app origin, and connects its page to
 * the native bridge. create runs build, which makes the window and view, injects the embedded
 * scripts and registers a message channel with replies; on_script_message hands each JSON call to
 * the bridge and answers it through a shared PendingReply. on_decide_policy keeps navigations on
 * the app origin and blocks new windows, and on_delete asks the close handler. Every signal
 * connection is recorded in m_signals so that the destructor can disconnect them before destroying
 * the window.
 */
#include "linux_window.hpp"

#include "app_scheme.hpp"
#include "core/embedded.hpp"
#include "core/forwarding.hpp"
#include "gobject_ptr.hpp"
#include "pixbuf.hpp"

#include <algorithm>

namespace telvy::platform::linux_backend {

namespace {

// The bridge channel's name: window.webkit.messageHandlers.telvy.
constexpr const char* bridge_channel = "telvy";

// Answers one bridge call exactly once, even when the operation drops its reply unanswered.
class PendingReply {
public:
    // Takes references on the reply and on the JavaScript context, so both outlive the signal
    // handler while the operation runs.
    PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
        : m_reply(webkit_script_message_reply_ref(reply)), m_context(JSC_CONTEXT(g_object_ref(context)))
    {
    }
    ~PendingReply()
    {
        // Runs when the last copy of the shared pointer goes away; a reply still open at that
        // point is answered with an error, so the page never waits forever.
        if (m_reply)
            settle(Error{"operation ended without an answer"});
        g_object_unref(m_context);
    }
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;

    void settle(const Result<core::Json>& result)
    {
        // Later settles do nothing, so a second answer from the bridge is dropped.
        if (!m_reply)
            return;
        if (result) {
            // The result reaches JavaScript by serialising the JSON and parsing that text in the
            // page's context.
            GObjectPtr<JSCValue> value(jsc_value_new_from_json(m_context, result->dump().c_str()));
            webkit_script_message_reply_return_value(m_reply, value.get());
        } else {
            webkit_script_message_reply_return_error_message(m_reply, result.error().message.c_str());
        }
        webkit_script_message_reply_unref(m_reply);
        // Marks the reply as answered, for later calls and for the destructor.
        m_reply = nullptr;
    }

private:
    WebKitScriptMessageReply* m_reply;
    JSCContext* m_context;
};

bool is_app_origin(const char* uri)
{
    if (!uri)
        return false;
    std::string_view address = uri;
    // Frames that the page itself creates empty or from markup share its origin.
    if (address == "about:blank" || address == "about:srcdoc")
        return true;
    auto origin = core::origin_of(address);
    // Only an exact match with app_origin passes; an address with no origin is refused.
    return origin && *origin == app_origin;
}

} // namespace

Result<std::unique_ptr<LinuxWindow>> LinuxWindow::create(WebKitWebContext* context, const WindowSpec& spec,
                                                         Automation automation)
{
    std::unique_ptr<LinuxWindow> window(new LinuxWindow(spec));
    window->build(context, spec, automation);
    // A missing window or view after build is reported as an error, and the unique_ptr destroys
    // the partly built window.
    if (!window->m_window || !window->m_view)
        return Error{"cannot create the window " + spec.config.label};
    return window;
}

// m_bridge may be null; then build installs no bridge.
LinuxWindow::LinuxWindow(const WindowSpec& spec) : m_label(spec.config.label), m_bridge(spec.bridge) {}

void LinuxWindow::build(WebKitWebContext* context, const WindowSpec& spec, Automation automation)
{
    auto& config = spec.config;
    m_window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    // ref_sink gives this object a reference of its own, released in the destructor after
    // gtk_widget_destroy.
    g_object_ref_sink(m_window);
    gtk_window_set_title(m_window, config.title.c_str());
    gtk_window_set_default_size(m_window, config.width, config.height);
    GdkGeometry hints{};
    hints.min_width = config.min_width;
    hints.min_height = config.min_height;
    // Only GDK_HINT_MIN_SIZE is applied, so the other fields of hints are ignored.
    gtk_window_set_geometry_hints(m_window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    // A zero width means no icon; without m_icon, set_overlay_icon later refuses to draw a badge.
    if (spec.icon.width > 0) {
        m_icon = pixbuf_from_image(spec.icon);
        gtk_window_set_icon(m_window, m_icon);
    }

    auto* content = webkit_user_content_manager_new();
    // Every view shares the web context, and so its app scheme and site data; the view holds the
    // content manager, so the local reference is dropped next.
    m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                          content, "is-controlled-by-automation",
                                          automation == Automation::On, nullptr));
    g_object_unref(content);
    auto* settings = webkit_web_view_get_settings(m_view);
    // Developer tools are on only when automation is.
    webkit_settings_set_enable_developer_extras(settings, automation == Automation::On);
    // Scripts cannot open windows by themselves.
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
#ifdef TELVY_TEST_BUILD
    // Test builds pass the page's console messages to standard output for the test logs.
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
#endif
    gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));

    // Installed before the first load, so the scripts run at document start of the very first
    // page.
    if (m_bridge)
        install_bridge(spec);
    m_signals.emplace_back(m_window, g_signal_connect(m_window, "delete-event", G_CALLBACK(on_delete), this));
    m_signals.emplace_back(m_view, g_signal_connect(m_view, "decide-policy", G_CALLBACK(on_decide_policy), this));

    // Showing everything first realises all the widgets; a window that starts hidden is hidden
    // again right after.
    gtk_widget_show_all(GTK_WIDGET(m_window));
    if (config.visible)
        gtk_window_present(m_window);
    else
        gtk_widget_hide(GTK_WIDGET(m_window));
    auto start = std::string(app_origin) + "/" + config.url;
    webkit_web_view_load_uri(m_view, start.c_str());
}

void LinuxWindow::install_bridge(const WindowSpec&)
{
    auto* content = webkit_web_view_get_user_content_manager(m_view);
    const char* const allow_list[] = {"telvy://app/*", nullptr};
    for (auto& script : embedded::injected_scripts) {
        std::string source(script.source);
        auto* user_script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
        webkit_user_content_manager_add_script(content, user_script);
        webkit_user_script_unref(user_script);
    }
    // The detail suffix limits the handler to messages on the telvy channel.
    auto signal = std::string("script-message-with-reply-received::") + bridge_channel;
    m_signals.emplace_back(content,
                           g_signal_connect(content, signal.c_str(), G_CALLBACK(on_script_message), this));
    // The null world name registers the channel in the page's default script world.
    webkit_user_content_manager_register_script_message_handler_with_reply(content, bridge_channel, nullptr);
}

LinuxWindow::~LinuxWindow()
{
    // Disconnects first, so that no callback reaches this object while the widgets are destroyed.
    for (auto [object, id] : m_signals)
        g_signal_handler_disconnect(object, id);
    if (m_window) {
        // Destroying the window also destroys the view inside it; the unref then drops the
        // reference taken in build.
        gtk_widget_destroy(GTK_WIDGET(m_window));
        g_object_unref(m_window);
    }
    if (m_icon)
        g_object_unref(m_icon);
}

std::string LinuxWindow::page_origin() const
{
    const char* uri = webkit_web_view_get_uri(m_view);
    // The origin sent with every bridge call; a view without a URI, or an address with no origin,
    // gives "null".
    auto origin = uri ? core::origin_of(uri) : Result<std::string>(Error{"no page"});
    return origin ? *origin : "null";
}

gboolean LinuxWindow::on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                        gpointer self)
{
    auto* window = static_cast<LinuxWindow*>(self);
    // Shared, so the reply stays open while the bridge holds the callback and is answered with an
    // error if the last copy is dropped unanswered.
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
    if (!jsc_value_is_string(value)) {
        pending->settle(Error{"bridge call: expected the JSON text of a call"});
        // TRUE tells WebKit that this handler takes care of the reply.
        return TRUE;
    }
    char* text = jsc_value_to_string(value);
    std::string message = text;
    g_free(text);
    // The bridge receives the window's label and the page's current origin with each call.
    core::CallContext context{window->m_label, window->page_origin()};
    window->m_bridge->invoke(context, message, [pending](Result<core::Json> result) { pending->settle(result); });
    return TRUE;
}

gboolean LinuxWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                       gpointer)
{
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
        // Frames stay on the app origin: the bridge's channel is reachable from every frame of the page.
        auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        auto* request = webkit_navigation_action_get_request(action);
        if (!is_app_origin(webkit_uri_request_get_uri(request))) {
            // Ignoring drops the navigation without showing any error page.
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        // FALSE lets WebKit apply its default, which goes ahead with the load.
        return FALSE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        // The host has one window; links for the outside world go through shell:open.
        webkit_policy_decision_ignore(decision);
        return TRUE;
    default:
        // Responses and any other decisions take WebKit's default.
        return FALSE;
    }
}

gboolean LinuxWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self)
{
    auto* window = static_cast<LinuxWindow*>(self);
    // Without a handler the window closes as GTK does by default.
    if (!window->m_on_close)
        return FALSE;
    // TRUE stops the delete-event, so the window stays open.
    return window->m_on_close() == CloseDecision::Refuse ? TRUE : FALSE;
}

Status LinuxWindow::show()
{
    gtk_widget_show(GTK_WIDGET(m_window));
    return {};
}

Status LinuxWindow::hide()
{
    gtk_widget_hide(GTK_WIDGET(m_window));
    return {};
}

Status LinuxWindow::minimize()
{
    gtk_window_iconify(m_window);
    return {};
}

Status LinuxWindow::restore()
{
    // Deiconifying only a minimized window leaves a visible window untouched.
    if (is_minimized())
        gtk_window_deiconify(m_window);
    return {};
}

Status LinuxWindow::focus()
{
    // A hidden or minimized window is not raised; the call then does nothing and still succeeds.
    if (!is_visible() || is_minimized())
        return {};
    // An already active window is not presented again; either way the view then takes keyboard
    // focus.
    if (!gtk_window_is_active(m_window))
        gtk_window_present_with_time(m_window, GDK_CURRENT_TIME);
    gtk_widget_grab_focus(GTK_WIDGET(m_view));
    return {};
}

Status LinuxWindow::set_size(int width, int height)
{
    // GTK treats this as a request; the window manager and the minimum-size hint from build can
    // change the final size.
    gtk_window_resize(m_window, width, height);
    return {};
}

Status LinuxWindow::set_title(std::string_view title)
{
    gtk_window_set_title(m_window, std::string(title).c_str());
    return {};
}

bool LinuxWindow::is_visible() const { return gtk_widget_get_visible(GTK_WIDGET(m_window)); }

bool LinuxWindow::is_minimized() const
{
    auto* gdk_window = gtk_widget_get_window(GTK_WIDGET(m_window));
    // A window not yet realised has no GdkWindow and counts as not minimized.
    return gdk_window && (gdk_window_get_state(gdk_window) & GDK_WINDOW_STATE_ICONIFIED);
}

Status LinuxWindow::set_overlay_icon(const std::optional<Image>& image)
{
    if (!m_icon)
        return Error{"the window has no icon to badge"};
    // No image restores the plain icon.
    if (!image) {
        gtk_window_set_icon(m_window, m_icon);
        return {};
    }
    // X11 taskbars show the window icon, so the badge is drawn over its lower right corner.
    GObjectPtr<GdkPixbuf> badge(pixbuf_from_image(*image));
    // Draws on a copy, so m_icon stays the unbadged original for later calls.
    GObjectPtr<GdkPixbuf> icon(gdk_pixbuf_copy(m_icon));
    if (!badge || !icon)
        return Error{"out of memory"};
    int width = gdk_pixbuf_get_width(icon.get()), height = gdk_pixbuf_get_height(icon.get());
    // The badge takes five eighths of the shorter side and at least 1 pixel: for a 64 by 48 icon,
    // size is 30 and the badge covers x 34 to 63, y 18 to 47.
    int size = std::max(1, std::min(width, height) * 5 / 8);
    // Scales the badge image to that square, separately in each direction, so a badge that is not
    // square is stretched to fit.
    double scale_x = double(size) / image->width, scale_y = double(size) / image->height;
    // The offsets put the scaled badge's top left at the square's corner; an overall alpha of 255
    // keeps the badge's own transparency as it is.
    gdk_pixbuf_composite(badge.get(), icon.get(), width - size, height - size, size, size, width - size,
                         height - size, scale_x, scale_y, GDK_INTERP_BILINEAR, 255);
    gtk_window_set_icon(m_window, icon.get());
    return {};
}

// Replaces any earlier handler; on_delete asks it on each close request.
void LinuxWindow::on_close_requested(std::function<CloseDecision()> handler) { m_on_close = std::move(handler); }

} // namespace telvy::platform::linux_backend
