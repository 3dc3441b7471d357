#pragma once
// A log handler for benchmarks of the whole application: lines are formatted by the callers
// as usual, then dropped; only errors are kept (counted), so that a run that went wrong does
// not pass for a fast one.

#include <atomic>
#include <string>

#include "platform/log/log.h"

namespace vistel::bench {

class CountingLog final : public LogHandler {
public:
    void Message(LogType type, const std::string&) override {
        if (type == LogType::Error || type == LogType::Exception || type == LogType::Assert) ++errors;
    }
    std::atomic<int> errors{0};
};

}  // namespace vistel::bench
