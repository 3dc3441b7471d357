// The committed scene documents are what their generators write. A document edited by hand,
// or merged from two branches whose generated object ids had moved apart, would load with
// references to the wrong objects; each generator runs here into a folder of the test's
// own, and every file that differs from the committed one is named.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tools/tool_fixture.h"

namespace vistel::test {
namespace {

const std::string kSource = VISTEL_SOURCE_DIR;

struct Generator {
    const char* name;
    const char* script;     // under tools/scenegen/
    const char* committed;  // the folder it writes, under the repository
    // The generator rewrites parts of the folder's own documents (kept bodies), so it runs
    // on a copy of it; otherwise it writes into an empty folder.
    bool onACopy;
};

void PrintTo(const Generator& g, std::ostream* os) { *os << g.name; }

// Files of a folder that no generator writes: the build list and notes.
bool Authored(const std::string& path) { return path == "build.list" || path.ends_with(".md"); }

class GeneratedScenes : public ::testing::TestWithParam<Generator> {};

TEST_P(GeneratedScenes, EveryCommittedFileIsWhatTheGeneratorWrites) {
    const Generator& g = GetParam();
    const std::string committed = kSource + "/" + g.committed;
    const std::string script = kSource + "/tools/scenegen/" + g.script;
    TempDir out;
    if (g.onACopy) fs::copy(committed, out.path(), fs::copy_options::recursive);
    // No byte-code caches written into the source tree.
    const RunResult run = RunProgram({"/usr/bin/env", "PYTHONDONTWRITEBYTECODE=1", "python3", script, out.path()});
    ASSERT_EQ(run.exitCode, 0) << script << "\n" << run.out << run.err;

    const std::string again = "run tools/scenegen/" + std::string(g.script) + " " + g.committed;
    std::map<std::string, std::string> written = ReadTree(out.path());
    ASSERT_FALSE(written.empty());
    for (const auto& [path, bytes] : ReadTree(committed)) {
        if (Authored(path)) continue;
        auto it = written.find(path);
        if (it == written.end()) {
            ADD_FAILURE() << g.committed << "/" << path << " is not written by " << g.script << " any more: remove it";
            continue;
        }
        if (it->second != bytes)
            ADD_FAILURE() << g.committed << "/" << path << " is not what " << g.script << " writes: " << again;
        written.erase(it);
    }
    for (const auto& [path, bytes] : written)
        ADD_FAILURE() << g.committed << "/" << path << " is written by " << g.script << " but not committed: " << again;
}

INSTANTIATE_TEST_SUITE_P(
    Generators, GeneratedScenes,
    ::testing::Values(Generator{"BuiltIn", "make_scenes.py", "scenes", false},
                      Generator{"DemoProducts", "product_scenes.py", "demo/catalogue", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vistel::test
