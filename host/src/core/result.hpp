/*
 * Result holds either a value or an Error in one variant, and callers test it before reading.
 * Result<void>, named Status, holds only an optional error. [[nodiscard]] makes the compiler warn
 * when a result is ignored.
 */
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace telvy {

// An error is a value: the text that reaches a caller (a page, standard error) unchanged.
struct Error {
    std::string message;
};

template <class T> class [[nodiscard]] Result {
public:
    // Both constructors are implicit, so a function can return a plain value or Error{...}
    // directly.
    Result(T value) : m_value(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : m_value(std::in_place_index<1>, std::move(error)) {}

    bool has_value() const { return m_value.index() == 0; }
    explicit operator bool() const { return has_value(); }
    // value(), * and -> throw std::bad_variant_access on an error, so check has_value() first.
    T& value() & { return std::get<0>(m_value); }
    const T& value() const& { return std::get<0>(m_value); }
    T&& value() && { return std::get<0>(std::move(m_value)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    // Throws std::bad_variant_access when the result holds a value.
    const Error& error() const { return std::get<1>(m_value); }

private:
    std::variant<T, Error> m_value;
};

template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : m_error(std::move(error)) {}

    bool has_value() const { return !m_error; }
    explicit operator bool() const { return has_value(); }
    // Call this only when has_value() is false; a success holds no error to return.
    const Error& error() const { return *m_error; }

private:
    std::optional<Error> m_error;
};

using Status = Result<void>;

} // namespace telvy
