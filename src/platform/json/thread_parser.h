#pragma once
// One simdjson parser per thread, reused from document to document: its buffers grow
// to the largest document the thread has read, so repeated reads cost no allocations.

#include <simdjson.h>

namespace vistel::json_detail {

simdjson::dom::parser& ThreadParser();

// Parses `text` (copied into a padded buffer by simdjson) with the thread's parser.
// The element stays valid until the thread parses its next document.
simdjson::simdjson_result<simdjson::dom::element> ParseDocument(std::string_view text);

}  // namespace vistel::json_detail
