/*
 * Keeps simdjson parsers and a padded text buffer for each thread, created on first use and shared
 * by the callers on that thread. A later parse or copy reuses the same storage, so a result must
 * be used up before the next call of its kind and before Release.
 */
#include "platform/json/thread_parser.h"

#include <cstring>
#include <memory>
#include <optional>

namespace vistel::json_detail {

namespace {

struct Buffers {
    std::optional<simdjson::dom::parser> dom;
    std::optional<simdjson::ondemand::parser> onDemand;
    std::unique_ptr<char[]> padded;
    size_t capacity = 0;
};

Buffers& B() {
    thread_local Buffers b;
    return b;
}

}  // namespace

simdjson::simdjson_result<simdjson::dom::element> ParseDocument(std::string_view text) {
    text = SkipByteOrderMark(text);
    Buffers& b = B();
    if (!b.dom) b.dom.emplace();
    // The last argument lets simdjson make its own padded copy, so the caller's text needs no
    // spare bytes.
    return b.dom->parse(text.data(), text.size(), true);
}

simdjson::padded_string_view PaddedCopy(std::string_view text) {
    text = SkipByteOrderMark(text);
    Buffers& b = B();
    // The null test matters for an empty first text, where 0 < 0 would allocate nothing.
    if (!b.padded || b.capacity < text.size()) {
        b.capacity = text.size();
        b.padded.reset(new char[b.capacity + simdjson::SIMDJSON_PADDING]);
    }
    std::memcpy(b.padded.get(), text.data(), text.size());
    std::memset(b.padded.get() + text.size(), 0, simdjson::SIMDJSON_PADDING);
    return simdjson::padded_string_view(b.padded.get(), text.size(), text.size() + simdjson::SIMDJSON_PADDING);
}

simdjson::ondemand::parser& OnDemandParser() {
    Buffers& b = B();
    if (!b.onDemand) b.onDemand.emplace();
    return *b.onDemand;
}

void Release(size_t documentBytes) {
    if (documentBytes <= kKeepBytes) return;
    Buffers& b = B();
    b.dom.reset();
    b.onDemand.reset();
    b.padded.reset();
    b.capacity = 0;
}

}  // namespace vistel::json_detail
