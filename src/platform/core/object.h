#pragma once
// Objects: named nodes of a scene with an active flag, one Transform, components
// and children. Objects are owned by their scene (roots) or their parent (children);
// hold them across frames through Ref<Object>.
//
// Activation: activeInHierarchy = the object and all its parents are active.
// SetActive(false) runs OnDisable below it and ends every routine of the components
// below it; SetActive(true) runs Awake (when it never ran) and OnEnable.
//
// Destruction: Destroy(obj) marks the object; at the end of the current frame phase
// (and after each fixed step) the engine runs OnDisable and OnDestroy, children
// first, ends their routines, and frees the subtree; from then on every Ref to it
// reads empty. Until then the object reads as present. Destroying an empty or an
// already destroyed reference does nothing. DestroyImmediate does all of it at once.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/transform.h"

namespace vistel {

class Scene;

class Object final : public Trackable {
    static inline uint64_t s_structureVersion = 0;

public:
    // A new active object with a plain Transform, under `parent` or at the root of the
    // active scene (or of the scene being built).
    static Object* Create(std::string name, Object* parent = nullptr);
    ~Object() override;

    const std::string& name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    void SetActive(bool active);

    // Counts changes of the object trees: objects made, switched on or off, moved to
    // another parent or place among their siblings, destroyed; components added, switched
    // on or off, destroyed. Work that depends only on the trees (the UI layout) is skipped
    // while it stays the same.
    static uint64_t StructureVersion() { return s_structureVersion; }
    static void StructureChanged() { ++s_structureVersion; }

    Transform& transform() const { return *m_transform; }
    Object* parent() const { return m_parent; }
    const std::vector<std::unique_ptr<Object>>& children() const { return m_children; }
    Scene* scene() const;
    bool isDestroyRequested() const { return m_destroyRequested; }

    // Adds a component. Its Awake and OnEnable run inside this call when the object is
    // active in the hierarchy. Adding a Transform subclass (RectTransform) replaces
    // the object's Transform and keeps its local values.
    template <class T, class... A>
    T* AddComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        if constexpr (std::is_base_of_v<Transform, T>) ReplaceTransform(std::move(c));
        else Attach(std::move(c));
        return raw;
    }
    // Adds a component made elsewhere (documents, Instantiate).
    Component* AddComponent(std::unique_ptr<Component> c);

    template <class T>
    T* GetComponent() const {
        for (auto& c : m_components)
            if (auto t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : m_components)
            if (auto t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // This object first, then its descendants depth first in child order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !m_activeInHierarchy) return nullptr;
        if (auto t = GetComponent<T>()) return t;
        for (auto& ch : m_children)
            if (auto t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Object* o = this; o; o = o->m_parent)
            if (auto t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

    // Named messages (component.h). Return whether some component handled it.
    bool SendMessage(std::string_view name, const MessageArg& arg = {});
    bool BroadcastMessage(std::string_view name, const MessageArg& arg = {});

    // "Parent/Child/Grandchild" from the scene root.
    std::string Path() const;

private:
    friend class Engine;
    friend class Transform;
    friend class Scene;
    friend class SceneManager;
    friend class Component;
    friend void DontDestroyOnLoad(Object* obj);
    Object() = default;

    void Attach(std::unique_ptr<Component> c);
    void ReplaceTransform(std::unique_ptr<Transform> t);
    // Moves this object (with its subtree) under `newParent`, or to the root of its scene.
    void Reparent(Object* newParent);
    void MoveToSiblingIndex(int index);
    std::unique_ptr<Object> Detach();
    void PropagateActive(bool parentActive);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !m_activeInHierarchy) return;
        for (auto t : GetComponents<T>()) out.push_back(t);
        for (auto& ch : m_children) ch->CollectInChildren<T>(out, includeInactive);
    }

    std::string m_name;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = true;
    bool m_destroyRequested = false;
    Object* m_parent = nullptr;
    Scene* m_scene = nullptr;  // set on roots only
    Transform* m_transform = nullptr;
    std::vector<std::unique_ptr<Component>> m_components;  // [0] is the transform
    std::vector<std::unique_ptr<Object>> m_children;
};

template <class T>
T* Component::GetComponent() const {
    return m_object ? m_object->GetComponent<T>() : nullptr;
}

// Deferred destruction (see above).
void Destroy(Object* obj);
void Destroy(Component* component);
inline void Destroy(const Ref<Object>& obj) { Destroy(obj.get()); }
void DestroyImmediate(Object* obj);
void DestroyImmediate(Component* component);
// Destroys every child; lastFirst walks from the last child to the first.
void DestroyChildren(Object* obj, bool lastFirst = false);

// Copies `original` and its subtree: names, active flags, local placement, and every
// component with its declared fields; references that point into the copied subtree
// point into the copy. The copy goes under `parent` (or to the root of the active
// scene) with its local values, or keeping the original's world placement when
// worldPositionStays; then its Awake and OnEnable run.
Object* Instantiate(const Object* original, Transform* parent = nullptr, bool worldPositionStays = false);
// Copies the component's object and returns the matching component of the copy.
template <class T>
T* Instantiate(const T* component, Transform* parent = nullptr, bool worldPositionStays = false) {
    if (!component) return nullptr;
    const Object* src = component->gameObject();
    size_t index = 0;
    for (; index < src->components().size(); ++index)
        if (src->components()[index].get() == component) break;
    Object* copy = Instantiate(src, parent, worldPositionStays);
    if (!copy || index >= copy->components().size()) return nullptr;
    return dynamic_cast<T*>(copy->components()[index].get());
}

// Keeps the object's root alive across replacing scene loads.
void DontDestroyOnLoad(Object* obj);

// The first object active in the hierarchy with this name, or with this path
// ("Canvas/Panel/Button") from a scene root; none when there is none.
Object* Find(std::string_view nameOrPath);
// The first component of that type on an object active in the hierarchy.
template <class T>
T* FindObjectOfType(bool includeInactive = false);
// The first object active in the hierarchy with a component of that type name; when a
// field is named, only one whose declared text field of that name holds `value`.
Object* FindWithComponent(std::string_view typeName, std::string_view field = {}, std::string_view value = {});
// Walks every object of every loaded scene (kept objects included), depth first.
void ForEachObject(const std::function<void(Object&)>& fn);

template <class T>
T* FindObjectOfType(bool includeInactive) {
    T* found = nullptr;
    ForEachObject([&](Object& o) {
        if (found || (!includeInactive && !o.activeInHierarchy())) return;
        found = o.GetComponent<T>();
    });
    return found;
}

}  // namespace vistel
