#include "args.hpp"

#include <cmath>
#include <limits>

namespace telvy::core::args {

namespace {

Error invalid(std::string_view key, std::string_view operation, std::string_view reason)
{
    return Error{"invalid args `" + std::string(key) + "` for command `" + std::string(operation) +
                 "`: " + std::string(reason)};
}

Error missing(std::string_view key, std::string_view operation)
{
    return invalid(key, operation, "missing required key `" + std::string(key) + "`");
}

std::string kind(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "boolean";
    case Json::value_t::string:
        return "text";
    case Json::value_t::array:
        return "array";
    case Json::value_t::object:
        return "object";
    case Json::value_t::number_float:
        return "floating point";
    case Json::value_t::number_integer:
        return "integer";
    default:
        return "integer";
    }
}

// Whole numbers arrive as integers, or as floats without a fraction when the page computed them.
std::optional<long double> whole_number(const Json& value)
{
    if (value.is_number_unsigned())
        return static_cast<long double>(value.get<std::uint64_t>());
    if (value.is_number_integer())
        return static_cast<long double>(value.get<std::int64_t>());
    if (value.is_number_float()) {
        double number = value.get<double>();
        if (std::isfinite(number) && std::trunc(number) == number)
            return number;
    }
    return std::nullopt;
}

template <class Integer>
Result<Integer> whole(const Json& args, std::string_view key, std::string_view operation)
{
    auto it = args.find(key);
    if (it == args.end())
        return missing(key, operation);
    constexpr auto low = std::numeric_limits<Integer>::min();
    constexpr auto high = std::numeric_limits<Integer>::max();
    auto expected = ", expected a whole number from " + std::to_string(low) + " to " + std::to_string(high);
    auto number = whole_number(*it);
    if (!number)
        return invalid(key, operation, "invalid type: " + describe(*it) + expected);
    if (*number < static_cast<long double>(low) || *number > static_cast<long double>(high))
        return invalid(key, operation, "invalid value: " + describe(*it) + expected);
    return static_cast<Integer>(*number);
}

} // namespace

std::string describe(const Json& value)
{
    if (value.is_object() || value.is_array())
        return "an " + kind(value);
    return kind(value) + " `" + value.dump() + "`";
}

Result<std::uint32_t> whole_u32(const Json& args, std::string_view key, std::string_view operation)
{
    return whole<std::uint32_t>(args, key, operation);
}

Result<std::int64_t> whole_i64(const Json& args, std::string_view key, std::string_view operation)
{
    return whole<std::int64_t>(args, key, operation);
}

Result<std::string> text(const Json& args, std::string_view key, std::string_view operation)
{
    auto it = args.find(key);
    if (it == args.end())
        return missing(key, operation);
    if (!it->is_string())
        return invalid(key, operation, "invalid type: " + describe(*it) + ", expected a text");
    return it->get<std::string>();
}

Result<std::optional<std::string>> optional_text(const Json& args, std::string_view key,
                                                 std::string_view operation)
{
    auto it = args.find(key);
    if (it == args.end() || it->is_null())
        return std::optional<std::string>{};
    if (!it->is_string())
        return invalid(key, operation, "invalid type: " + describe(*it) + ", expected a text or null");
    return std::optional<std::string>(it->get<std::string>());
}

} // namespace telvy::core::args
