// A scene document, read with every component type of the application known, below an
// inactive object (so that reading is fuzzed, not the components' own start); what reads
// is written out and reads again.
#include "app/register_app_components.h"
#include "fuzz/fuzz_support.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/scene/platform_components.h"
#include "platform/scene/scene_document.h"

using namespace vistel;

namespace {
Object* Holder() {
    static Engine* engine = new Engine();  // lives for the whole run
    static Object* holder = [] {
        (void)engine;
        RegisterPlatformComponents();
        RegisterApplicationComponents();
        Object* o = Object::Create("FuzzHolder");
        o->SetActive(false);
        return o;
    }();
    return holder;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::Input(data, size);
    SceneDocument::ReadOptions options;
    options.name = "fuzz.scene";
    options.parent = Holder();
    auto roots = SceneDocument::Read(text, options);
    if (!roots) return 0;
    const std::string written = SceneDocument::Write(*roots);
    for (Object* o : *roots) DestroyImmediate(o);
    auto again = SceneDocument::Read(written, options);
    fuzz::Require(bool(again));
    for (Object* o : *again) DestroyImmediate(o);
    return 0;
}
