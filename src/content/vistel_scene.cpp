/*
 * Binds scenes and menu products to document keys; a product visits the scene's fields first, then
 * its own.
 */
#include "content/vistel_scene.h"

namespace vistel {

void VistelScene::Fields(FieldVisitor& v) {
    v("name", name);
    v("scene", scene);
    v("bundleVersionAndroid", bundleVersionAndroid);
    v("bundleVersionIos", bundleVersionIos);
    v("baseRadius", baseRadius);
}

void VistelMenuProduct::Fields(FieldVisitor& v) {
    VistelScene::Fields(v);
    // The key is spelled like this in documents too.
    v("familly", familly);
}

}  // namespace vistel
