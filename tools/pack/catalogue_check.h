#pragma once
// Cross-checks of a content folder's documents, reported as warnings: the application
// copes with each of these, but an author almost certainly did not mean them.
// - a file name the configuration or a scene names ("thumbnail", "icon", "filename",
//   "iconFilename") that no served file has;
// - a product of the menu grid without a scene folder (fine only for a scene built into
//   the application), and a scene folder that no grid tile opens;
// - a configuration or scene document that starts with a UTF-8 byte-order mark.
// Documents that are not JSON are left to the application's own checks.

#include "pack/content_scan.h"

namespace vistel::pack {

void CheckCatalogue(ContentScan& scan);

}  // namespace vistel::pack
