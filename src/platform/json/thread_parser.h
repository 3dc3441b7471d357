#pragma once
// One simdjson parser of each kind per thread, reused from document to document: their
// buffers grow to the documents the thread reads, so repeated reads of small documents
// cost no allocations. After a document above kKeepBytes they are released (Release), so
// that one long asset list does not keep tens of MB for the rest of the run.

#include <simdjson.h>

#include <cstddef>
#include <string_view>

namespace vistel::json_detail {

// Documents up to this size leave the thread's buffers allocated for the next one.
constexpr size_t kKeepBytes = size_t(1) << 20;

// A document may begin with the UTF-8 byte-order mark (EF BB BF), which some editors
// write; it is no part of the JSON. Every reader below skips it.
inline std::string_view SkipByteOrderMark(std::string_view text) {
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.remove_prefix(3);
    return text;
}

// DOM: the whole document as a tree (after a byte-order mark). The element stays valid
// until the thread parses its next DOM document or calls Release.
simdjson::simdjson_result<simdjson::dom::element> ParseDocument(std::string_view text);

// On-Demand: `text` (after a byte-order mark) copied into the thread's padded buffer, ready
// for iteration. The view stays valid until the thread's next call.
simdjson::padded_string_view PaddedCopy(std::string_view text);
simdjson::ondemand::parser& OnDemandParser();

// Frees the thread's parsers and buffers when the document just read was above kKeepBytes.
void Release(size_t documentBytes);

}  // namespace vistel::json_detail
