#pragma once
// The demo catalogue as a test uses it: the committed documents with the generated
// pictures and meshes, in a folder of the test's own.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/tool_fixture.h"

namespace vistel::test {

inline const std::vector<std::string> kDemoProducts = {
    "vistel.speaker",    "vistel.lamp",      "vistel.home",    "vistel.soundbar",   "vistel.subwoofer",
    "vistel.headphones", "vistel.floorlamp", "vistel.pendant", "vistel.thermostat", "vistel.purifier",
    "vistel.camera",     "vistel.doorbell",  "vistel.hub",     "vistel.kitchen"};


inline void MakeDemoSource(const std::string& dir) {
    fs::copy(VISTEL_DEMO_CATALOGUE, dir, fs::copy_options::recursive);
    const RunResult media = RunProgram({Program("vistel-demo-media"), dir});
    ASSERT_EQ(media.exitCode, 0) << media.err;
}

// The archive's name under assetbundles/Android/, as the application asks for it.
inline std::string ArchiveName(std::string scene) {
    std::replace(scene.begin(), scene.end(), '.', '_');
    return scene;
}

}  // namespace vistel::test
