// Composite formatting, text forms and the handler chain.

#include <gtest/gtest.h>

#include "platform/log/log.h"
#include "support/log_capture.h"

namespace vistel::test {
namespace {

TEST(LogFormat, CompositePlaceholders) {
    EXPECT_EQ(Format("CheckCache {0} has different size {1} on disk, {2} in config", "a.json", 10, 12u),
              "CheckCache a.json has different size 10 on disk, 12 in config");
    EXPECT_EQ(Format("{1}-{0}-{1}", "a", "b"), "b-a-b");
    EXPECT_EQ(Format("{0} {5}", "x"), "x {5}") << "a placeholder without an argument stays";
    EXPECT_EQ(Format("{{0}} {0}", 1), "{0} 1");
    EXPECT_EQ(Format("firstRun : {0}", true), "firstRun : True");
    EXPECT_EQ(Format("{0}", 0.5f), "0.5");
}

TEST(LogChain, HandlerInFrontSeesEverythingAndPassesOn) {
    auto inner = LogCapture::Install();
    auto outer = LogCapture::Install(/*echo=*/true);
    Log::Info("plain {0} text", 1);
    Log::Info("{not a format}");
    Log::Warning("careful");
    Log::Error("bad {0}", "thing");
    Log::Exception(std::runtime_error("thrown"));
    Log::Assert(true, "never");
    Log::Assert(false, "assert {0}", 2);
    outer->Uninstall();
    inner->Uninstall();
    std::vector<std::string> expected = {"plain 1 text", "{not a format}", "careful", "bad thing", "thrown", "assert 2"};
    EXPECT_EQ(outer->Texts(), expected);
    EXPECT_EQ(inner->Texts(), expected);
    EXPECT_EQ(inner->Lines()[2].type, LogType::Warning);
    EXPECT_EQ(inner->Lines()[4].type, LogType::Exception);
}

}  // namespace
}  // namespace vistel::test
