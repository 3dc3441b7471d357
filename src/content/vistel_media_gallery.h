#pragma once
// A named media gallery: the images and videos shown as slides in a product.

#include <string>
#include <vector>

#include "platform/core/fields.h"

namespace vistel {

class VistelMediaSlide {
public:
    // A video streamed from the server rather than a cached image.
    bool mediaIsVideo = false;
    bool mediaIsLandscape = false;
    // Asset-list file name of the image or video.
    std::string filename;
    std::string headlineKey;
    std::string bodyKey;

    void Fields(FieldVisitor& v);
};

class VistelMediaGallery {
public:
    std::string name;
    std::vector<VistelMediaSlide> slides;

    void Fields(FieldVisitor& v);
};

}  // namespace vistel
