/*
 * Turns a launch into one compact JSON line ending in "\n", and reads such a line back into a
 * launch.
 */
#include "launch_message.hpp"

#include <nlohmann/json.hpp>

namespace telvy::core {

std::string encode_launch(const platform::Launch& launch)
{
    // An indent of -1 gives compact output. JSON escapes newlines inside strings, so the appended
    // "\n" is the only raw line end.
    nlohmann::json message{{"cwd", launch.working_directory}, {"args", launch.arguments}};
    // Arguments need not be valid UTF-8; replace what is not rather than fail the hand-over.
    return message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

Result<platform::Launch> decode_launch(std::string_view line)
{
    // Parsing without exceptions yields a discarded value on bad JSON, which fails the is_object
    // check. Members other than cwd and args are ignored.
    auto message = nlohmann::json::parse(line, nullptr, false);
    if (!message.is_object() || !message.contains("cwd") || !message["cwd"].is_string() ||
        !message.contains("args") || !message["args"].is_array())
        return Error{"launch message: expected {cwd, args}"};
    platform::Launch launch{message["cwd"].get<std::string>(), {}};
    for (auto& argument : message["args"]) {
        // A single non-text argument rejects the whole message rather than being skipped.
        if (!argument.is_string())
            return Error{"launch message: arguments must be texts"};
        launch.arguments.push_back(argument.get<std::string>());
    }
    return launch;
}

} // namespace telvy::core
