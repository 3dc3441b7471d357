/*
 * Carries out a call described by data: a target, an operation name and an argument that is either
 * stored or supplied by the caller. To builds such a record, Arg picks the argument, and Invoke
 * delivers it to the component or, when there is none, to the object. Failures are logged and
 * returned as false, so InvokeAll goes on to the next call.
 */
#include "platform/ui/stored_call.h"

#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/log/log.h"

namespace vistel {

void StoredCall::Fields(FieldVisitor& v) {
    v("target", target);
    v("targetObject", targetObject);
    v("method", method);
    v("argKind", argKind);
    v("boolArg", boolArg);
    v("intArg", intArg);
    v("numberArg", numberArg);
    v("textArg", textArg);
}

MessageArg StoredCall::Arg(const MessageArg& dynamic) const {
    switch (argKind) {
        case ArgKind::None: return {};
        case ArgKind::Bool: return boolArg;
        case ArgKind::Int: return intArg;
        case ArgKind::Number: return numberArg;
        case ArgKind::Text: return textArg;
        case ArgKind::Dynamic: return dynamic;
    }
    // Reached when argKind holds a value outside the enumeration.
    return {};
}

bool StoredCall::Invoke(const MessageArg& dynamic) const {
    const MessageArg arg = Arg(dynamic);
    try {
        if (Component* c = target.get()) {
            // Handled before OnMessage, so a component's own operation of this name is not reached
            // from here.
            if (method == "SetEnabled") {
                c->SetEnabled(ArgBool(arg, true));
                return true;
            }
            if (c->OnMessage(method, arg)) return true;
            Log::Warning("StoredCall: {0} of '{1}' has no operation {2}", c->TypeName(), c->name(), method);
            return false;
        }
        // Tried when target yields no component; a component that refuses the operation has
        // already returned above.
        if (Object* o = targetObject.get()) {
            if (method == "SetActive") {
                o->SetActive(ArgBool(arg, true));
                return true;
            }
            if (o->SendMessage(method, arg)) return true;
            Log::Warning("StoredCall: no component of '{0}' has an operation {1}", o->name(), method);
            return false;
        }
    } catch (...) {
        Log::Exception(std::current_exception());
        return false;
    }
    Log::Warning("StoredCall: the target of {0} is missing", method);
    return false;
}

void StoredCall::InvokeAll(const std::vector<StoredCall>& calls, const MessageArg& dynamic) {
    // A call may change the list's owner (destroy it, rewire it): work on a copy.
    std::vector<StoredCall> copy = calls;
    // The list is copied but dynamic is not: it must outlive the loop, even if a call destroys the
    // list's owner.
    for (auto& c : copy) c.Invoke(dynamic);
}

StoredCall StoredCall::To(Component* target, std::string method, MessageArg arg) {
    StoredCall c;
    c.target = target;
    c.method = std::move(method);
    // The type held by arg decides argKind, so Arg later returns the same type. An arg of none of
    // these four types leaves argKind at its default.
    if (auto b = std::get_if<bool>(&arg)) c.argKind = ArgKind::Bool, c.boolArg = *b;
    else if (auto i = std::get_if<int64_t>(&arg)) c.argKind = ArgKind::Int, c.intArg = *i;
    else if (auto d = std::get_if<double>(&arg)) c.argKind = ArgKind::Number, c.numberArg = *d;
    else if (auto s = std::get_if<std::string>(&arg)) c.argKind = ArgKind::Text, c.textArg = *s;
    return c;
}

StoredCall StoredCall::To(Object* target, std::string method, MessageArg arg) {
    // The cast selects the Component overload, since a bare nullptr would fit both. target stays
    // empty, which makes Invoke turn to targetObject.
    StoredCall c = To(static_cast<Component*>(nullptr), std::move(method), std::move(arg));
    c.targetObject = target;
    return c;
}

}  // namespace vistel
