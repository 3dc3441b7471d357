// The packed asset list read back by the application's own records, with the values
// that need all 32 bits (a stamp past 2038, checksums above 2^31).

#include <gtest/gtest.h>

#include "content/vistel_data_list.h"
#include "pack/packer.h"
#include "platform/json/json_reader.h"
#include "tools/content_fixture.h"
#include "tools/pack_outcome.h"

namespace vistel::test {
namespace {

TEST(AssetListReadTest, TheApplicationReadsWhatThePackWrote) {
    TempDir src, out;
    WriteFixture(src);
    pack::PackOptions options;
    options.src = src.path();
    options.out = out.path();
    options.sync = false;
    ASSERT_TRUE(Packed(pack::Packer::Pack(options)));

    VistelDataList list;
    auto read = ReadJsonInto(ReadFile(out / "2/AR_media_uploads.json"), list);
    ASSERT_TRUE(read) << read.error();
    ASSERT_EQ(list.assets.size(), 5u);

    auto tile = list.GetDataFile("tile.png");
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->slug, "images-tile-png-708818fb");
    EXPECT_EQ(tile->path, "images/tile.png");
    EXPECT_EQ(tile->size, 9u);
    EXPECT_EQ(tile->updated_at, 1700000003u);
    EXPECT_EQ(tile->mime_type, "image/png");
    EXPECT_EQ(tile->checksum, 3421780262u);
    EXPECT_EQ(tile->GetFolderDepth(), 2);
    EXPECT_TRUE(tile->InFolder("images"));

    auto clip = list.GetDataFile("clip.mp4");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->updated_at, 4000000000u);
    EXPECT_EQ(clip->size, 0u);
    EXPECT_TRUE(clip->InFolder("prod.a"));
    EXPECT_FALSE(clip->IsStartConfigFile());

    // The start-up batch: the configuration files at depth 1 and 2.
    std::vector<std::string> startFiles;
    for (const auto& f : list.assets) {
        if (f->IsStartConfigFile()) startFiles.emplace_back(f->path);
    }
    EXPECT_EQ(startFiles, (std::vector<std::string>{"config_vistel.json", "prod.a/config_prod.a.json", "strings.json"}));
}

}  // namespace
}  // namespace vistel::test
