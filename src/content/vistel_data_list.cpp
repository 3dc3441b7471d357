/*
 * Fills and searches a list of shared file records. A visitor resizes the list through Access,
 * which grows it with Add, so records read from a document and records added by code come from the
 * same arena.
 */
#include "content/vistel_data_list.h"

#include "platform/core/record_arena.h"

namespace vistel {

// The list as readers and writers of documents see it: its elements made in the arena.
struct VistelDataList::Access final : ListAccess {
    explicit Access(VistelDataList& l) : list(l) {}
    VistelDataList& list;
    size_t Size() const override { return list.assets.size(); }
    void Resize(size_t n) override {
        // Dropping the arena here makes the next Add start a new one; pointers still held
        // elsewhere keep the old one alive.
        if (n == 0) list.m_records.reset();
        if (n <= list.assets.size()) return list.assets.resize(n);
        while (list.assets.size() < n) list.Add();
    }
    void VisitElement(size_t i, FieldVisitor& v, std::string_view name) override { v(name, list.assets[i]); }
};

void VistelDataList::Fields(FieldVisitor& v) {
    Access access(*this);
    v.Field("assets", static_cast<ListAccess&>(access));
}

VistelDataFile& VistelDataList::Add() {
    if (!m_records) m_records = std::make_shared<RecordArena>();
    VistelDataFile* file = m_records->Make<VistelDataFile>(m_records.get());
    // The shared pointer owns the arena, not the single record.
    assets.push_back(RecordArena::Share(m_records, file));
    return *file;
}

std::shared_ptr<VistelDataFile> VistelDataList::GetDataFile(std::string_view filename) const {
    for (auto& file : assets)
        if (file && file->filename == filename) return file;
    return nullptr;
}

}  // namespace vistel
