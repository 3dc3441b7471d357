/*
 * Binds a specification item to its document keys; "screendata" nests further, into columns and
 * then their lines.
 */
#include "content/vistel_spec.h"

namespace vistel {

void VistelSpec::Fields(FieldVisitor& v) {
    v("template", templateIndex);
    v("icon", icon);
    v("bodyKey", bodyKey);
    v("mediaLink", mediaLink);
    v("triggerName", triggerName);
    v("externalUrl", externalUrl);
    v("infoLink", infoLink);
    v("position", position);
    v("screendata", screendata);
}

}  // namespace vistel
