// The stored list of downloaded scene archive versions: read, asked, and written back;
// what is written reads back the same.
#include "content/vistel_asset_bundle_info_list.h"
#include "fuzz/fuzz_support.h"
#include "platform/json/json_reader.h"
#include "platform/json/json_record_writer.h"

using namespace vistel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::Input(data, size);
    VistelAssetBundleInfoList list;
    if (!ReadJsonInto(text, list)) return 0;
    for (const auto& b : list.bundles) (void)list.WasDownloaded(b.name, b.bundleVersion);
    const std::string written = WriteJson(list, false);
    VistelAssetBundleInfoList again;
    fuzz::Require(bool(ReadJsonInto(written, again)));
    fuzz::Require(again.bundles.size() == list.bundles.size());
    for (size_t i = 0; i < list.bundles.size(); ++i)
        fuzz::Require(again.bundles[i].name == list.bundles[i].name &&
                      again.bundles[i].bundleVersion == list.bundles[i].bundleVersion);
    return 0;
}
