#pragma once
// The files of server/widget, compiled in by the build (see server/CMakeLists.txt).
#include <map>
#include <string>
#include <vector>

namespace telvy::web {

const std::map<std::string, std::vector<unsigned char>>& widget_assets();

} // namespace telvy::web
