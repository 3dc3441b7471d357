/*
 * Copies the loader's version string into the label once, at start; an unset label is skipped.
 */
#include "content/version_display.h"

#include "content/vistel_asset_loader.h"
#include "platform/core/fields.h"
#include "platform/ui/text.h"

namespace vistel {

void VersionDisplay::Fields(FieldVisitor& v) { v("text", text); }

void VersionDisplay::Start() {
    if (text) text->text = VistelAssetLoader::Version;
}

}  // namespace vistel
