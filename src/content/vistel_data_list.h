#pragma once
// The asset list (root of "AR_media_uploads.json"): every file the content server
// offers. Files are shared: download threads keep the file they work on alive.

#include <memory>
#include <string_view>
#include <vector>

#include "content/vistel_data_file.h"

namespace vistel {

class VistelDataList {
public:
    // Never holds null entries when read from a document.
    std::vector<std::shared_ptr<VistelDataFile>> assets;

    void Fields(FieldVisitor& v);

    // The first file whose `filename` equals the argument exactly, or null.
    std::shared_ptr<VistelDataFile> GetDataFile(std::string_view filename) const;
};

}  // namespace vistel
