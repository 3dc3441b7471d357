/*
 * Checks where DeviceInfo::DeviceModel() takes its answer from: the trimmed text of a product name
 * file, or the host name when that file is missing, blank or a folder. Each check first sets the
 * path with SetDmiProductNamePath and then asks for the model. The path is static state that
 * outlasts a test, so TearDown resets it before deleting the folder.
 */
#include "platform/device/device_info.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>

namespace vistel {
namespace {

class DeviceInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folder.
        dir = std::filesystem::temp_directory_path() / ("device_info_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        DeviceInfo::ResetStatics();
        std::filesystem::remove_all(dir);
    }
    std::string WriteDmi(const std::string& content) {
        auto path = (dir / "product_name").string();
        // The temporary stream closes at the end of this statement, so the content is written
        // before the path is returned.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    static std::string HostName() {
        // Zeroed and one byte longer than the length passed on, so the name stays terminated even
        // if cut short.
        char buf[HOST_NAME_MAX + 1] = {};
        ::gethostname(buf, sizeof buf - 1);
        return buf;
    }
    std::filesystem::path dir;
};

TEST_F(DeviceInfoTest, ModelIsTheDmiProductNameWithoutSurroundingBlanks) {
    struct Case {
        const char* name;
        std::string file;
        std::string model;
    };
    const Case cases[] = {
        {"line with newline", "ThinkPad X1 Carbon\n", "ThinkPad X1 Carbon"},
        {"blanks around", "  Standard PC (Q35 + ICH9, 2009) \t\n", "Standard PC (Q35 + ICH9, 2009)"},
        {"inner blanks kept", "A  B", "A  B"},
    };
    for (const auto& c : cases) {
        DeviceInfo::SetDmiProductNamePath(WriteDmi(c.file));
        EXPECT_EQ(DeviceInfo::DeviceModel(), c.model) << c.name;
    }
}

TEST_F(DeviceInfoTest, ModelFallsBackToTheHostName) {
    ASSERT_FALSE(HostName().empty());
    DeviceInfo::SetDmiProductNamePath((dir / "missing").string());
    EXPECT_EQ(DeviceInfo::DeviceModel(), HostName()) << "unreadable file";
    DeviceInfo::SetDmiProductNamePath(WriteDmi(" \n"));
    EXPECT_EQ(DeviceInfo::DeviceModel(), HostName()) << "blank file";
    DeviceInfo::SetDmiProductNamePath(dir.string());
    EXPECT_EQ(DeviceInfo::DeviceModel(), HostName()) << "a folder";
}

}  // namespace
}  // namespace vistel
