/*
 * Tests the window rules as plain data and as calls on a fake window, which records each call by
 * name and can be made to fail chosen calls. reveal_main_window runs show, restore and focus in
 * that order and carries on past a failing step. The tray menu maps ids to steps or to a quit
 * flag. Tray events reveal the window only on a left-button release. Closing the window hides it
 * and refuses the close.
 */
#include "core/window_rules.hpp"
#include "fakes.hpp"

#include <gtest/gtest.h>

using namespace telvy;
using namespace telvy::core;
using platform::ButtonState;
using platform::MouseButton;
using platform::TrayEvent;
using Steps = std::vector<std::string>;

TEST(WindowRules, RevealShowsRestoresAndFocusesEvenWhenAStepFails)
{
    fakes::FakeWindow window;
    window.visible = false;
    window.minimized = true;
    window.failing = {"show"};
    // show fails, yet restore and focus still run and the window ends up unminimised.
    reveal_main_window(&window);
    EXPECT_EQ(window.calls, (Steps{"show", "restore", "focus"}));
    EXPECT_FALSE(window.minimized);
    // A null window must be accepted without crashing.
    reveal_main_window(nullptr);
}

TEST(WindowRules, TrayMenu)
{
    EXPECT_EQ(tray_tooltip, "Telvy \xE2\x80\x94 Agent Console");
    auto items = tray_menu_items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].id, "show");
    EXPECT_EQ(items[0].label, "Telvy 열기");
    EXPECT_EQ(items[1].id, "quit");
    EXPECT_EQ(items[1].label, "종료");

    // "show" leaves a minimised window minimised.
    fakes::FakeWindow window;
    window.minimized = true;
    auto show = menu_outcome("show");
    // The menu's show runs no restore step, unlike a tray reveal.
    run_steps(&window, show.steps);
    EXPECT_EQ(window.calls, (Steps{"show", "focus"}));
    EXPECT_TRUE(window.minimized);
    EXPECT_FALSE(show.quit);

    auto quit = menu_outcome("quit");
    EXPECT_TRUE(quit.quit);
    EXPECT_TRUE(quit.steps.empty());
    // Unknown ids neither quit nor run any steps.
    auto other = menu_outcome("other");
    EXPECT_FALSE(other.quit);
    EXPECT_TRUE(other.steps.empty());
}

TEST(WindowRules, OnlyTheLeftButtonsReleaseReveals)
{
    struct Case {
        TrayEvent event;
        bool reveals;
    };
    const Case cases[] = {
        {{TrayEvent::Kind::Click, MouseButton::Left, ButtonState::Up}, true},
        {{TrayEvent::Kind::Click, MouseButton::Left, ButtonState::Down}, false},
        {{TrayEvent::Kind::Click, MouseButton::Right, ButtonState::Up}, false},
        {{TrayEvent::Kind::Click, MouseButton::Middle, ButtonState::Up}, false},
        {{TrayEvent::Kind::DoubleClick, MouseButton::Left, ButtonState::Up}, false},
        {{TrayEvent::Kind::Enter, MouseButton::Left, ButtonState::Up}, false},
        {{TrayEvent::Kind::Move, MouseButton::Left, ButtonState::Up}, false},
        {{TrayEvent::Kind::Leave, MouseButton::Left, ButtonState::Up}, false},
    };
    for (auto& c : cases)
        EXPECT_EQ(tray_event_steps(c.event), c.reveals ? reveal_steps() : std::vector<WindowStep>{});
}

TEST(WindowRules, CloseHidesAndIsRefusedEvenWhenHidingFails)
{
    fakes::FakeWindow window;
    window.failing = {"hide"};
    // The hide failure ends the steps with no further call, and the close decision stays Refuse.
    run_steps(&window, close_steps());
    EXPECT_EQ(window.calls, (Steps{"hide"}));
    EXPECT_EQ(close_decision, platform::CloseDecision::Refuse);
}
