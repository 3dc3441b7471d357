#include "platform/json/thread_parser.h"

#include <cstring>
#include <memory>

namespace vistel::json_detail {

simdjson::simdjson_result<simdjson::dom::element> ParseDocument(std::string_view text) {
    text = SkipByteOrderMark(text);
    thread_local simdjson::dom::parser parser;
    return parser.parse(text.data(), text.size(), true);
}

simdjson::padded_string_view PaddedCopy(std::string_view text) {
    text = SkipByteOrderMark(text);
    thread_local std::unique_ptr<char[]> buffer;
    thread_local size_t capacity = 0;
    if (!buffer || capacity < text.size()) {
        capacity = text.size();
        buffer.reset(new char[capacity + simdjson::SIMDJSON_PADDING]);
    }
    std::memcpy(buffer.get(), text.data(), text.size());
    std::memset(buffer.get() + text.size(), 0, simdjson::SIMDJSON_PADDING);
    return simdjson::padded_string_view(buffer.get(), text.size(), text.size() + simdjson::SIMDJSON_PADDING);
}

simdjson::ondemand::parser& OnDemandParser() {
    thread_local simdjson::ondemand::parser parser;
    return parser;
}

}  // namespace vistel::json_detail
