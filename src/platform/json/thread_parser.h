#pragma once
// One simdjson parser of each kind per thread, reused from document to document:
// their buffers grow to the largest document the thread has read, so repeated reads
// cost no allocations (and that memory stays with the thread).

#include <simdjson.h>

#include <string_view>

namespace vistel::json_detail {

// DOM: the whole document as a tree. The element stays valid until the thread
// parses its next DOM document.
simdjson::simdjson_result<simdjson::dom::element> ParseDocument(std::string_view text);

// On-Demand: `text` copied into the thread's padded buffer, ready for iteration.
// The view stays valid until the thread's next call.
simdjson::padded_string_view PaddedCopy(std::string_view text);
simdjson::ondemand::parser& OnDemandParser();

}  // namespace vistel::json_detail
