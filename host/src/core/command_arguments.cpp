#include "command_arguments.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <limits>

namespace telvy {

namespace {

constexpr std::string_view expected_u32 = "a whole number from 0 to 4294967295";

// How the JSON reader describes a value it cannot use.
std::string describe(const nlohmann::json& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
        return "invalid value: integer `" + value.dump() + "`";
    case nlohmann::json::value_t::number_float:
        return "invalid type: floating point `" + value.dump() + "`";
    case nlohmann::json::value_t::string:
        return "invalid type: string " + value.dump();
    case nlohmann::json::value_t::boolean:
        return "invalid type: boolean `" + value.dump() + "`";
    case nlohmann::json::value_t::null:
        return "invalid type: null";
    case nlohmann::json::value_t::array:
        return "invalid type: sequence";
    default:
        return "invalid type: map";
    }
}

}

Expected<std::uint32_t> read_u32_argument(const nlohmann::json& args, std::string_view command, std::string_view key)
{
    auto invalid = [&](const std::string& reason) {
        return Error{"invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + reason};
    };
    const std::string name(key);
    if (!args.is_object() || !args.contains(name))
        return invalid("command " + std::string(command) + " missing required key " + name);

    const auto& value = args.at(name);
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0
        && value.get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max())
        return static_cast<std::uint32_t>(value.get<std::uint64_t>());
    return invalid(describe(value) + ", expected " + std::string(expected_u32));
}

}
