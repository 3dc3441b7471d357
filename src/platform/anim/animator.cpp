/*
 * Keeps the current values of the declared parameters and turns float parameters into motion of
 * the object's transform. The getters and setters go through Find, which checks name and kind and
 * keeps m_values in step with parameters by index. LateUpdate reads each track's parameter the
 * same way, runs it through the track's curve and writes the local position, angles or scale.
 */
#include "platform/anim/animator.h"

#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/log/log.h"

namespace vistel {

namespace {
const char* KindName(Animator::ParameterType t) {
    switch (t) {
        case Animator::ParameterType::Float: return "float";
        case Animator::ParameterType::Int: return "integer";
        case Animator::ParameterType::Bool: return "bool";
        case Animator::ParameterType::Trigger: return "trigger";
    }
    // Reached for a stored number outside the enum.
    return "?";
}
}  // namespace

void Animator::Parameter::Fields(FieldVisitor& v) {
    v("name", name);
    v("type", type);
    v("defaultFloat", defaultFloat);
    v("defaultInt", defaultInt);
    v("defaultBool", defaultBool);
}

void Animator::Track::Fields(FieldVisitor& v) {
    v("parameter", parameter);
    v("property", property);
    v("from", from);
    v("to", to);
    v("curve", curve);
}

void Animator::Fields(FieldVisitor& v) {
    v("parameters", parameters);
    v("tracks", tracks);
}

// Even a read may resize m_values, which is why that member is mutable. Values belong to an index,
// not a name: appending parameters is harmless, but inserting or reordering them later hands
// existing values to other names. The returned pointer holds only until m_values next grows or
// shrinks. The first parameter with the name decides, so a later duplicate is not reached even if
// its kind would fit.
const Animator::Value* Animator::Find(std::string_view name, ParameterType type, const char* op) const {
    if (m_values.size() > parameters.size()) m_values.resize(parameters.size());
    while (m_values.size() < parameters.size()) {
        const Parameter& p = parameters[m_values.size()];
        // All three defaults are copied whatever the kind, so a trigger starts out as its
        // defaultBool says.
        m_values.push_back({p.defaultFloat, p.defaultInt, p.defaultBool});
    }
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name != name) continue;
        if (parameters[i].type == type) return &m_values[i];
        Log::Warning("Animator.{0}: parameter '{1}' of {2} is a {3}", op, std::string(name), ToString(),
                     KindName(parameters[i].type));
        return nullptr;
    }
    Log::Warning("Animator.{0}: {1} has no parameter '{2}'", op, ToString(), std::string(name));
    return nullptr;
}

Animator::Value* Animator::Find(std::string_view name, ParameterType type, const char* op) {
    return const_cast<Value*>(static_cast<const Animator*>(this)->Find(name, type, op));
}

float Animator::GetFloat(std::string_view name) const {
    const Value* v = Find(name, ParameterType::Float, "GetFloat");
    return v ? v->f : 0;
}
void Animator::SetFloat(std::string_view name, float value) {
    if (Value* v = Find(name, ParameterType::Float, "SetFloat")) v->f = value;
}
int Animator::GetInteger(std::string_view name) const {
    const Value* v = Find(name, ParameterType::Int, "GetInteger");
    return v ? v->i : 0;
}
void Animator::SetInteger(std::string_view name, int value) {
    if (Value* v = Find(name, ParameterType::Int, "SetInteger")) v->i = value;
}
bool Animator::GetBool(std::string_view name) const {
    const Value* v = Find(name, ParameterType::Bool, "GetBool");
    return v && v->b;
}
void Animator::SetBool(std::string_view name, bool value) {
    if (Value* v = Find(name, ParameterType::Bool, "SetBool")) v->b = value;
}
// Triggers and bools share the field b; the kind check in Find keeps one from being written as the
// other.
void Animator::SetTrigger(std::string_view name) {
    if (Value* v = Find(name, ParameterType::Trigger, "SetTrigger")) v->b = true;
}
void Animator::ResetTrigger(std::string_view name) {
    if (Value* v = Find(name, ParameterType::Trigger, "ResetTrigger")) v->b = false;
}
bool Animator::GetTrigger(std::string_view name) const {
    const Value* v = Find(name, ParameterType::Trigger, "GetTrigger");
    return v && v->b;
}

// Unlike Find, this ignores the kind and logs nothing, so it suits testing for an optional
// parameter.
bool Animator::HasParameter(std::string_view name) const {
    for (const Parameter& p : parameters)
        if (p.name == name) return true;
    return false;
}

std::string Animator::ToString() const { return "Animator(" + name() + ")"; }

void Animator::LateUpdate() {
    for (const Track& t : tracks) {
        const Value* v = Find(t.parameter, ParameterType::Float, "LateUpdate");
        // A track with an undeclared or non-float parameter leaves its property untouched, and
        // Find logs the warning again every frame.
        if (!v) continue;
        // With from (0, 0, 0), to (0, 90, 0), the default linear curve and a parameter of 0.25,
        // the result is (0, 22.5, 0). The whole vector is written, so of two tracks on the same
        // property the later one wins.
        const Vec3 value = t.from + (t.to - t.from) * t.curve.Evaluate(v->f);
        switch (t.property) {
            case Property::LocalPosition: transform()->SetLocalPosition(value); break;
            case Property::LocalEulerAngles: transform()->SetLocalEulerAngles(value); break;
            case Property::LocalScale: transform()->SetLocalScale(value); break;
        }
    }
}

}  // namespace vistel
