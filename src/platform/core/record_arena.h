#pragma once
// One stretch of memory for the records of a long document and their texts.
//
// Records are made in it one after the other (Make) and texts that allocate through it
// (std::pmr::string constructed with the arena as their resource) take their bytes from
// it too, so that reading 20,000 records costs a few dozen allocations instead of four
// per record. Nothing is freed one by one: everything goes when the arena does, the
// records destroyed in the reverse order of their making, then the memory.
//
// Lifetime: hand records out as std::shared_ptr aliasing the arena's own (Share), so that
// whoever holds a record holds the arena, and with it every record and text made in it.
//
// Threads: making records and allocating texts is for one thread at a time (the reader of
// the document); once made, records are read from any thread as their own rules allow.

#include <cstddef>
#include <memory>
#include <memory_resource>
#include <new>
#include <utility>

namespace vistel {

class RecordArena final : public std::pmr::memory_resource {
public:
    // Memory is taken in blocks of this size (a larger request gets a block of its own):
    // at most one block stands half-used at the end.
    static constexpr size_t kBlockBytes = size_t(256) << 10;

    RecordArena() = default;
    ~RecordArena() override;
    RecordArena(const RecordArena&) = delete;
    RecordArena& operator=(const RecordArena&) = delete;

    // A new T made from `args` inside the arena; destroyed with it. A T that needs the
    // arena for its texts is given it among `args`.
    template <class T, class... A>
    T* Make(A&&... args) {
        constexpr size_t offset = Padded(sizeof(Made), alignof(T));
        void* at = allocate(offset + sizeof(T), alignof(Made) > alignof(T) ? alignof(Made) : alignof(T));
        T* object = new (static_cast<char*>(at) + offset) T(std::forward<A>(args)...);
        auto* made = static_cast<Made*>(at);
        made->destroy = [](Made* m) { reinterpret_cast<T*>(reinterpret_cast<char*>(m) + offset)->~T(); };
        made->previous = m_last;
        m_last = made;
        return object;
    }

    // `object` (made in `arena`) held by a pointer that keeps the whole arena alive.
    template <class T>
    static std::shared_ptr<T> Share(const std::shared_ptr<RecordArena>& arena, T* object) {
        return std::shared_ptr<T>(arena, object);
    }

    // Bytes taken from the system so far.
    [[nodiscard]] size_t BytesReserved() const { return m_reserved; }

private:
    struct Block {
        Block* previous;
        size_t size;
    };
    // Written in front of each object Make made (which follows it), newest first.
    struct Made {
        Made* previous;
        void (*destroy)(Made*);
    };
    static constexpr size_t Padded(size_t n, size_t align) { return (n + align - 1) / align * align; }

    void* do_allocate(size_t bytes, size_t align) override;
    void do_deallocate(void*, size_t, size_t) override {}
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    Block* m_block = nullptr;
    char* m_next = nullptr;  // the free part of the newest block
    char* m_end = nullptr;
    Made* m_last = nullptr;
    size_t m_reserved = 0;
};

}  // namespace vistel
