#pragma once
// Shared by the fuzz targets.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/log/log.h"

namespace vistel::fuzz {

// The input as text. The log goes nowhere: messages are still made (and made safe for a
// log line), but writing them would only slow the run down.
inline std::string_view Input(const uint8_t* data, size_t size) {
    static const bool quiet = (Log::SetHandler(nullptr), true);
    (void)quiet;
    return {reinterpret_cast<const char*>(data), size};
}

// A property of the parsers that must hold for every input; a failure is a finding.
inline void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace vistel::fuzz
