// The asset list, as downloaded or as stored: read, then asked what the loader asks of
// every listed file.
#include "content/vistel_data_list.h"
#include "fuzz/fuzz_support.h"
#include "platform/json/json_reader.h"

using namespace vistel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::Input(data, size);
    VistelDataList list;
    if (!ReadJsonInto(text, list)) return 0;
    for (const auto& file : list.assets) {
        if (!file) continue;
        if (!file->HasSafeFilename()) continue;
        // A plain name stays inside the cache folder.
        fuzz::Require(file->filename.find('/') == std::string::npos);
        (void)file->GetFolderDepth();
        (void)file->IsStartConfigFile();
        (void)file->InFolder(file->filename);
        (void)file->LocalFilename();
        (void)file->DownloadUrl();
        (void)list.GetDataFile(file->filename);
    }
    return 0;
}
