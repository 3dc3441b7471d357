// The record arena: what it makes goes with it, newest first and once; a pointer to one
// record holds them all; texts take their bytes from its blocks.

#include <gtest/gtest.h>

#include <memory>
#include <memory_resource>
#include <string>
#include <vector>

#include "platform/core/record_arena.h"

namespace vistel {
namespace {

struct Recorded {
    Recorded(std::vector<std::string>& log, std::string name, std::pmr::memory_resource* texts)
        : log(log), name(std::move(name), texts) {}
    ~Recorded() { log.push_back(std::string(name)); }
    std::vector<std::string>& log;
    std::pmr::string name;
};

TEST(RecordArena, WhatItMadeGoesWithItNewestFirstOnceTheLastHolderLetsGo) {
    std::vector<std::string> destroyed;
    auto arena = std::make_shared<RecordArena>();
    std::shared_ptr<Recorded> kept;
    for (const char* name : {"first record with a text too long to be kept inline", "second", "third"}) {
        Recorded* r = arena->Make<Recorded>(destroyed, name, arena.get());
        if (!kept) kept = RecordArena::Share(arena, r);
    }
    // One record held: the arena and every record in it stay, their texts intact.
    arena.reset();
    EXPECT_TRUE(destroyed.empty());
    EXPECT_EQ(kept->name, "first record with a text too long to be kept inline");
    kept.reset();
    EXPECT_EQ(destroyed, (std::vector<std::string>{"third", "second", "first record with a text too long to be kept inline"}));
}

TEST(RecordArena, TextsAndRecordsShareItsBlocks) {
    // The log outlives the arena: the records write to it when the arena goes.
    std::vector<std::string> log;
    RecordArena arena;
    // A few thousand texts and records of a long list: one block after the other, nothing more.
    const std::string text(100, 'x');
    for (int i = 0; i < 2000; ++i) {
        Recorded* r = arena.Make<Recorded>(log, text, &arena);
        ASSERT_EQ(reinterpret_cast<uintptr_t>(r) % alignof(Recorded), 0u);
        ASSERT_EQ(r->name.get_allocator().resource(), &arena);
    }
    const size_t used = 2000 * (sizeof(Recorded) + 16 + text.size() + 1);
    EXPECT_LE(arena.BytesReserved(), used + 2 * RecordArena::kBlockBytes);
    EXPECT_EQ(arena.BytesReserved() % RecordArena::kBlockBytes, 0u);

    // Alignment as asked, also past what a text needs.
    for (size_t align : {size_t(1), size_t(8), size_t(64)}) {
        void* p = arena.allocate(3, align);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % align, 0u) << align;
    }
    // A request of more than a quarter block gets a block of its own, and the free part of the
    // current one still serves what follows.
    const size_t before = arena.BytesReserved();
    void* big = arena.allocate(RecordArena::kBlockBytes, 16);
    ASSERT_NE(big, nullptr);
    EXPECT_GE(arena.BytesReserved(), before + RecordArena::kBlockBytes);
    const size_t withBig = arena.BytesReserved();
    EXPECT_NE(arena.allocate(64, 8), nullptr);
    EXPECT_EQ(arena.BytesReserved(), withBig);
}

}  // namespace
}  // namespace vistel
