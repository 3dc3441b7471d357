// A downloaded scene archive: verified as the cache does before keeping it, then opened
// and every entry read as a scene load reads it.
#include <unistd.h>

#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/scene/scene_archive.h"
#include "platform/store/files.h"

using namespace vistel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::Input(data, size);
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        return std::string(tmp && *tmp ? tmp : "/tmp") + "/vistel-fuzz-archive-" + std::to_string(::getpid()) + ".zip";
    }();
    if (!Files::WriteAtomic(path, bytes)) return 0;
    (void)SceneArchive::Verify(path);
    if (auto archive = SceneArchive::Open(path)) {
        for (const std::string& scene : (*archive)->SceneNames()) (void)(*archive)->ReadEntry("scenes/" + scene + ".scene");
        (void)(*archive)->ReadEntry("meshes/body.glb");
    }
    return 0;
}
