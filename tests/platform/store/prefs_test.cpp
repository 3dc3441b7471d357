// The preference store: kinds of values, survival across a reopen, atomic files, Base64.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/store/files.h"
#include "platform/store/prefs.h"

namespace vistel {
namespace {

namespace fs = std::filesystem;

// The process id in the folder name keeps test programs running side by side apart. SetUp removes
// the folder before creating it, since an earlier process with the same id may have left files
// there. TearDown closes the store first, so the database is not open while its files are deleted.
class Store : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vistel-store-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        Prefs::Close();
        fs::remove_all(dir);
    }
    fs::path dir;
};

TEST_F(Store, ValuesSurviveReopeningTheDatabase) {
    std::string db = (dir / "prefs.db").string();
    ASSERT_TRUE(Prefs::Open(db));
    Prefs::SetString("config", "{\"assets\":[]}");
    Prefs::SetInt("CountlyOptOut", 1);
    Prefs::SetString("vistel_language", "EN");
    Prefs::SetString("vistel_language", "PL");  // replaced
    Prefs::SetString("gone", "x");
    Prefs::DeleteKey("gone");
    // Closing and opening again makes the reads below come from the file and not from values held
    // in memory.
    Prefs::Close();

    ASSERT_TRUE(Prefs::Open(db));
    EXPECT_EQ(Prefs::GetString("config"), "{\"assets\":[]}");
    EXPECT_EQ(Prefs::GetInt("CountlyOptOut"), 1);
    EXPECT_EQ(Prefs::GetString("vistel_language"), "PL");
    EXPECT_FALSE(Prefs::HasKey("gone"));
    auto all = Prefs::All();
    // Three keys remain of the four used: the language was replaced, not added twice, and "gone"
    // was deleted. "CountlyOptOut" comes first because the order is by bytes, where upper-case
    // letters precede lower-case ones.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].key, "CountlyOptOut");
}

TEST_F(Store, WritesOfABatchAreReadAtOnceAndStoredTogetherAtItsEnd) {
    std::string db = (dir / "prefs.db").string();
    ASSERT_TRUE(Prefs::Open(db));
    {
        Prefs::Batch outer;
        for (int i = 0; i < 500; ++i) Prefs::SetString("checksum" + std::to_string(i), std::to_string(i));
        {
            // This batch ends while the outer one is still open. Its value must be readable right
            // away and must also be there after the reopening, together with the 500 checksums.
            Prefs::Batch inner;
            Prefs::SetInt("n", 7);
        }
        EXPECT_EQ(Prefs::GetString("checksum42"), "42") << "read back inside the batch";
        EXPECT_EQ(Prefs::GetInt("n"), 7);
    }
    Prefs::SetString("after", "yes");  // written through again
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(db));
    EXPECT_EQ(Prefs::GetString("checksum499"), "499");
    EXPECT_EQ(Prefs::GetInt("n"), 7);
    EXPECT_EQ(Prefs::GetString("after"), "yes");
}

// A process killed inside a batch leaves none of its writes: the store as before it began.
TEST_F(Store, AProcessKilledInsideABatchLeavesTheStoreAsBeforeIt) {
    std::string db = (dir / "prefs.db").string();
    // The fork comes before the parent has opened the store, so no open database connection is
    // shared across it. The parent opens the file only after the child has ended.
    const pid_t child = ::fork();
    if (child == 0) {
        if (!Prefs::Open(db)) ::_exit(2);
        Prefs::SetString("before", "kept");
        Prefs::Batch batch;
        // The child leaves through _exit, which runs no destructors, so the batch object gets no
        // chance to finish its work. "before" was written ahead of the batch and is therefore
        // expected to stay.
        Prefs::SetString("inside", "lost");
        ::_exit(0);  // as if killed: the batch never ends
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child exits with 2 if it could not open the store. Checking for 0 keeps such a failure
    // from passing as a batch that was properly dropped.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(Prefs::Open(db));
    EXPECT_EQ(Prefs::GetString("before"), "kept");
    EXPECT_FALSE(Prefs::HasKey("inside"));
}

TEST_F(Store, AKeyHoldsOneKindOfValue) {
    ASSERT_TRUE(Prefs::Open((dir / "p.db").string()));
    Prefs::SetInt("n", 5);
    EXPECT_TRUE(Prefs::HasKey("n"));
    // Asking for the other kind gives the caller's default, with no conversion: the stored 5 does
    // not come back as the text "5". An empty string, by contrast, is a stored value like others,
    // so its key exists.
    EXPECT_EQ(Prefs::GetString("n", "def"), "def");
    Prefs::SetString("s", "text");
    EXPECT_EQ(Prefs::GetInt("s", -1), -1);
    EXPECT_EQ(Prefs::GetInt("missing", 7), 7);
    Prefs::SetString("empty", "");
    EXPECT_TRUE(Prefs::HasKey("empty"));
}

TEST_F(Store, WriteAtomicReplacesWholeAndLeavesNoTemporaryFiles) {
    std::string path = (dir / "countly_buffer.txt").string();
    // The long content goes first on purpose. If the second write merely overwrote the start of
    // the file, the rest of the 100000 letters would still follow "short".
    ASSERT_TRUE(Files::WriteAtomic(path, std::string(100000, 'a')));
    ASSERT_TRUE(Files::WriteAtomic(path, "short"));
    EXPECT_EQ(*Files::ReadAll(path), "short");
    int files = 0;
    // is_regular_file() adds 1 or 0, so the total is the number of files in the folder, temporary
    // ones included.
    for (auto& e : fs::directory_iterator(dir)) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
    EXPECT_FALSE(Files::WriteAtomic((dir / "no-such-dir" / "x").string(), "y"));
}

// A file is read whole only when it is a regular file within the reader's limit;
// anything else is refused at once, without waiting (a pipe nobody writes to) and
// without reading on (a device without end).
TEST_F(Store, ReadAllTakesRegularFilesWithinTheirLimitAndRefusesTheRestAtOnce) {
    ASSERT_TRUE(Files::WriteAtomic((dir / "four").string(), "four"));
    // No process opens this pipe for writing, so an ordinary blocking open for reading would wait
    // here without end.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    // The limit is inclusive: the four-byte file is read with a limit of 4 and refused with a
    // limit of 3. The device has a limit of 1 MiB, yet the expected message is about its kind and
    // not its size.
    const struct {
        const char* name;
        std::string path;
        uint64_t limit;
        const char* says;  // empty: read
    } cases[] = {
        {"RegularFile", (dir / "four").string(), Files::kNoLimit, ""},
        {"RegularFileAtItsLimit", (dir / "four").string(), 4, ""},
        {"RegularFileBeyondItsLimit", (dir / "four").string(), 3, "larger than 3 bytes"},
        {"Folder", dir.string(), Files::kNoLimit, "a folder, not a regular file"},
        {"EndlessDevice", "/dev/zero", uint64_t(1) << 20, "a character device, not a regular file"},
        {"PipeWithoutWriter", (dir / "pipe").string(), Files::kNoLimit, "a pipe, not a regular file"},
        {"Missing", (dir / "none").string(), Files::kNoLimit, "cannot open"},
    };
    for (const auto& c : cases) {
        auto read = Files::ReadAll(c.path, c.limit);
        // An empty text marks the cases that should succeed. For the others the message must name
        // both the reason and the path.
        if (*c.says == 0) {
            ASSERT_TRUE(read) << c.name << ": " << read.error();
            EXPECT_EQ(*read, "four") << c.name;
        } else {
            ASSERT_FALSE(read) << c.name;
            EXPECT_NE(read.error().find(c.says), std::string::npos) << c.name << ": " << read.error();
            EXPECT_NE(read.error().find(c.path), std::string::npos) << c.name << ": " << read.error();
        }
    }
}

TEST_F(Store, AnAtomicFileAppearsOnlyWhenCommittedAndTwoWritersNeverShareATemporaryFile) {
    const std::string path = (dir / "f.bin").string();
    ASSERT_TRUE(Files::WriteAtomic(path, "old"));
    // Both writers aim at the same path at once. Their temporary names must differ, or the bytes
    // of one would end up in the file of the other. The old content stays readable until a commit,
    // and discarding b leaves the content committed by a.
    auto a = AtomicFile::Create(path);
    auto b = AtomicFile::Create(path);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->tempPath(), b->tempPath());
    ASSERT_TRUE(a->Write("aaaa"));
    ASSERT_TRUE(b->Write("bb"));
    EXPECT_EQ(*Files::ReadAll(path), "old");
    ASSERT_TRUE(a->Commit());
    EXPECT_EQ(*Files::ReadAll(path), "aaaa");
    b->Discard();
    EXPECT_EQ(*Files::ReadAll(path), "aaaa");
    {
        // Neither committed nor discarded: leaving the scope has to remove the temporary file,
        // which the count of files then confirms.
        auto dropped = AtomicFile::Create(path);
        ASSERT_TRUE(dropped && dropped->Write("never"));
    }
    int files = 0;
    for (auto& e : fs::directory_iterator(dir)) files += e.is_regular_file();
    EXPECT_EQ(files, 1) << "no temporary file is left behind";
}

TEST_F(Store, OnlyTheTemporaryFilesOfEndedWritersAreStale) {
    // A process id that is not running: a child that has already ended.
    pid_t ended = ::fork();
    // The child ends at once and the parent waits for it. The wait matters, because a child that
    // has ended but has not been waited for still occupies its process id.
    if (ended == 0) ::_exit(0);
    ASSERT_GT(ended, 0);
    ::waitpid(ended, nullptr, 0);
    const std::string base = (dir / "x.png").string();
    // The number after ".tmp-" is the writer's process id, which decides whether a file is stale.
    // The live name carries the id of this running test, and the remaining names deviate from the
    // full pattern, so one removal out of five files is expected.
    const std::string stale = base + ".tmp-" + std::to_string(ended) + "-3-af12";
    const std::string live = base + ".tmp-" + std::to_string(::getpid()) + "-4-b";
    for (auto& name : {stale, live, base + ".tmp-12", base + ".tmp-1-2-3x", (dir / "plain.tmp").string()})
        ASSERT_TRUE(Files::WriteAtomic(name, "x"));
    EXPECT_EQ(Files::RemoveStaleTemps(dir.string()), 1);
    EXPECT_FALSE(Files::Exists(stale));
    EXPECT_TRUE(Files::Exists(live));
    EXPECT_TRUE(Files::Exists(base + ".tmp-12"));
}

TEST(FileNames, APlainNameNamesAnEntryDirectlyInsideAFolder) {
    // Dots are fine inside, before or after other characters; it is just "." and ".." as whole
    // names that are refused below. Bytes above 0x7f, here a UTF-8 letter, are allowed too.
    for (std::string_view name : {"a.png", "a..b.png", "..a", "a..", "...", ".hidden", "x y", "\xC3\xA4.json"})
        EXPECT_TRUE(Files::IsPlainName(name)) << name;
    // The name with the zero byte is built with an explicit length of 3. Without it the view would
    // end at the zero and hold the plain name "a".
    for (std::string_view name : {std::string_view(""), std::string_view("."), std::string_view(".."),
                                  std::string_view("a/b"), std::string_view("/a"), std::string_view("a\\b"),
                                  std::string_view("a\0b", 3), std::string_view("a\nb"), std::string_view("a\rb"),
                                  std::string_view("\x1f"), std::string_view("a\x7f")})
        EXPECT_FALSE(Files::IsPlainName(name)) << name;
}

TEST(Base64, EncodesAndDecodesStandardForm) {
    // The rows cover the three padding cases: one byte over a multiple of three gives "==", two
    // give "=", none gives no padding. For "f", 0x66, the bits 011001 give Z and the remaining 10,
    // filled up with zeros, give g, hence "Zg==". The last row has zero bytes, so its string needs
    // an explicit length.
    struct Row {
        std::string bytes, text;
    } rows[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {std::string("\x07\x00\x00\x00", 4), "BwAAAA=="}};
    for (auto& r : rows) {
        EXPECT_EQ(Base64Encode(r.bytes), r.text);
        auto back = Base64Decode(r.text);
        ASSERT_TRUE(back) << r.text;
        EXPECT_EQ(*back, r.bytes);
    }
    // Three characters are not a complete group of four, and "$" is not in the Base64 alphabet;
    // both must be reported as failures instead of yielding partial bytes.
    EXPECT_FALSE(Base64Decode("abc"));
    EXPECT_FALSE(Base64Decode("a$c="));
}

}  // namespace
}  // namespace vistel
