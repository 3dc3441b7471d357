#pragma once
// An animation state machine's parameters and the motion they drive.
//
// Parameters are named values of four kinds (bool, integer, float, trigger) that the
// scene declares with their defaults; scripts write them and read them back exactly
// as written. Writing or reading a parameter the machine does not declare, or one of
// another kind, logs a warning naming it and changes nothing (reads give the kind's
// default). A trigger stays set until ResetTrigger.
//
// Tracks are the motion: each maps a float parameter through a curve onto one
// property of the animated object, value = from + (to − from) × curve(parameter),
// written after all per-frame updates of the frame (LateUpdate), so a parameter set
// in an Update shows in the same frame. Main thread only.

#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/curve.h"
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace vistel {

class Animator : public Component {
    VISTEL_COMPONENT(Animator)
public:
    enum class ParameterType : int32_t { Float, Int, Bool, Trigger };
    struct Parameter {
        std::string name;
        ParameterType type = ParameterType::Float;
        float defaultFloat = 0;
        int32_t defaultInt = 0;
        bool defaultBool = false;
        void Fields(FieldVisitor& v);
    };
    enum class Property : int32_t { LocalPosition, LocalEulerAngles, LocalScale };
    struct Track {
        std::string parameter;
        Property property = Property::LocalPosition;
        Vec3 from{0, 0, 0};
        Vec3 to{0, 0, 0};
        Curve curve = Curve::Linear();
        void Fields(FieldVisitor& v);
    };

    std::vector<Parameter> parameters;
    std::vector<Track> tracks;

    void Fields(FieldVisitor& v) override;

    float GetFloat(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    int GetInteger(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    bool GetBool(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool GetTrigger(std::string_view name) const;
    bool HasParameter(std::string_view name) const;
    // "Animator(Loader Item 3)": for log lines.
    std::string ToString() const;

protected:
    void LateUpdate() override;

private:
    struct Value {
        float f = 0;
        int32_t i = 0;
        bool b = false;
    };
    // The declared parameter of that name and kind, else none (and a warning).
    Value* Find(std::string_view name, ParameterType type, const char* op);
    const Value* Find(std::string_view name, ParameterType type, const char* op) const;
    // Current values, parallel to `parameters`: a parameter declared later starts at
    // its default.
    mutable std::vector<Value> m_values;
};

}  // namespace vistel
