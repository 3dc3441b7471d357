// Composite formatting, text forms and the handler chain.

#include <gtest/gtest.h>

#include "platform/log/log.h"
#include "support/log_capture.h"

namespace vistel::test {
namespace {

// Arguments are chosen by index, so they may be repeated or come out of order. Doubled braces
// collapse to single ones and shield their content: "{{0}}" gives the text {0}, not the argument.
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
    // Installed second, so it stands in front of inner and gets the lines first; inner must still
    // end up with the same texts.
    auto outer = LogCapture::Install(/*echo=*/true);
    Log::Info("plain {0} text", 1);
    // With no arguments the text is not treated as a format, so its braces come through unchanged.
    Log::Info("{not a format}");
    Log::Warning("careful");
    Log::Error("bad {0}", "thing");
    Log::Exception(std::runtime_error("thrown"));
    // An assertion that holds logs nothing, which is why seven calls leave six texts.
    Log::Assert(true, "never");
    Log::Assert(false, "assert {0}", 2);
    // Taken down in the reverse order of installing, the front handler first.
    outer->Uninstall();
    inner->Uninstall();
    std::vector<std::string> expected = {"plain 1 text", "{not a format}", "careful", "bad thing", "thrown", "assert 2"};
    EXPECT_EQ(outer->Texts(), expected);
    EXPECT_EQ(inner->Texts(), expected);
    EXPECT_EQ(inner->Lines()[2].type, LogType::Warning);
    EXPECT_EQ(inner->Lines()[4].type, LogType::Exception);
}

TEST(LogSafe, ControlCharactersAndBrokenUtf8AreWrittenOut) {
    // Line breaks become \n and \r, other control characters and bytes of broken UTF-8 become \x
    // and two upper-case hex digits, one group a byte. The C1 control is valid UTF-8 (C2 9B) and
    // is written out all the same. Some literals are split in two because a hex escape would
    // otherwise swallow the digit or letter after it, and the NUL row passes its length, 10, since
    // a C string would end at the NUL.
    const struct {
        const char* label;
        std::string in, out;
    } rows[] = {
        {"plain text and tabs stay", "a.png\tb ~", "a.png\tb ~"},
        {"line breaks", "a.png\nErr: fake\r", "a.png\\nErr: fake\\r"},
        {"NUL, escape and DEL", std::string("a\0b\x1b[31mc\x7f", 10), "a\\x00b\\x1B[31mc\\x7F"},
        {"well-formed UTF-8", "Größe €, 日本, 😀", "Größe €, 日本, 😀"},
        {"a C1 control (CSI)", "a\xc2\x9b" "2J", "a\\xC2\\x9B2J"},
        {"a lone continuation byte, a cut character", "a\x80" "b\xe2\x82", "a\\x80b\\xE2\\x82"},
        {"overlong and surrogate forms", "\xc0\xaf\xed\xa0\x80", "\\xC0\\xAF\\xED\\xA0\\x80"},
    };
    for (const auto& row : rows) EXPECT_EQ(LogSafe(row.in), row.out) << row.label;
}

// A name from outside with a line break stays on its own line; a text meant as several
// lines keeps its breaks, each line made safe.
TEST(LogSafe, EveryMessageIsOneLineUnlessWrittenAsLines) {
    auto capture = LogCapture::Install();
    const std::string name = "x.png\nErr: VistelAssetLoader pref not cached.";
    Log::Warning("CheckCache {0} not in cache", name);
    Log::Error("VistelUIImage not found : " + name);
    // WriteLines keeps the breaks of its text as they are, yet the escape byte inside the third
    // line is still written out as \x1B.
    Log::WriteLines(LogType::Log, "config :\n{\n  \"k\": \"a\x1b\"\n}");
    capture->Uninstall();
    EXPECT_EQ(capture->Texts(), (std::vector<std::string>{
                                    "CheckCache x.png\\nErr: VistelAssetLoader pref not cached. not in cache",
                                    "VistelUIImage not found : x.png\\nErr: VistelAssetLoader pref not cached.",
                                    "config :\n{\n  \"k\": \"a\\x1B\"\n}",
                                }));
    // The captured text already holds a written-out \n. LogLines adds the prefix and the closing
    // line break and must not escape that backslash a second time.
    EXPECT_EQ(LogLines(LogType::Warning, capture->Texts()[0]),
              "War: CheckCache x.png\\nErr: VistelAssetLoader pref not cached. not in cache\n");
}

}  // namespace
}  // namespace vistel::test
