#pragma once
// A call stored in a scene document: "when this event fires, call METHOD on TARGET".
// Buttons, toggles and text inputs keep lists of them next to their code-side Event<>.
//
// Invoke:
// - with `target` (a component) set: target->OnMessage(method, arg); the method
//   "SetEnabled" sets the component's enabled flag instead.
// - else with `targetObject` set: targetObject->SendMessage(method, arg) (every
//   component of that object that has the method); "SetActive" switches the object.
// - argKind Dynamic passes the event's own value (a toggle's new state, an input's
//   text); the other kinds pass the stored value.
// A call whose target is gone, or that no component handles, logs a warning.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace vistel {

class Object;

struct StoredCall {
    enum class ArgKind { None, Bool, Int, Number, Text, Dynamic };

    Ref<Component> target;
    Ref<Object> targetObject;
    std::string method;
    ArgKind argKind = ArgKind::None;
    bool boolArg = false;
    int64_t intArg = 0;
    double numberArg = 0;
    std::string textArg;

    void Fields(FieldVisitor& v);
    MessageArg Arg(const MessageArg& dynamic = {}) const;
    // True when some component handled it.
    bool Invoke(const MessageArg& dynamic = {}) const;
    static void InvokeAll(const std::vector<StoredCall>& calls, const MessageArg& dynamic = {});

    static StoredCall To(Component* target, std::string method, MessageArg arg = {});
    static StoredCall To(Object* target, std::string method, MessageArg arg = {});
};

}  // namespace vistel
