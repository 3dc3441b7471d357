#pragma once
// One simdjson parser of each kind per thread, reused from document to document:
// their buffers grow to the largest document the thread has read, so repeated reads
// cost no allocations (and that memory stays with the thread).

#include <simdjson.h>

#include <string_view>

namespace vistel::json_detail {

// A document may begin with the UTF-8 byte-order mark (EF BB BF), which some editors
// write; it is no part of the JSON. Every reader below skips it.
inline std::string_view SkipByteOrderMark(std::string_view text) {
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.remove_prefix(3);
    return text;
}

// DOM: the whole document as a tree (after a byte-order mark). The element stays valid
// until the thread parses its next DOM document.
simdjson::simdjson_result<simdjson::dom::element> ParseDocument(std::string_view text);

// On-Demand: `text` (after a byte-order mark) copied into the thread's padded buffer,
// ready for iteration.
// The view stays valid until the thread's next call.
simdjson::padded_string_view PaddedCopy(std::string_view text);
simdjson::ondemand::parser& OnDemandParser();

}  // namespace vistel::json_detail
