#pragma once
// Components: the behaviour attached to objects, with the engine's lifecycle.
//
// Lifecycle (see engine.h for the frame phases):
// - Awake runs once, when the component is created on an object that is active in
//   the hierarchy, or else inside the SetActive(true) that first activates it; it
//   runs even when the component is disabled.
// - OnEnable runs right after Awake when the component is enabled, and again every
//   time the component or its object is switched back on; OnDisable is its mirror.
// - Start runs once, in the start phase of the first frame in which the component is
//   enabled on an active object, before its first Update/LateUpdate/FixedUpdate.
//   A component deactivated or destroyed before that never gets it.
// - Update, LateUpdate and FixedUpdate run only for enabled components on active
//   objects that are past Start, in creation order.
// - OnDestroy runs when the destruction is carried out (for components whose Awake ran).
// Within a hierarchy the callbacks of SetActive run parents first, component by
// component; those of a destruction run children first.
//
// Named messages: SendMessage("SetText", value) calls OnMessage on every component of
// the object (BroadcastMessage: and of all its descendants), active or not, enabled or
// not. A component that has no such operation returns false and nothing happens.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/ref.h"
#include "platform/routine/routine.h"

namespace vistel {

class Object;
class Transform;
class FieldVisitor;

// The argument of a named message or of a button's stored call.
using MessageArg = std::variant<std::monostate, bool, int64_t, double, std::string>;
bool ArgBool(const MessageArg& a, bool def = false);
int64_t ArgInt(const MessageArg& a, int64_t def = 0);
double ArgNumber(const MessageArg& a, double def = 0);
std::string ArgText(const MessageArg& a);

// Declares the type name and a factory of a component class; put it first in the class.
#define VISTEL_COMPONENT(T)                                                           \
public:                                                                               \
    static constexpr std::string_view kTypeName = #T;                                 \
    std::string_view TypeName() const override { return kTypeName; }                  \
    std::unique_ptr<::vistel::Component> NewInstance() const override {               \
        return std::make_unique<T>();                                                 \
    }                                                                                 \
                                                                                      \
private:

class Component : public Trackable {
public:
    Component() = default;
    ~Component() override;

    virtual std::string_view TypeName() const = 0;
    // A default-constructed component of the same type (Instantiate fills its fields).
    virtual std::unique_ptr<Component> NewInstance() const = 0;
    // The declared fields (fields.h): copied by Instantiate, read and written by documents.
    virtual void Fields(FieldVisitor& v) {}
    // A named message or a stored call; returns whether this component handles it.
    virtual bool OnMessage(std::string_view name, const MessageArg& arg) { return false; }
    // False for components without callbacks (Transform): they never enter the frame lists.
    virtual bool IsBehaviour() const { return true; }

    Object* gameObject() const { return m_object; }
    Transform* transform() const;
    const std::string& name() const;

    bool enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy, and its OnEnable has run.
    bool isActiveAndEnabled() const { return m_onEnableCalled; }

    template <class T>
    T* GetComponent() const;

    // Routines (routine.h). Main thread only.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle& handle);
    void StopCoroutine(const RoutineHandle& handle);
    void StopAllCoroutines();
    size_t RunningRoutineCount() const;

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // These three mark the component as one that does not override them, so that the frame
    // loop stops calling them: an override never calls Component's own.
    virtual void Update() { m_baseCallbacks |= kBaseUpdate; }
    virtual void LateUpdate() { m_baseCallbacks |= kBaseLateUpdate; }
    virtual void FixedUpdate() { m_baseCallbacks |= kBaseFixedUpdate; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationFocus(bool focused) {}
    virtual void OnApplicationQuit() {}
    virtual void OnTransformParentChanged() {}
    virtual void OnTransformChildrenChanged() {}

private:
    friend class Engine;
    friend class Object;
    friend struct RoutineState;
    friend class Scheduler;

    static constexpr uint8_t kBaseUpdate = 1, kBaseLateUpdate = 2, kBaseFixedUpdate = 4;

    Object* m_object = nullptr;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_onEnableCalled = false;
    bool m_destroyRequested = false;
    bool m_startQueued = false;       // in the engine's list of components waiting for Start
    uint8_t m_baseCallbacks = 0;      // kBase…: per-frame callbacks found not overridden
    size_t m_updateIndex = SIZE_MAX;  // slot in the engine's creation-ordered list
    uint64_t m_serial = 0;            // creation order
    std::vector<std::shared_ptr<RoutineState>> m_routines;
};

}  // namespace vistel
