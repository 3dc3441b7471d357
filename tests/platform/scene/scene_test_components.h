/*
 * Supplies components whose declared fields and visible side effects let scene tests observe what
 * a load, a copy or an unload did. Fields hands the visitor each declared member together with its
 * document name, and a member left out of it takes no part in reading or writing. The types must
 * be registered before a document that names them is read. Spawner copies its template at Start,
 * while Spinner counts its updates and its live instances, the latter in a static that tests
 * share.
 */
#pragma once
// Components for the scene tests: one with a field of every kind, a recorder of
// callbacks, a spawner that copies a template, and a spinner that shows a scene runs.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/media/texture.h"
#include "platform/render/mesh.h"
#include "platform/scene/component_registry.h"
#include "support/recorder.h"

namespace vistel::test {

// Documents hold the number and not the name, so the order of the enumerators is part of the
// format: 2 reads as Fast.
enum class Mode : int32_t { Off, Slow, Fast };

// A plain struct with a Fields method, used both as a list element and as a single nested value.
// The weight starts at 1, not 0, so a default can be told from a zero.
struct Row {
    std::string label;
    float weight = 1;
    Ref<Recorder> owner;
    void Fields(FieldVisitor& v) {
        v("label", label);
        v("weight", weight);
        v("owner", owner);
    }
};

// Several defaults are deliberately not zero, such as 3 for count and 1.5 for speed. The writer
// leaves out values equal to the default, so changing one here changes which fields appear in
// written text.
class Probe : public Component {
    VISTEL_COMPONENT(Probe)
public:
    bool flag = false;
    int32_t count = 3;
    uint32_t big = 0;
    int64_t huge = 0;
    float speed = 1.5f;
    double precise = 0;
    std::string text = "default";
    Vec2 v2{0, 0};
    Vec3 v3{0, 0, 0};
    Vec4 v4{0, 0, 0, 0};
    // The w component comes first in this constructor, so this is the identity rotation, although
    // documents list w last.
    Quat rotation{1, 0, 0, 0};
    Color tint = Color::White();
    Curve curve;
    Mode mode = Mode::Off;
    Ref<Object> target;
    Ref<Recorder> recorder;
    Ref<Probe> other;
    std::shared_ptr<Texture2D> texture;
    std::shared_ptr<Sprite> sprite;
    std::shared_ptr<Mesh> mesh;
    std::vector<float> numbers;
    std::vector<Row> rows;
    // Optional, so that an absent list and an empty one stay two different values.
    std::optional<std::vector<int32_t>> maybe;
    Row single;

    void Fields(FieldVisitor& v) override {
        v("flag", flag);
        v("count", count);
        v("big", big);
        v("huge", huge);
        v("speed", speed);
        v("precise", precise);
        v("text", text);
        v("v2", v2);
        v("v3", v3);
        v("v4", v4);
        v("rotation", rotation);
        v("tint", tint);
        v("curve", curve);
        v("mode", mode);
        v("target", target);
        v("recorder", recorder);
        v("other", other);
        v("texture", texture);
        v("sprite", sprite);
        v("mesh", mesh);
        v("numbers", numbers);
        v("rows", rows);
        v("maybe", maybe);
        v("single", single);
    }
};

// Copies its template under its own object when it starts.
class Spawner : public Component {
    VISTEL_COMPONENT(Spawner)
public:
    Ref<Object> prefab;
    int32_t copies = 1;
    // Not declared in Fields, as it is a result of running and not part of a document.
    std::vector<Ref<Object>> made;
    void Fields(FieldVisitor& v) override {
        v("prefab", prefab);
        v("copies", copies);
    }

protected:
    void Start() override {
        for (int i = 0; i < copies; ++i) {
            Object* o = Instantiate(prefab.get(), transform());
            // Turns on the copy itself, for a template whose own active flag is off.
            if (o) o->SetActive(true);
            // Runs for a null copy as well, so the list has one entry per requested copy and a
            // failed one shows up as a null reference.
            made.emplace_back(o);
        }
    }
};

// Turns its object about y every frame: a scene that runs shows it.
class Spinner : public Component {
    VISTEL_COMPONENT(Spinner)
public:
    float degreesPerSecond = 90;
    int frames = 0;
    // Raised by the constructor and lowered by the destructor, so 0 means the instances are really
    // gone and not just switched off.
    static inline int s_alive = 0;
    Spinner() { ++s_alive; }
    ~Spinner() override { --s_alive; }
    void Fields(FieldVisitor& v) override { v("degreesPerSecond", degreesPerSecond); }

protected:
    void Update() override {
        ++frames;
        transform()->Rotate(Vec3{0, degreesPerSecond * Time::deltaTime(), 0});
    }
};

// Called from the test fixtures' constructors, whose destructors reset the registry again.
inline void RegisterTestComponents() {
    ComponentRegistry::Register<Recorder>();
    ComponentRegistry::Register<Probe>();
    ComponentRegistry::Register<Spawner>();
    ComponentRegistry::Register<Spinner>();
}

// Every object of every loaded scene, kept ones included.
inline int ObjectCount() {
    int n = 0;
    ForEachObject([&](Object&) { ++n; });
    return n;
}

}  // namespace vistel::test
