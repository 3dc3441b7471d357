#pragma once
// Ordered callback lists. Handlers run in subscription order; a handler may add
// or remove handlers (itself included) while the list is being invoked: removed
// ones are skipped, added ones run from the next invocation on.

#include <cstdint>
#include <functional>
#include <vector>

namespace vistel {

template <class... A>
class Event {
public:
    using Id = uint64_t;

    Id Add(std::function<void(A...)> fn) {
        Id id = ++m_nextId;
        m_handlers.push_back({id, std::move(fn)});
        return id;
    }
    void Remove(Id id) {
        for (auto& h : m_handlers)
            if (h.id == id) h.id = 0;
        if (m_depth == 0) Compact();
    }
    void Clear() {
        for (auto& h : m_handlers) h.id = 0;
        if (m_depth == 0) Compact();
    }
    size_t Count() const {
        size_t n = 0;
        for (auto& h : m_handlers) n += h.id != 0;
        return n;
    }
    bool Empty() const { return Count() == 0; }

    void Invoke(A... args) {
        ++m_depth;
        const size_t n = m_handlers.size();
        for (size_t i = 0; i < n; ++i) {
            if (m_handlers[i].id == 0) continue;
            auto fn = m_handlers[i].fn;  // a copy: the handler may remove itself
            fn(args...);
        }
        if (--m_depth == 0) Compact();
    }

private:
    struct Handler {
        Id id;
        std::function<void(A...)> fn;
    };
    void Compact() { std::erase_if(m_handlers, [](const Handler& h) { return h.id == 0; }); }

    std::vector<Handler> m_handlers;
    Id m_nextId = 0;
    int m_depth = 0;
};

}  // namespace vistel
