#pragma once
#include <string>
#include <string_view>

namespace telvy::web {

// The Content-Type for a file name, by its extension.
std::string content_type_for(std::string_view file_name);

} // namespace telvy::web
