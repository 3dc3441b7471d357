/*
 * Carries either a value or an error text out of a call; Fail and Ok make returns that convert to
 * the Result by themselves.
 */
#pragma once
// Result of an operation that can fail with a reason: explicit bool, value, error text.

#include <optional>
#include <string>
#include <utility>

namespace vistel {

struct Failure {
    std::string error;
};
inline Failure Fail(std::string error) { return Failure{std::move(error)}; }

template <class T>
class [[nodiscard]] Result {
public:
    // Implicit, so a function can simply return its value. The bool test reports presence: a
    // Result<bool> holding false still tests true.
    Result(T value) : m_value(std::move(value)) {}
    // Leaves m_value empty, which alone marks failure, even when the error text is empty.
    Result(Failure f) : m_error(std::move(f.error)) {}
    explicit operator bool() const { return m_value.has_value(); }
    bool ok() const { return m_value.has_value(); }
    // Needs a successful result: reading an empty optional is undefined.
    T& value() & { return *m_value; }
    const T& value() const& { return *m_value; }
    T&& value() && { return std::move(*m_value); }
    T* operator->() { return &*m_value; }
    const T* operator->() const { return &*m_value; }
    T& operator*() { return *m_value; }
    const T& operator*() const { return *m_value; }
    const std::string& error() const { return m_error; }

private:
    std::optional<T> m_value;
    std::string m_error;
};

template <>
class [[nodiscard]] Result<void> {
public:
    // Success is the default, so `return {}` means it worked.
    Result() = default;
    Result(Failure f) : m_ok(false), m_error(std::move(f.error)) {}
    explicit operator bool() const { return m_ok; }
    bool ok() const { return m_ok; }
    const std::string& error() const { return m_error; }

private:
    bool m_ok = true;
    std::string m_error;
};

inline Result<void> Ok() { return {}; }

}  // namespace vistel
