/*
 * Exposes the shared mesh pointer to field visitors as "mesh".
 */
#include "platform/render/mesh_filter.h"

#include "platform/core/fields.h"

namespace vistel {

void MeshFilter::Fields(FieldVisitor& v) { v("mesh", sharedMesh); }

}  // namespace vistel
