#pragma once
// A pack's outcome as an assertion: one that did not go through says why.
//
//     ASSERT_TRUE(Packed(pack::Packer::Pack(options)));

#include <gtest/gtest.h>

#include "pack/packer.h"

namespace vistel::test {

// Success when the tree was packed; otherwise whether it was refused or failed, with every
// problem the pack named (a full disk, a file that changed while packing, a refused name).
inline ::testing::AssertionResult Packed(const pack::PackResult& result) {
    using Status = pack::PackResult::Status;
    if (result.status == Status::Packed) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure()
                                         << "the pack " << (result.status == Status::Refused ? "was refused" : "failed");
    if (result.problems.empty()) failure << " without naming a problem";
    for (const auto& problem : result.problems) failure << "\n  " << problem;
    return failure;
}

}  // namespace vistel::test
