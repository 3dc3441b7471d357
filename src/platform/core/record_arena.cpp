/*
 * Serves allocations by moving a pointer through the newest shared block and takes a new block
 * when the request doesn't fit. The destructor walks two lists, first the objects, then the blocks
 * that hold them.
 */
#include "platform/core/record_arena.h"

#include <cstdint>
#include <cstdlib>

namespace vistel {

RecordArena::~RecordArena() {
    for (Made* m = m_last; m;) {
        // Read first, since the link lives in memory the destructor call may touch.
        Made* previous = m->previous;
        m->destroy(m);
        m = previous;
    }
    for (Block* b = m_block; b;) {
        Block* previous = b->previous;
        std::free(b);
        b = previous;
    }
}

void* RecordArena::do_allocate(size_t bytes, size_t align) {
    auto fits = [&](char* from, char* end) -> char* {
        auto at = reinterpret_cast<uintptr_t>(from);
        // Rounds up to a power-of-two alignment: address 1001 with align 8 becomes 1008.
        at = (at + align - 1) & ~(uintptr_t(align) - 1);
        char* p = reinterpret_cast<char*>(at);
        return p <= end && size_t(end - p) >= bytes ? p : nullptr;
    };
    if (char* p = m_next ? fits(m_next, m_end) : nullptr) {
        m_next = p + bytes;
        return p;
    }
    // A request of more than a quarter block gets a block of its own, which leaves the
    // free part of the current one for what follows.
    const size_t header = Padded(sizeof(Block), alignof(std::max_align_t));
    // Adding align leaves room for the worst padding, so the fit below succeeds.
    const bool own = bytes + align > kBlockBytes / 4;
    const size_t size = own ? header + bytes + align : kBlockBytes;
    auto* block = static_cast<Block*>(std::malloc(size));
    if (!block) throw std::bad_alloc();
    block->size = size;
    m_reserved += size;
    char* begin = reinterpret_cast<char*>(block) + header;
    char* end = reinterpret_cast<char*>(block) + size;
    char* p = fits(begin, end);
    // Linked behind the current block, so m_next and m_end still belong to m_block.
    if (own && m_block) {
        block->previous = m_block->previous;
        m_block->previous = block;
        return p;
    }
    block->previous = m_block;
    m_block = block;
    m_next = p + bytes;
    m_end = end;
    return p;
}

}  // namespace vistel
