// vistel-pack: the served tree and its asset list, determinism, and refused input.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <functional>

#include "pack/packer.h"
#include "tools/content_fixture.h"
#include "tools/pack_outcome.h"

namespace vistel::test {
namespace {

using pack::Packer;
using pack::PackOptions;
using pack::PackResult;

// 1980-01-01 00:00 local time, as libzip reads a zip entry's time stamp back.
time_t MsDosEpoch() {
    // The fields left at zero give January (tm_mon counts from 0) and midnight.
    struct tm tm = {};
    // tm_year counts from 1900, so 80 means 1980.
    tm.tm_year = 80;
    // tm_mday counts from 1; left at 0, mktime would normalise the date to 31 December 1979.
    tm.tm_mday = 1;
    // A negative value lets mktime work out whether daylight saving applied in the local zone. A
    // zip entry's DOS stamp carries no zone, so the expected value has to go through local time
    // too.
    tm.tm_isdst = -1;
    return mktime(&tm);
}

// Hands the result back unasserted, because the refusal tests need its status and problems; tests
// that expect success wrap it in Packed. `out` is the parent folder: the served tree appears below
// it as out/2.
PackResult PackQuietly(const std::string& src, const std::string& out) {
    PackOptions options;
    options.src = src;
    options.out = out;
    options.sync = false;
    return Packer::Pack(options);
}

// Ends each line with a line break, the last one included, so an expected text compared with it
// must end in "\n" as well. No lines give an empty string.
std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return all;
}

// Compares the list as one literal text, so the order of entries, the key order and the
// indentation are pinned along with the values. Entries come sorted by path, not by file name. The
// empty clip.mp4 has checksum 0, the CRC32 of no bytes, and its time stamp 4000000000 is above
// 2147483647, so it would not survive a signed 32-bit field.
TEST(PackTest, WritesEveryFileAndAnExactAssetList) {
    TempDir src, out;
    WriteFixture(src);
    const PackResult result = PackQuietly(src.path(), out.path());
    ASSERT_TRUE(Packed(result));

    // Checksums are zlib's CRC32 ("123456789" is the standard check value 0xCBF43926);
    // slugs are pinned because devices keep their cache stamps under them.
    EXPECT_EQ(ReadFile(out / "2/AR_media_uploads.json"), R"({
  "assets": [
    {
      "filename": "config_vistel.json",
      "slug": "config-vistel-json-b6699fc8",
      "path": "config_vistel.json",
      "size": 19,
      "updated_at": 1700000001,
      "mime_type": "application/json",
      "checksum": 1640382615
    },
    {
      "filename": "tile.png",
      "slug": "images-tile-png-708818fb",
      "path": "images/tile.png",
      "size": 9,
      "updated_at": 1700000003,
      "mime_type": "image/png",
      "checksum": 3421780262
    },
    {
      "filename": "config_prod.a.json",
      "slug": "prod-a-config-prod-a-json-19e1a807",
      "path": "prod.a/config_prod.a.json",
      "size": 2,
      "updated_at": 1700000004,
      "mime_type": "application/json",
      "checksum": 2745614147
    },
    {
      "filename": "clip.mp4",
      "slug": "prod-a-media-clip-mp4-a2f15e36",
      "path": "prod.a/media/clip.mp4",
      "size": 0,
      "updated_at": 4000000000,
      "mime_type": "video/mp4",
      "checksum": 0
    },
    {
      "filename": "strings.json",
      "slug": "strings-json-6ff0ffe9",
      "path": "strings.json",
      "size": 14,
      "updated_at": 1700000002,
      "mime_type": "application/json",
      "checksum": 3682872091
    }
  ]
}
)");
    // Reads the tree back as relative path and bytes, so a stray file shows up here even when the
    // asset list does not mention it.
    const auto tree = ReadTree(out / "2");
    std::vector<std::string> paths;
    for (const auto& [path, bytes] : tree) paths.push_back(path);
    // Seven paths: the five listed files, the list itself and one archive. The archive is served
    // but has no entry in the list, and scenes/prod.a appears only as assetbundles/Android/prod_a,
    // with the dot turned into an underscore. The order is by byte value, which puts "AR_" before
    // "assetbundles".
    EXPECT_EQ(paths, (std::vector<std::string>{"AR_media_uploads.json", "assetbundles/Android/prod_a",
                                               "config_vistel.json", "images/tile.png",
                                               "prod.a/config_prod.a.json", "prod.a/media/clip.mp4",
                                               "strings.json"}));
    EXPECT_EQ(tree.at("images/tile.png"), "123456789");
    EXPECT_EQ(tree.at("config_vistel.json"), R"({"version":"4.1.2"})");
    // Counts the content files alone: neither the asset list nor the archive is among the five.
    EXPECT_EQ(result.files, 5u);
    EXPECT_EQ(result.archives, 1u);
    // The fixture's hidden entry is counted here, and the path list above shows that it is not
    // served.
    EXPECT_EQ(result.hiddenSkipped, 1u);
}

TEST(PackTest, ArchiveHoldsTheSceneFolderInNameOrderWithFixedStamps) {
    TempDir src, out;
    WriteFixture(src);
    ASSERT_TRUE(Packed(PackQuietly(src.path(), out.path())));

    int err = 0;
    // ZIP_CHECKCONS makes libzip run extra consistency checks while opening, so an archive whose
    // headers disagree already fails here, with the reason in err.
    zip_t* za = zip_open((out / "2/assetbundles/Android/prod_a").c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    ASSERT_NE(za, nullptr) << err;
    std::vector<std::string> names;
    // Walks by index, which follows the order of the archive's directory; looking entries up by
    // name would hide a wrong order.
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        // Must stop the test on failure, since st is uninitialised until this call fills it.
        ASSERT_EQ(zip_stat_index(za, zip_uint64_t(i), 0, &st), 0);
        // st.name points into memory the archive owns, so the name is copied and remains valid
        // after zip_discard.
        names.push_back(st.name);
        // Images go in stored, so that they can be read without inflating; documents are deflated.
        EXPECT_EQ(st.comp_method, names.back().ends_with(".png") ? ZIP_CM_STORE : ZIP_CM_DEFLATE) << st.name;
        zip_uint32_t attributes = 0;
        zip_uint8_t opsys = 0;
        zip_file_get_external_attributes(za, zip_uint64_t(i), 0, &opsys, &attributes);
        // The upper 16 bits of the attributes hold the Unix mode: 0100000 marks a regular file and
        // 0644 its permissions. A fixed mode keeps the source files' own permissions out of the
        // archive bytes.
        EXPECT_EQ(attributes >> 16, 0100644u) << st.name;
        // The stamp is the same for each entry, whatever the scene file's own modification time.
        EXPECT_EQ(st.mtime, MsDosEpoch()) << st.name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"meshes/body.glb", "scenes/prod.a.scene", "textures/t.png"}));
    zip_file_t* f = zip_fopen(za, "scenes/prod.a.scene", 0);
    ASSERT_NE(f, nullptr);
    char buf[64] = {};
    // The document is 26 bytes long, so one read into the 64-byte buffer takes it whole. The bytes
    // carry no terminator, which is why the string below is built with its length.
    const zip_int64_t n = zip_fread(f, buf, sizeof buf);
    zip_fclose(f);
    EXPECT_EQ(std::string(buf, size_t(n)), R"({"version":1,"objects":[]})");
    // Releases the archive without writing anything back; st.name and za are invalid from here on.
    zip_discard(za);
}

TEST(PackTest, PackingTwiceGivesTheSameBytes) {
    TempDir src, first, second;
    WriteFixture(src);
    // Archives are written at the same time on several workers.
    for (const char* scene : {"prod.b", "prod.c", "prod.d"}) {
        // A scene folder is accepted only with a scenes/<folder name>.scene inside, so each added
        // scene gets a minimal one. With the fixture's prod.a this makes four archives.
        WriteFile(src / ("scenes/" + std::string(scene) + "/scenes/" + scene + ".scene"), R"({"version":1,"objects":[]})");
        WriteFile(src / ("scenes/" + std::string(scene) + "/meshes/m.glb"), std::string(200000, 'g'));
    }
    ASSERT_TRUE(Packed(PackQuietly(src.path(), first.path())));
    // The bytes of each file are kept under its path, so the comparisons below catch a missing or
    // extra file as well as a changed byte.
    const auto before = ReadTree(first / "2");

    // The scene files' own stamps never reach the archive.
    for (const char* rel : {"scenes/prod.a/scenes/prod.a.scene", "scenes/prod.a/meshes/body.glb"}) {
        // Only scene files are touched. The stamp of a listed content file is written to the asset
        // list as updated_at, so changing one of those would rightly change the output.
        SetMtime(src / rel, 1234567890);
    }
    ASSERT_TRUE(Packed(PackQuietly(src.path(), second.path())));
    EXPECT_EQ(ReadTree(second / "2"), before);
    // Packing over an existing tree as well.
    ASSERT_TRUE(Packed(PackQuietly(src.path(), first.path())));
    // The second pack into `first` meets a finished tree there, and nothing of that may show in
    // the result.
    EXPECT_EQ(ReadTree(first / "2"), before);
}

TEST(PackTest, ChangedSourceChangesOnlyItsOwnEntry) {
    TempDir src, out;
    WriteFixture(src);
    ASSERT_TRUE(Packed(PackQuietly(src.path(), out.path())));
    const std::string before = ReadFile(out / "2/AR_media_uploads.json");
    // Replaces nine bytes by nine others and moves the stamp from 1700000003 to 1700000099, so
    // size and slug stay while checksum and updated_at change.
    WriteFile(src / "images/tile.png", "12345678X", 1700000099);
    ASSERT_TRUE(Packed(PackQuietly(src.path(), out.path())));
    const std::string after = ReadFile(out / "2/AR_media_uploads.json");
    EXPECT_EQ(ReadFile(out / "2/images/tile.png"), "12345678X");
    EXPECT_NE(after.find("\"updated_at\": 1700000099"), std::string::npos);
    // 3421780262 is the checksum of the old "123456789"; finding it would mean a stale entry.
    EXPECT_EQ(after.find("3421780262"), std::string::npos);
    // Same length, slug unchanged, other entries untouched.
    EXPECT_EQ(after.size(), before.size());
    EXPECT_NE(after.find("images-tile-png-708818fb"), std::string::npos);
    // The checksum of config_vistel.json, which was not changed.
    EXPECT_NE(after.find("1640382615"), std::string::npos);
}

TEST(PackTest, NewPackReplacesTheOldTreeWhole) {
    TempDir src, out;
    WriteFixture(src);
    WriteFile(src / "images/old.png", "old");
    ASSERT_TRUE(Packed(PackQuietly(src.path(), out.path())));
    // Makes sure the file really was served once; without this the absence checked below would
    // prove nothing.
    ASSERT_TRUE(fs::exists(out / "2/images/old.png"));
    fs::remove(src / "images/old.png");
    // With no scene left there is no archive to write, and the assetbundles folder has to vanish
    // too, not stay behind empty.
    fs::remove_all(src / "scenes");
    ASSERT_TRUE(Packed(PackQuietly(src.path(), out.path())));
    EXPECT_FALSE(fs::exists(out / "2/images/old.png"));
    EXPECT_FALSE(fs::exists(out / "2/assetbundles"));
    // Nothing of the staging is left next to the served tree.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(out.path())) left.push_back(e.path().filename().string());
    // directory_iterator gives no particular order, so the names are sorted before comparing; '.'
    // sorts before '2'. The lock file is expected to remain after a pack.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".vistel-pack.lock", "2"}));
}

TEST(PackTest, FollowsSymbolicLinksThatStayInside) {
    TempDir src, out;
    WriteFixture(src);
    // The target is itself ordinary content, so it needs a file name different from the link's:
    // two files called logo.png in different folders would be refused.
    WriteFile(src / "art/logo-source.png", "logo");
    fs::create_directories(src / "shared");
    // The link stores this text as it is, and it is resolved from the link's own folder:
    // src/shared/../art/logo-source.png.
    fs::create_symlink("../art/logo-source.png", src / "shared/logo.png");
    WriteFile(src / ".library/wood.png", "wood");  // hidden itself, served through the link
    fs::create_directory_symlink(".library", src / "textures");
    const PackResult result = PackQuietly(src.path(), out.path());
    ASSERT_TRUE(Packed(result));
    EXPECT_EQ(ReadFile(out / "2/shared/logo.png"), "logo");
    // The served tree gets a regular file with the target's bytes. A link would not do, because
    // the nginx configuration answers 404 for links in the tree.
    EXPECT_FALSE(fs::is_symlink(out / "2/shared/logo.png"));
    EXPECT_EQ(ReadFile(out / "2/textures/wood.png"), "wood");
    EXPECT_FALSE(fs::exists(out / "2/.library"));
}

// Each case breaks the fixture in one way; the pack is refused, names the fault and
// writes nothing.
struct RefusedCase {
    // Becomes the last part of the test's name, so it must be unique among the cases and hold only
    // letters, digits and underscores.
    const char* name;
    // Runs after the fixture has been written to src. `outside` is an empty folder of its own, for
    // cases that need something beyond the content folder.
    std::function<void(const TempDir& src, const TempDir& outside)> breakIt;
    const char* problem;  // a part of the reported problem
};

// GoogleTest finds this by argument-dependent lookup; otherwise it would print a case as a dump of
// its bytes.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class PackRefusesTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(PackRefusesTest, NamesTheFaultAndWritesNothing) {
    TempDir src, out, outside;
    WriteFixture(src);
    // The unbroken fixture packs, as the tests above show, so a refusal here comes from this one
    // change.
    GetParam().breakIt(src, outside);
    const PackResult result = PackQuietly(src.path(), out.path());
    EXPECT_EQ(result.status, PackResult::Status::Refused);
    // Looks for a part of the joined problems, so a case may report more than the fault it is
    // about.
    EXPECT_NE(Joined(result.problems).find(GetParam().problem), std::string::npos) << Joined(result.problems);
    EXPECT_FALSE(fs::exists(out / "2"));
}

// Names must be unique across the whole tree, not just per folder, because documents refer to
// content by bare file name. That is why the first two cases put a second tile.png, or Tile.PNG,
// into prod.a while the fixture's own is in images.
INSTANTIATE_TEST_SUITE_P(
    Cases, PackRefusesTest,
    ::testing::Values(
        RefusedCase{"SameFileNameInTwoFolders",
                    [](auto& s, auto&) { WriteFile(s / "prod.a/media/tile.png", "x"); },
                    "prod.a/media/tile.png: has the same file name as images/tile.png"},
        RefusedCase{"FileNamesDifferingOnlyInCase",
                    [](auto& s, auto&) { WriteFile(s / "prod.a/Tile.PNG", "x"); },
                    "prod.a/Tile.PNG: differs only in case from images/tile.png"},
        RefusedCase{"BlankInName", [](auto& s, auto&) { WriteFile(s / "images/my photo.jpg", "x"); },
                    "images/my photo.jpg: cannot be served: a blank"},
        RefusedCase{"BackslashInName", [](auto& s, auto&) { WriteFile(s / "images/a\\b.png", "x"); },
                    "the separator '\\'"},
        RefusedCase{"DotDotInName", [](auto& s, auto&) { WriteFile(s / "images/a..png", "x"); },
                    "images/a..png: cannot be served: '..' inside the name"},
        RefusedCase{"LineBreakInFolderName", [](auto& s, auto&) { WriteFile(s / "bad\nname/x.png", "x"); },
                    "the control byte 0x0a"},
        RefusedCase{"NonAsciiName", [](auto& s, auto&) { WriteFile(s / "images/k\xc3\xbc" "che.jpg", "x"); },
                    "the non-ASCII byte 0xc3"},
        RefusedCase{"SymbolicLinkLeavingTheFolder",
                    [](auto& s, auto& o) {
                        WriteFile(o / "secret.txt", "secret");
                        // The target is an absolute path in another temporary folder. Links as
                        // such are allowed; what gets this one refused is where it ends.
                        fs::create_symlink(o / "secret.txt", s / "images/secret.txt");
                    },
                    "images/secret.txt: symbolic link leaves the content folder"},
        RefusedCase{"DanglingSymbolicLink",
                    [](auto& s, auto&) { fs::create_symlink("nowhere.png", s / "images/gone.png"); },
                    "images/gone.png: symbolic link to nothing"},
        RefusedCase{"SymbolicLinkLoop",
                    [](auto& s, auto&) { fs::create_directory_symlink("..", s / "images/up"); },
                    "images/up: symbolic link loop"},
        RefusedCase{"SpecialFile", [](auto& s, auto&) { ::mkfifo((s / "images/pipe").c_str(), 0644); },
                    "images/pipe: neither a regular file nor a folder"},
        RefusedCase{"OwnAssetList", [](auto& s, auto&) { WriteFile(s / "AR_media_uploads.json", "{}"); },
                    "AR_media_uploads.json: the pack writes the asset list itself"},
        RefusedCase{"OwnArchiveFolder",
                    [](auto& s, auto&) { WriteFile(s / "assetbundles/Android/prod_a", "zip"); },
                    "assetbundles: the pack writes scene archives there itself"},
        RefusedCase{"FileDirectlyInScenes", [](auto& s, auto&) { WriteFile(s / "scenes/readme.txt", "x"); },
                    "scenes/readme.txt: scenes/ holds only folders"},
        RefusedCase{"TwoScenesOneArchiveName",
                    [](auto& s, auto&) {
                        // prod.a and prod_a both become the archive name prod_a. The document is
                        // valid, so the clash of names is the only fault.
                        WriteFile(s / "scenes/prod_a/scenes/prod_a.scene", R"({"version":1,"objects":[]})");
                    },
                    "scenes/prod_a: its archive name 'prod_a' is also the archive of scenes/prod.a"},
        RefusedCase{"SceneFolderWithoutItsScene",
                    [](auto& s, auto&) {
                        // The document is still there, but no longer under the name of its folder,
                        // which is the one looked for.
                        fs::rename(s / "scenes/prod.a/scenes/prod.a.scene", s / "scenes/prod.a/scenes/other.scene");
                    },
                    "scenes/prod.a/scenes/prod.a.scene: missing"},
        RefusedCase{"AnotherSceneSortsFirst",
                    [](auto& s, auto&) {
                        // Both names begin with "prod.a"; then '-' (0x2d) comes before '.' (0x2e),
                        // so the extra scene would be first in name order. One that sorts after
                        // the folder's own scene does not meet this rule.
                        WriteFile(s / "scenes/prod.a/scenes/prod.a-extra.scene", R"({"version":1,"objects":[]})");
                    },
                    "scenes/prod.a/scenes/prod.a-extra.scene: sorts before scenes/prod.a.scene"},
        RefusedCase{"SceneNotJson",
                    [](auto& s, auto&) { WriteFile(s / "scenes/prod.a/scenes/prod.a.scene", "{objects"); },
                    "scenes/prod.a/scenes/prod.a.scene: not JSON"},
        RefusedCase{"SceneOfAnotherFormatVersion",
                    [](auto& s, auto&) {
                        WriteFile(s / "scenes/prod.a/scenes/prod.a.scene", R"({"version":2,"objects":[]})");
                    },
                    "not a scene document of format version 1"},
        RefusedCase{"SceneNamesAMissingAsset",
                    [](auto& s, auto&) {
                        // The part before '#' is a path in the scene folder, where the fixture has
                        // only meshes/body.glb. "#paint" has no such part and refers to the
                        // document's own "assets" instead.
                        WriteFile(s / "scenes/prod.a/scenes/prod.a.scene",
                                  R"({"version":1,"objects":[{"components":[{"type":"MeshFilter","fields":)"
                                  R"({"mesh":{"$asset":"meshes/wheel.glb#0"},"m":{"$asset":"#paint"}}}]}]})");
                    },
                    "refers to meshes/wheel.glb, which is not in the scene folder"},
        RefusedCase{"SceneNamesAnUndefinedAsset",
                    [](auto& s, auto&) {
                        // "paint" is defined and "#pant" is not, so the check has to compare the
                        // ids themselves. The reference sits inside an array, which shows that
                        // nested values are searched too.
                        WriteFile(s / "scenes/prod.a/scenes/prod.a.scene",
                                  R"({"version":1,"assets":{"paint":{"type":"Material"}},"objects":[{"components":)"
                                  R"([{"type":"MeshRenderer","fields":{"materials":[{"$asset":"#paint"},)"
                                  R"({"$asset":"#pant"}]}}]}]})");
                    },
                    "refers to the asset #pant, which its \"assets\" do not define"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PackTest, ReportsEveryProblemAtOnce) {
    TempDir src, out;
    WriteFixture(src);
    WriteFile(src / "a b.png", "x");
    // Two independent faults: the blank in "a b.png" and a second tile.png. Stopping at the first
    // would give one problem, and a follow-on message would give three.
    WriteFile(src / "prod.a/tile.png", "x");
    const PackResult result = PackQuietly(src.path(), out.path());
    EXPECT_EQ(result.status, PackResult::Status::Refused);
    EXPECT_EQ(result.problems.size(), 2u) << Joined(result.problems);
}

TEST(PackTest, RefusesOutputAndInputInsideEachOther) {
    TempDir src, out;
    WriteFixture(src);
    // An output folder inside the source would make the pack's own result part of its next input.
    EXPECT_EQ(PackQuietly(src.path(), src / "served").status, PackResult::Status::Refused);
    EXPECT_FALSE(fs::exists(src / "served/2"));
    // A content folder inside the tree that a pack replaces would be deleted by it.
    WriteFixture(out);
    // Builds the opposite nesting: out/2 becomes a content folder, and packing it into out would
    // replace that very folder. The folder has to exist before images can be moved into it.
    fs::create_directories(out / "2");
    fs::rename(out / "images", out / "2/images");
    EXPECT_EQ(PackQuietly(out / "2", out.path()).status, PackResult::Status::Refused);
    // A refusal must come before anything is replaced, so the source is still whole.
    EXPECT_EQ(ReadFile(out / "2/images/tile.png"), "123456789");
}

TEST(PackTest, WarnsAboutConfigurationTooDeepToBeFetchedAtStart) {
    TempDir src, out;
    WriteFixture(src);
    // Two folders down. The fixture's prod.a/config_prod.a.json is one folder down and draws no
    // such warning, as the exact list in the next test shows. The file is still packed; the depth
    // is worth only a warning.
    WriteFile(src / "prod.a/more/strings_prod.a.json", "{}");
    const PackResult result = PackQuietly(src.path(), out.path());
    ASSERT_TRUE(Packed(result));
    EXPECT_NE(Joined(result.warnings).find("prod.a/more/strings_prod.a.json: configuration files deeper"),
              std::string::npos);
}

TEST(PackTest, WarnsAboutNamesTheDocumentsGetWrong) {
    TempDir src, out;
    WriteFixture(src);
    // Of the names in this grid, tile.png and yes.png exist and compare.png does not. Neither
    // prod.b nor prod.mde has a scene folder, and no panel opens the existing prod.a, so the scene
    // check has something to report in both directions.
    WriteFile(src / "config_vistel.json", R"({"version": "4.1.2", "grid": {"columns": [{"panels": [
        {"type": 0, "thumbnail": "tile.png", "product": {"scene": "prod.b"}},
        {"type": 1, "thumbnail": "compare.png", "compares": [{"lines": [{"icon": "yes.png"}]}]},
        {"type": 2, "thumbnail": "tile.png", "mde": {"scene": "prod.mde"}}]}]}})");
    // Keeps the icon nested in "compares" resolvable, so it must not appear among the warnings.
    WriteFile(src / "images/yes.png", "y");
    // clip.mp4 is named without its folder and is found in prod.a/media, so only missing.jpg is
    // reported.
    WriteFile(src / "prod.a/config_prod.a.json", R"({"galleries": [{"slides": [{"filename": "clip.mp4"},
        {"filename": "missing.jpg"}]}]})");
    // iconFilename is looked up in the content folder, not among the files of the scene folder,
    // which go into the archive.
    WriteFile(src / "scenes/prod.a/scenes/prod.a.scene",
              R"({"version": 1, "objects": [{"components": [{"type": "VistelFeature",
                 "fields": {"iconFilename": "icon.png"}}]}]})");
    const PackResult result = PackQuietly(src.path(), out.path());
    ASSERT_TRUE(Packed(result));
    // Compares the complete text, so an additional warning fails the test as well. File names come
    // first, document by document, then scenes without a tile, then tiles without a scene.
    EXPECT_EQ(Joined(result.warnings),
              "config_vistel.json: names compare.png, which is not in the content folder\n"
              "prod.a/config_prod.a.json: names missing.jpg, which is not in the content folder\n"
              "scenes/prod.a/scenes/prod.a.scene: names icon.png, which is not in the content folder\n"
              "scenes/prod.a: no tile of the menu grid opens this scene\n"
              "config_vistel.json: the grid opens prod.b, but there is no scenes/prod.b/ (fine only if the "
              "application has it built in)\n"
              "config_vistel.json: the grid opens prod.mde, but there is no scenes/prod.mde/ (fine only if the "
              "application has it built in)\n");
}

TEST(PackTest, WarnsAboutAByteOrderMarkAndReadsPastIt) {
    TempDir src, out;
    WriteFixture(src);
    const std::string bom = "\xEF\xBB\xBF";
    // The panel opens prod.a, so the warning about a scene without a tile stays away and only the
    // two about the mark are left.
    WriteFile(src / "config_vistel.json", bom + R"({"version": "4.1.2", "grid": {"columns": [{"panels": [
        {"type": 0, "product": {"scene": "prod.a"}}]}]}})");
    // If the mark were not skipped, this document would count as not JSON and the pack would be
    // refused.
    WriteFile(src / "scenes/prod.a/scenes/prod.a.scene", bom + R"({"version":1,"objects":[]})");
    const PackResult result = PackQuietly(src.path(), out.path());
    ASSERT_TRUE(Packed(result));
    EXPECT_EQ(Joined(result.warnings),
              "config_vistel.json: starts with a UTF-8 byte-order mark, which the application skips\n"
              "scenes/prod.a/scenes/prod.a.scene: starts with a UTF-8 byte-order mark, which the application "
              "skips\n");
}

// The command line: help, usage errors, refusals and failures have their own exit codes.
TEST(PackCommandTest, ExitCodesAndMessages) {
    const std::string pack = Program("vistel-pack");
    TempDir src, out;
    WriteFixture(src);

    const RunResult help = RunProgram({pack, "--help"});
    EXPECT_EQ(help.exitCode, 0);
    // Help that was asked for goes to standard output with code 0; the complaint about missing
    // arguments below goes to standard error.
    EXPECT_NE(help.out.find("usage: vistel-pack [OPTIONS] SRC OUT"), std::string::npos);

    const RunResult noArgs = RunProgram({pack});
    EXPECT_EQ(noArgs.exitCode, 2);
    EXPECT_NE(noArgs.err.find("expects two folders"), std::string::npos);
    // Both folders are valid here, so the code 2 comes from the option alone: zero workers are not
    // accepted.
    EXPECT_EQ(RunProgram({pack, "--jobs", "0", src.path(), out.path()}).exitCode, 2);
    EXPECT_EQ(RunProgram({pack, "--frobnicate", src.path(), out.path()}).exitCode, 2);

    const RunResult packed = RunProgram({pack, "--no-sync", src.path(), out.path()});
    EXPECT_EQ(packed.exitCode, 0) << packed.err;
    // The five files hold 19 + 9 + 2 + 0 + 14 = 44 bytes, which rounds to 0.0 MB. The archive is
    // counted separately.
    EXPECT_NE(packed.out.find("packed 5 files (0.0 MB) and 1 scene archive"), std::string::npos) << packed.out;

    WriteFile(src / "prod.a/tile.png", "x");
    const RunResult refused = RunProgram({pack, src.path(), out.path()});
    // Refused input has code 1, apart from 2 for a wrong command line and 3 for a pack that could
    // not be carried out.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("vistel-pack: refused: prod.a/tile.png: has the same file name as images/tile.png"),
              std::string::npos) << refused.err;
    // Makes the source packable again; otherwise the next run would be refused with 1 and never
    // show the failure.
    fs::remove(src / "prod.a/tile.png");

    // A regular file cannot serve as the output folder, and unlike a permission bit this also
    // stops a test run as root.
    WriteFile(out / "blocked", "a file where the output folder should be");
    const RunResult failed = RunProgram({pack, src.path(), out / "blocked"});
    EXPECT_EQ(failed.exitCode, 3);
    EXPECT_NE(failed.err.find("vistel-pack: error:"), std::string::npos) << failed.err;
}

}  // namespace
}  // namespace vistel::test
