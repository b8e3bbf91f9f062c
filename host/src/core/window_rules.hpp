#pragma once

#include "platform/platform.hpp"

#include <string_view>
#include <vector>

// What the tray, the menu, a second launch and a close request do to the window `main`.
namespace telvy::core {

enum class WindowStep { Show, Restore, Focus, Hide };

struct MenuOutcome {
    std::vector<WindowStep> steps;
    bool quit = false;
};

inline constexpr std::string_view tray_tooltip = "Telvy \u2014 Agent Console";
std::vector<platform::MenuItem> tray_menu_items();

// Show, then restore, then focus.
std::vector<WindowStep> reveal_steps();
MenuOutcome menu_outcome(std::string_view item_id);
std::vector<WindowStep> tray_event_steps(const platform::TrayEvent& event);
std::vector<WindowStep> close_steps();
inline constexpr platform::CloseDecision close_decision = platform::CloseDecision::Refuse;

// Runs the steps in order; a step's failure does not stop the next. No window: nothing happens.
void run_steps(platform::Window* window, const std::vector<WindowStep>& steps);
void reveal_main_window(platform::Window* window);

} // namespace telvy::core
