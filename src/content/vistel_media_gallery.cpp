/*
 * Binds galleries and their slides to document keys; visiting a gallery hands over its slide list
 * under "slides".
 */
#include "content/vistel_media_gallery.h"

namespace vistel {

void VistelMediaSlide::Fields(FieldVisitor& v) {
    v("mediaIsVideo", mediaIsVideo);
    v("mediaIsLandscape", mediaIsLandscape);
    v("filename", filename);
    v("headlineKey", headlineKey);
    v("bodyKey", bodyKey);
}

void VistelMediaGallery::Fields(FieldVisitor& v) {
    v("name", name);
    v("slides", slides);
}

}  // namespace vistel
