#pragma once
// Test helper: a component that appends "tag:Callback" (the tag defaults to the
// object's name) to a shared list for every lifecycle callback it gets, and for the
// per-frame ones when recordUpdates is set. Its declared fields give documents and
// Instantiate something of each reference kind to copy.

#include <string>
#include <vector>

#include "platform/core/fields.h"
#include "platform/core/object.h"

namespace vistel::test {

inline std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

class Recorder : public Component {
    VISTEL_COMPONENT(Recorder)
public:
    std::string tag;
    bool recordUpdates = false;
    Ref<Object> target;
    Ref<Recorder> peer;
    int number = 0;
    // What target's name was when Awake ran (references are usable in Awake).
    std::string targetNameAtAwake;

    void Fields(FieldVisitor& v) override {
        v("tag", tag);
        v("target", target);
        v("peer", peer);
        v("number", number);
    }
    bool OnMessage(std::string_view op, const MessageArg& arg) override {
        if (op != "SetText") return false;
        Put("SetText(" + ArgText(arg) + ")");
        return true;
    }

    void Put(const std::string& what) { Calls().push_back((tag.empty() ? name() : tag) + ":" + what); }

protected:
    void Awake() override {
        if (target) targetNameAtAwake = target->name();
        Put("Awake");
    }
    void OnEnable() override { Put("OnEnable"); }
    void Start() override { Put("Start"); }
    void Update() override {
        if (recordUpdates) Put("Update");
    }
    void LateUpdate() override {
        if (recordUpdates) Put("LateUpdate");
    }
    void FixedUpdate() override {
        if (recordUpdates) Put("FixedUpdate");
    }
    void OnDisable() override { Put("OnDisable"); }
    void OnDestroy() override { Put("OnDestroy"); }
};

}  // namespace vistel::test
