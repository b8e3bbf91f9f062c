/*
 * Registers the "window:*" operations, each acting on the window of the page that made the call.
 * add_window_operation wraps every action: at call time it looks the window up by the call's
 * window label and errors with "window not found" when the lookup gives null. The actions map the
 * platform's Status to a JSON null result or the error, or return a plain boolean.
 */
#include "host_operations.hpp"
#include "args.hpp"
#include "window_rules.hpp"

namespace telvy::core {

namespace {

using WindowAction = std::function<Result<Json>(platform::Window&, const Json& args)>;

void add_window_operation(OperationTable& table, const HostServices& services, std::string name,
                          WindowAction action)
{
    // The lookup function is copied into the handler and runs on every call. A label with no
    // window yet, such as "main" before creation, gives the error below.
    table.add_sync(name, [window = services.window, action = std::move(action)](
                             const CallContext& context, const Json& args) -> Result<Json> {
        auto* target = window(context.window_label);
        if (!target)
            return Error{"window not found: " + context.window_label};
        return action(*target, args);
    });
}

// Success always answers JSON null. A failure forwards the platform's error unchanged.
Result<Json> done(Status status)
{
    if (!status)
        return status.error();
    return Json(nullptr);
}

} // namespace

void register_window_operations(OperationTable& table, const HostServices& services)
{
    add_window_operation(table, services, "window:show", [](auto& w, auto&) { return done(w.show()); });
    add_window_operation(table, services, "window:hide", [](auto& w, auto&) { return done(w.hide()); });
    add_window_operation(table, services, "window:minimize", [](auto& w, auto&) { return done(w.minimize()); });
    // "unminimize" maps to the platform's restore.
    add_window_operation(table, services, "window:unminimize", [](auto& w, auto&) { return done(w.restore()); });
    add_window_operation(table, services, "window:set_focus", [](auto& w, auto&) { return done(w.focus()); });
    // A close asked for by the page is a close request like any other: it hides to the tray.
    add_window_operation(table, services, "window:close", [](auto& w, auto&) {
        // run_steps drops step failures, so this always answers null, even if the hide fails.
        run_steps(&w, close_steps());
        return Result<Json>(Json(nullptr));
    });
    add_window_operation(table, services, "window:is_visible",
                         [](auto& w, auto&) { return Result<Json>(Json(w.is_visible())); });
    add_window_operation(table, services, "window:is_minimized",
                         [](auto& w, auto&) { return Result<Json>(Json(w.is_minimized())); });

    // Offered to the host's own code but not granted to the console.
    add_window_operation(table, services, "window:set_size", [](platform::Window& w, const Json& args) {
        // Width is read before height, so when both are bad only the width error is reported.
        auto width = args::whole_u32(args, "width", "window:set_size");
        if (!width)
            return Result<Json>(width.error());
        auto height = args::whole_u32(args, "height", "window:set_size");
        if (!height)
            return Result<Json>(height.error());
        return done(w.set_size(static_cast<int>(*width), static_cast<int>(*height)));
    });
    add_window_operation(table, services, "window:set_title", [](platform::Window& w, const Json& args) {
        // A missing or non-text title is rejected before the window is touched.
        auto title = args::text(args, "title", "window:set_title");
        if (!title)
            return Result<Json>(title.error());
        return done(w.set_title(*title));
    });
}

} // namespace telvy::core
