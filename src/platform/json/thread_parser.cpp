#include "platform/json/thread_parser.h"

namespace vistel::json_detail {

simdjson::dom::parser& ThreadParser() {
    thread_local simdjson::dom::parser parser;
    return parser;
}

simdjson::simdjson_result<simdjson::dom::element> ParseDocument(std::string_view text) {
    return ThreadParser().parse(text.data(), text.size(), true);
}

}  // namespace vistel::json_detail
