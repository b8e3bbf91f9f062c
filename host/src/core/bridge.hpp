#pragma once

#include "capability.hpp"
#include "result.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace telvy::core {

using Json = nlohmann::json;

// Who is calling: the window the page lives in and the origin of its main frame.
struct CallContext {
    std::string window_label;
    std::string origin;
};

// Settles one bridge call; the page's promise resolves with the value or rejects with the error text.
using Reply = std::function<void(Result<Json>)>;

using Handler = std::function<void(const CallContext&, const Json& args, Reply)>;
using SyncHandler = std::function<Result<Json>(const CallContext&, const Json& args)>;

// Host commands are callable without a grant; every other operation needs one in the capability.
enum class Grant { Required, NotRequired };

// Every operation the host offers, by name. Together with the capability it is the allow-list:
// a name that is not here is unknown, whatever the capability says.
class OperationTable {
public:
    struct Entry {
        Handler handler;
        Grant grant;
    };

    void add(std::string name, Handler handler, Grant grant = Grant::Required);
    void add_sync(std::string name, SyncHandler handler, Grant grant = Grant::Required);
    const Entry* find(std::string_view name) const;

private:
    std::map<std::string, Entry, std::less<>> m_entries;
};

// The script bridge's host side: checks each call against the capability and runs it.
class Bridge {
public:
    Bridge(Capability capability, OperationTable operations);

    // message: the page's call as JSON text, {"operation": "...", "args": {...}}.
    void invoke(const CallContext& context, std::string_view message, Reply reply) const;
    // The checks of invoke for a call that reached the host: caller, then operation.
    Result<const OperationTable::Entry*> check(const CallContext& context, std::string_view operation) const;

    const Capability& capability() const { return m_capability; }

private:
    Capability m_capability;
    OperationTable m_operations;
};

} // namespace telvy::core
