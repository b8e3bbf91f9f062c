#pragma once

#include "platform/platform.hpp"

#include <filesystem>
#include <string>

namespace telvy::platform::linux_backend {

// Start at login through an XDG autostart entry, $XDG_CONFIG_HOME/autostart/<identifier>.desktop,
// that starts the program without arguments.
class XdgAutostart final : public Autostart {
public:
    XdgAutostart(std::string identifier, std::string product_name, std::filesystem::path executable);

    Status enable() override;
    Status disable() override;
    Result<bool> is_enabled() const override;

private:
    std::filesystem::path entry_path() const;

    std::string m_identifier;
    std::string m_product_name;
    std::filesystem::path m_executable;
};

} // namespace telvy::platform::linux_backend
