#pragma once
// Weak references to engine objects and components.
//
// Every Object and Component is Trackable: it owns a small liveness slot that the
// engine clears when the destruction of the object is carried out. A Ref<T> shares
// that slot, so a reference to a destroyed target reads as empty everywhere, with
// no dangling pointer. Refs are main-thread values like the targets themselves.

#include <cstddef>
#include <memory>
#include <type_traits>

namespace vistel {

class Trackable {
    friend class Engine;

public:
    Trackable() : m_slot(std::make_shared<Trackable*>(this)) {}
    Trackable(const Trackable&) = delete;
    Trackable& operator=(const Trackable&) = delete;
    virtual ~Trackable() { *m_slot = nullptr; }

    const std::shared_ptr<Trackable*>& LivenessSlot() const { return m_slot; }
    // False once the engine has carried out the destruction.
    bool Alive() const { return *m_slot != nullptr; }

protected:
    // Called by the engine when the destruction has been carried out: every Ref reads empty.
    void ClearLiveness() { *m_slot = nullptr; }

private:
    std::shared_ptr<Trackable*> m_slot;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : m_slot(target ? target->LivenessSlot() : nullptr) {}
    template <class U>
        requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>)
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const {
        if (!m_slot || !*m_slot) return nullptr;
        return static_cast<T*>(*m_slot);
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }

    void reset() { m_slot.reset(); }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }

private:
    std::shared_ptr<Trackable*> m_slot;
};

}  // namespace vistel
