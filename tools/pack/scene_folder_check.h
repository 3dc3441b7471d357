#pragma once
// Checks a product scene folder before it becomes an archive, so that an archive the
// application would refuse or load wrongly is never served:
// - scenes/<scene>.scene must exist and be the first scene document in entry order
//   (the application opens the first scene of an archive as the product's scene);
// - every scene document must be a JSON object of a known format version;
// - every file an "$asset" reference names must be in the folder, and every "#name"
//   must be defined in the document's "assets".

#include <string>
#include <vector>

#include "pack/content_scan.h"

namespace vistel::pack {

// Appends one line per fault to `problems`.
void CheckSceneFolder(const SceneFolder& folder, std::vector<std::string>& problems);

}  // namespace vistel::pack
