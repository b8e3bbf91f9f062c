#pragma once

#include "result.hpp"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace telvy::core {

// What pages may call through the bridge: which windows and origins, and which operations by group.
class Capability {
public:
    static Result<Capability> parse(std::string_view json_text);
    static Result<Capability> load();

    bool allows_window(std::string_view label) const;
    bool allows_origin(std::string_view origin) const;
    bool grants(std::string_view operation) const;

    const std::map<std::string, std::vector<std::string>, std::less<>>& groups() const { return m_groups; }

private:
    std::vector<std::string> m_windows;
    std::vector<std::string> m_origins;
    std::map<std::string, std::vector<std::string>, std::less<>> m_groups;
    std::set<std::string, std::less<>> m_granted;
};

} // namespace telvy::core
