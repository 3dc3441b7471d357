#pragma once
// The query of a link that opens the application: the parameters between the link's
// first and second "?", read exactly as they stand (no percent-decoding). Any bytes
// are accepted; what is not a parameter is left out. No engine state: callable from
// any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vistel {

struct DeepLinkQuery {
    // The link has a "?": a query, possibly empty.
    bool hasQuery = false;
    // key → value pieces in the order of the link, repeated keys included. A piece is
    // split at its first "="; the value ends at a second "=". Pieces without "=" are
    // left out.
    std::vector<std::pair<std::string, std::string>> params;

    // The value of the last piece with that key; nullptr when there is none.
    const std::string* Find(std::string_view key) const;

    static DeepLinkQuery Parse(std::string_view url);
};

// A feature number as links write it: decimal, an optional sign; anything else
// (also a number outside 32 bits) is 0.
int32_t ParseLinkFeature(std::string_view text);

// Outside text made fit for one log line: control bytes and bytes that are not UTF-8
// written as \xNN, cut after `maxBytes` bytes with "…".
std::string PrintableLinkText(std::string_view text, size_t maxBytes = 512);

}  // namespace vistel
