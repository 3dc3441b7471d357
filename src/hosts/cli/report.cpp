#include "hosts/cli/report.h"

#include "content/vistel_asset_loader.h"
#include "content/vistel_data_list.h"
#include "platform/device/network.h"

namespace vistel::cli {

std::string AssetListReport() {
    const std::shared_ptr<VistelDataList> list = VistelAssetLoader::Assets;
    if (!list) return "no asset list";
    using H = VistelDataFile::CacheHistory;
    size_t fresh = 0, changed = 0, current = 0, failed = 0, unasked = 0;
    std::string firstError;
    for (const auto& f : list->assets) {
        if (auto error = f->ErrorText()) {
            if (!failed++) firstError = *error;
            continue;
        }
        switch (f->History()) {
            case H::DownloadedNew: ++fresh; break;
            case H::DownloadedChanged: ++changed; break;
            case H::Current: ++current; break;
            // Checked but neither cached nor failed: a download that was still to come.
            case H::Missing:
            case H::Changed:
            case H::Unchecked: ++unasked; break;
        }
    }
    const bool offline = !Network::IsReachable();
    std::string out = std::to_string(list->assets.size()) + " files listed";
    if (offline) out += " (the stored list, offline)";
    std::string parts;
    auto part = [&](size_t n, const std::string& text) {
        if (n) parts += (parts.empty() ? ": " : ", ") + std::to_string(n) + " " + text;
    };
    // Out of date: the server's stamps or size differ from the cached copy's, or its stamps
    // were never saved (a run that ended before it could).
    const std::string why = !changed ? "not in the cache"
                            : !fresh ? "the cached copies were out of date"
                                     : std::to_string(fresh) + " not in the cache, " + std::to_string(changed) +
                                           " out of date";
    part(fresh + changed, "downloaded (" + why + ")");
    part(current, offline ? "from the cache" : "in the cache and unchanged");
    part(failed, "failed (" + firstError + ")");
    part(unasked, "not asked for yet");
    return out + parts;
}

}  // namespace vistel::cli
