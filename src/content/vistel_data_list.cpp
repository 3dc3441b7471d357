#include "content/vistel_data_list.h"

namespace vistel {

void VistelDataList::Fields(FieldVisitor& v) {
    v("assets", assets);
}

std::shared_ptr<VistelDataFile> VistelDataList::GetDataFile(std::string_view filename) const {
    for (auto& file : assets)
        if (file && file->filename == filename) return file;
    return nullptr;
}

}  // namespace vistel
