#include "content/vistel_data_file.h"

#include <algorithm>

namespace vistel {

void VistelDataFile::Fields(FieldVisitor& v) {
    v("filename", filename);
    v("slug", slug);
    v("path", path);
    v("size", size);
    v("updated_at", updated_at);
    v("mime_type", mime_type);
    v("checksum", checksum);
}

int VistelDataFile::GetFolderDepth() const {
    return int(std::count(path.begin(), path.end(), '/')) + 1;
}

bool VistelDataFile::InFolder(std::string_view subfolder) const {
    std::string_view rest = path;
    while (true) {
        size_t slash = rest.find('/');
        if (rest.substr(0, slash) == subfolder) return true;
        if (slash == std::string_view::npos) return false;
        rest.remove_prefix(slash + 1);
    }
}

bool VistelDataFile::IsStartConfigFile() const {
    return GetFolderDepth() < MaxFolderDepth && filename.find(".json") != std::string::npos;
}

}  // namespace vistel
