#include "bridge.hpp"

namespace telvy::core {

void OperationTable::add(std::string name, Handler handler, Grant grant)
{
    m_entries.insert_or_assign(std::move(name), Entry{std::move(handler), grant});
}

void OperationTable::add_sync(std::string name, SyncHandler handler, Grant grant)
{
    add(
        std::move(name),
        [handler = std::move(handler)](const CallContext& context, const Json& args, Reply reply) {
            reply(handler(context, args));
        },
        grant);
}

const OperationTable::Entry* OperationTable::find(std::string_view name) const
{
    auto it = m_entries.find(name);
    return it == m_entries.end() ? nullptr : &it->second;
}

Bridge::Bridge(Capability capability, OperationTable operations)
    : m_capability(std::move(capability)), m_operations(std::move(operations))
{
}

Result<const OperationTable::Entry*> Bridge::check(const CallContext& context, std::string_view operation) const
{
    if (!m_capability.allows_window(context.window_label))
        return Error{"window not permitted: " + context.window_label};
    if (!m_capability.allows_origin(context.origin))
        return Error{"origin not permitted: " + context.origin};
    auto* entry = m_operations.find(operation);
    if (!entry)
        return Error{"unknown operation: " + std::string(operation)};
    if (entry->grant == Grant::Required && !m_capability.grants(operation))
        return Error{"operation not permitted: " + std::string(operation)};
    return entry;
}

void Bridge::invoke(const CallContext& context, std::string_view message, Reply reply) const
{
    auto call = Json::parse(message, nullptr, false);
    if (!call.is_object() || !call.contains("operation") || !call["operation"].is_string())
        return reply(Error{"bridge call: expected an object with the text member `operation`"});
    auto operation = call["operation"].get<std::string>();
    auto args = call.value("args", Json::object());
    if (args.is_null())
        args = Json::object();
    if (!args.is_object())
        return reply(Error{"invalid args for `" + operation + "`: expected a JSON object"});

    auto entry = check(context, operation);
    if (!entry)
        return reply(entry.error());
    try {
        (*entry)->handler(context, args, reply);
    } catch (const std::exception& e) {
        reply(Error{operation + ": " + e.what()});
    }
}

} // namespace telvy::core
