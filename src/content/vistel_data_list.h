#pragma once
// The asset list (root of "AR_media_uploads.json"): every file the content server
// offers. Files are shared: download threads keep the file they work on alive.
//
// The records a list makes (reading a document, Add) live in one arena with their texts:
// a list of 20,000 files is a few dozen blocks of memory, not 80,000. Every pointer to one
// of its records holds the whole arena, so a record stays valid for as long as anyone uses
// it (a batch thread, an image waiting for its download, a queue of stamps to save), also
// after the list has been replaced or destroyed; the records go together once the last of
// those pointers has. The loader reads a list once per start (again only after a failed
// read), so a late holder keeps at most one earlier list's worth of memory.

#include <memory>
#include <string_view>
#include <vector>

#include "content/vistel_data_file.h"

namespace vistel {

class RecordArena;

class VistelDataList {
public:
    // Never holds null entries when read from a document.
    std::vector<std::shared_ptr<VistelDataFile>> assets;

    void Fields(FieldVisitor& v);

    // The first file whose `filename` equals the argument exactly, or null.
    std::shared_ptr<VistelDataFile> GetDataFile(std::string_view filename) const;

    // A new record, made in the list's arena, appended to `assets`.
    VistelDataFile& Add();

private:
    struct Access;
    // Where the records of the current `assets` are made; a fresh one each time the list
    // is emptied, so that a list read again does not grow the arena of the last one.
    std::shared_ptr<RecordArena> m_records;
};

}  // namespace vistel
