#pragma once

#include "platform/platform.hpp"

#include <functional>

namespace telvy::platform::linux_backend {

// Asks the agent whether the program may show desktop notifications, in a
// small dialog over the program's window. Closing it without an answer leaves
// the question open (Default).
void ask_notification_permission(std::function<void(NotificationPermission)> done);

} // namespace telvy::platform::linux_backend
