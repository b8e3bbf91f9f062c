/*
 * Shows a modal-free GTK question dialog that asks whether the program may show desktop
 * notifications, and reports the choice through a callback. `ask_notification_permission` builds
 * the dialog over the program's main window and returns at once. `on_response` later maps the
 * button to a NotificationPermission, destroys the dialog and runs and frees the callback, in that
 * order.
 */
#include "notification_permission_dialog.hpp"

#include <gtk/gtk.h>

namespace telvy::platform::linux_backend {

namespace {

constexpr const char* question = "새 메시지를 데스크톱 알림으로 받을까요?";
constexpr const char* explanation = "창이 닫혀 있을 때도 방문자의 새 메시지를 알려 드려요.";
constexpr const char* allow_label = "허용";
constexpr const char* block_label = "허용 안 함";

// Picks the first visible toplevel that is not transient for another window, which skips other
// dialogs. It returns nullptr when none exists, and the dialog then opens without a parent.
GtkWindow* program_window()
{
    GList* windows = gtk_window_list_toplevels();
    GtkWindow* found = nullptr;
    for (GList* it = windows; it && !found; it = it->next)
        if (gtk_widget_get_visible(GTK_WIDGET(it->data)) && gtk_window_get_transient_for(GTK_WINDOW(it->data)) == nullptr)
            found = GTK_WINDOW(it->data);
    g_list_free(windows);
    return found;
}

void on_response(GtkDialog* dialog, gint response, gpointer data)
{
    auto* done = static_cast<std::function<void(NotificationPermission)>*>(data);
    // Any response other than the two buttons maps to Default, for example
    // GTK_RESPONSE_DELETE_EVENT when the dialog is closed from the title bar.
    auto decision = response == GTK_RESPONSE_ACCEPT   ? NotificationPermission::Granted
                    : response == GTK_RESPONSE_REJECT ? NotificationPermission::Denied
                                                      : NotificationPermission::Default;
    gtk_widget_destroy(GTK_WIDGET(dialog));
    (*done)(decision);
    // The callback was heap-allocated in `ask_notification_permission`, and this handler is its
    // only owner.
    delete done;
}

} // namespace

void ask_notification_permission(std::function<void(NotificationPermission)> done)
{
    // GTK_BUTTONS_NONE lets the two buttons below carry their own labels and response codes.
    GtkWidget* dialog = gtk_message_dialog_new(program_window(), GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_QUESTION,
                                               GTK_BUTTONS_NONE, "%s", question);
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", explanation);
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), block_label, GTK_RESPONSE_REJECT, allow_label, GTK_RESPONSE_ACCEPT,
                           nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    gtk_window_set_title(GTK_WINDOW(dialog), "Telvy");
    // The callback is moved onto the heap because it must outlive this call; `on_response` deletes
    // it.
    g_signal_connect(dialog, "response", G_CALLBACK(on_response),
                     new std::function<void(NotificationPermission)>(std::move(done)));
    gtk_widget_show(dialog);
}

} // namespace telvy::platform::linux_backend
