#pragma once
// The heap in use by the whole process, counted at every allocation and release (this
// program's malloc family wraps glibc's own): the bytes in use now and the most since the
// last Reset. Link heap_meter.cpp into the benchmark program that uses it.
//
//     bench::HeapMeter::ResetPeak();
//     ... work ...
//     size_t above = bench::HeapMeter::Peak() - before;

#include <cstddef>

namespace vistel::bench {

struct HeapMeter {
    static size_t InUse();
    static size_t Peak();
    // The peak starts again from the bytes in use now.
    static void ResetPeak();
};

}  // namespace vistel::bench
