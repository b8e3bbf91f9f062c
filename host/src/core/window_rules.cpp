/*
 * Expresses, as data, what the tray menu, a tray click, a second launch and a close request do to
 * the window. Each is a list of WindowStep values, and run_steps plays a list against a window.
 */
#include "window_rules.hpp"

namespace telvy::core {

std::vector<platform::MenuItem> tray_menu_items()
{
    // The ids "show" and "quit" are the ones menu_outcome matches.
    return {{"show", "Telvy 열기"}, {"quit", "종료"}};
}

std::vector<WindowStep> reveal_steps() { return {WindowStep::Show, WindowStep::Restore, WindowStep::Focus}; }

MenuOutcome menu_outcome(std::string_view item_id)
{
    // "show" does not restore: a minimised window stays minimised.
    if (item_id == "show")
        return {{WindowStep::Show, WindowStep::Focus}, false};
    if (item_id == "quit")
        return {{}, true};
    // Any other id gives no steps and no quit.
    return {};
}

std::vector<WindowStep> tray_event_steps(const platform::TrayEvent& event)
{
    using platform::TrayEvent;
    // Only the release of a left-button click reveals the window. A press, or any other button,
    // does nothing.
    if (event.kind == TrayEvent::Kind::Click && event.button == platform::MouseButton::Left &&
        event.state == platform::ButtonState::Up)
        return reveal_steps();
    return {};
}

std::vector<WindowStep> close_steps() { return {WindowStep::Hide}; }

void run_steps(platform::Window* window, const std::vector<WindowStep>& steps)
{
    if (!window)
        return;
    for (auto step : steps) {
        // Each step's Status is discarded, so a failure never stops the steps after it.
        Status ignored;
        switch (step) {
        case WindowStep::Show:
            ignored = window->show();
            break;
        case WindowStep::Restore:
            ignored = window->restore();
            break;
        case WindowStep::Focus:
            ignored = window->focus();
            break;
        case WindowStep::Hide:
            ignored = window->hide();
            break;
        }
    }
}

// A null window does nothing, as in run_steps.
void reveal_main_window(platform::Window* window) { run_steps(window, reveal_steps()); }

} // namespace telvy::core
