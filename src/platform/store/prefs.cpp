/*
 * Holds the preferences in one process-wide Db, a hash map in front of a SQLite table. OpenAt
 * fills the map from the table; after that Lookup answers from the map alone, while Store and
 * DeleteKey change the table first and the map second. Most calls enter through Ready, which opens
 * an in-memory store if none is open and asserts the owning thread. A Batch wraps the writes made
 * during its life in one transaction on the same connection, so All, which queries the table, sees
 * them before they are committed.
 */
#include "platform/store/prefs.h"

#include <sqlite3.h>

#include <cassert>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/log/log.h"

namespace vistel {

namespace {

// Together with std::equal_to<> this lets the map be searched with a string_view, without building
// a std::string for each lookup.
struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// isInt decides which of the two values counts; Store leaves the other one empty or zero.
struct Row {
    bool isInt = false;
    std::string text;
    int64_t number = 0;
};

// Every stored value is also kept in memory: reads never touch the database (the
// cache checks of a long asset list read two stamps per file), writes go to both.
struct Db {
    std::unordered_map<std::string, Row, StringHash, std::equal_to<>> cache;
    sqlite3* db = nullptr;
    std::string path;
    // Set by OpenAt to the thread that opened the store; Ready asserts against it.
    std::thread::id owner;
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* del = nullptr;
    // Number of nested Batch objects alive: the step from 0 to 1 begins the transaction, the step
    // from 1 to 0 commits it.
    int batchDepth = 0;

    ~Db() { Close(); }
    // The statements are finalized before the connection, as sqlite3_close refuses to close while
    // any remain. Resetting batchDepth makes a Batch that outlives the store end without a COMMIT;
    // SQLite rolls its open transaction back. `path` is kept, and a second call finds only null
    // pointers and does nothing.
    void Close() {
        cache.clear();
        batchDepth = 0;
        for (auto* s : {put, del})
            if (s) sqlite3_finalize(s);
        put = del = nullptr;
        if (db) sqlite3_close(db);
        db = nullptr;
    }
};

Db& D() {
    static Db d;
    return d;
}

// SQLite allocates the message, so it is released with sqlite3_free, which accepts null. It can be
// null even on failure; the text for the result code then stands in.
bool Exec(sqlite3* db, const char* sql, std::string* error = nullptr) {
    char* msg = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        if (error) *error = msg ? msg : sqlite3_errstr(rc);
        sqlite3_free(msg);
        return false;
    }
    return true;
}

// The new connection stays in a local until the table is ready and only then moves into Db. A
// failure therefore leaves the store closed, and the next call through Ready starts an empty one
// in memory.
Result<void> OpenAt(const std::string& path) {
    Db& d = D();
    d.Close();
    sqlite3* db = nullptr;
    // NOMUTEX drops SQLite's own locking of the connection, which relies on the one-thread rule
    // that Ready asserts.
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle: it carries the error text and has to be
        // closed.
        std::string err = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        if (db) sqlite3_close(db);
        return Fail("cannot open " + path + ": " + err);
    }
    // Waits up to 2 seconds for a lock held by another connection instead of failing at once.
    sqlite3_busy_timeout(db, 2000);
    std::string err;
    // An in-memory database cannot have a write-ahead log, so the step is skipped for it.
    if (path != ":memory:" && !Exec(db, "PRAGMA journal_mode=WAL;", &err)) {
        sqlite3_close(db);
        return Fail("cannot use a write-ahead log in " + path + ": " + err);
    }
    // With a write-ahead log, NORMAL syncs at checkpoints and not at each commit: a commit
    // survives a killed process, but a power loss can roll back the latest ones.
    if (!Exec(db, "PRAGMA synchronous=NORMAL;", &err) ||
        !Exec(db,
              "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, is_int INTEGER NOT NULL, "
              "text_value TEXT, int_value INTEGER) WITHOUT ROWID;",
              &err)) {
        sqlite3_close(db);
        return Fail("cannot prepare " + path + ": " + err);
    }
    d.db = db;
    d.path = path;
    d.owner = std::this_thread::get_id();
    sqlite3_prepare_v2(db,
                       "INSERT INTO prefs (key, is_int, text_value, int_value) VALUES (?1, ?2, ?3, ?4) "
                       "ON CONFLICT(key) DO UPDATE SET is_int = excluded.is_int, text_value = excluded.text_value, "
                       "int_value = excluded.int_value",
                       -1, &d.put, nullptr);
    sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key = ?1", -1, &d.del, nullptr);
    sqlite3_stmt* all = nullptr;
    sqlite3_prepare_v2(db, "SELECT key, is_int, text_value, int_value FROM prefs", -1, &all, nullptr);
    while (all && sqlite3_step(all) == SQLITE_ROW) {
        Row r;
        r.isInt = sqlite3_column_int(all, 1) != 0;
        // The length comes from SQLite, so a text with a NUL inside is loaded whole. A NULL
        // column, as integer rows have, leaves the text empty.
        if (auto t = sqlite3_column_text(all, 2)) r.text.assign(reinterpret_cast<const char*>(t), size_t(sqlite3_column_bytes(all, 2)));
        r.number = sqlite3_column_int64(all, 3);
        d.cache.emplace(reinterpret_cast<const char*>(sqlite3_column_text(all, 0)), std::move(r));
    }
    if (all) sqlite3_finalize(all);
    return Ok();
}

// If even the in-memory store cannot be opened, `db` and the statements stay null, which is why
// callers test them before use.
Db& Ready() {
    Db& d = D();
    if (!d.db) {
        auto r = OpenAt(":memory:");
        if (!r) Log::Error("Prefs: {0}", r.error());
    }
    // The store belongs to the thread that opened it (the main thread).
    assert(d.owner == std::this_thread::get_id() && "Prefs used off the main thread");
    return d;
}

// The bound text outlives the statement's step (it is reset right after): no copy is made.
void Bind(sqlite3_stmt* s, int i, std::string_view t) { sqlite3_bind_text(s, i, t.data(), int(t.size()), SQLITE_STATIC); }

// The map does not move its elements when it grows, so the pointer outlasts inserts of other keys;
// it ends when the key is erased or the map is cleared.
const Row* Lookup(std::string_view key) {
    Db& d = Ready();
    auto it = d.cache.find(key);
    return it == d.cache.end() ? nullptr : &it->second;
}

// Writes the row, then mirrors it in the map. Storing the integer 7 under a key that held "abc"
// leaves is_int 1, a NULL text and 7 in the table, and an empty text and 7 in the map, so
// GetString returns its default from then on. With `owned`, `text` is a view of that same string,
// so it may be moved from only after the step has read it.
void Store(std::string_view key, bool isInt, std::string_view text, int64_t number, std::string* owned = nullptr) {
    Db& d = Ready();
    if (!d.put) return;
    sqlite3_reset(d.put);
    Bind(d.put, 1, key);
    sqlite3_bind_int(d.put, 2, isInt ? 1 : 0);
    if (isInt) sqlite3_bind_null(d.put, 3);
    else Bind(d.put, 3, text);
    if (isInt) sqlite3_bind_int64(d.put, 4, number);
    else sqlite3_bind_null(d.put, 4);
    // A failed write is only logged; the map still takes the new value, so reads see it until the
    // store is closed.
    if (sqlite3_step(d.put) != SQLITE_DONE) Log::Error("Prefs: cannot store '{0}': {1}", key, sqlite3_errmsg(d.db));
    sqlite3_reset(d.put);
    Row& r = d.cache[std::string(key)];
    r.isInt = isInt;
    if (isInt) r.text.clear();
    else if (owned) r.text = std::move(*owned);
    else r.text.assign(text.data(), text.size());
    r.number = isInt ? number : 0;
}

}  // namespace

Result<void> Prefs::Open(const std::string& path) { return OpenAt(path); }
void Prefs::Close() { D().Close(); }
const std::string& Prefs::Path() { return D().path; }

bool Prefs::HasKey(std::string_view key) { return Lookup(key) != nullptr; }

std::string Prefs::GetString(std::string_view key, std::string_view def) {
    const Row* r = Lookup(key);
    return r && !r->isInt ? r->text : std::string(def);
}

void Prefs::SetString(std::string_view key, std::string_view value) { Store(key, false, value, 0); }
// The same string is passed twice: as the view that SQLite reads, and as the buffer that then
// moves into the map.
void Prefs::KeepString(std::string_view key, std::string&& value) { Store(key, false, value, 0, &value); }

std::string_view Prefs::StringView(std::string_view key) {
    const Row* r = Lookup(key);
    return r && !r->isInt ? std::string_view(r->text) : std::string_view();
}

bool Prefs::HoldsString(std::string_view key, std::string_view value) {
    const Row* r = Lookup(key);
    return r && !r->isInt && r->text == value;
}

int32_t Prefs::GetInt(std::string_view key, int32_t def) {
    const Row* r = Lookup(key);
    return r && r->isInt ? int32_t(r->number) : def;
}

void Prefs::SetInt(std::string_view key, int32_t value) { Store(key, true, {}, value); }

// Deleting a missing key is no error: the statement matches no row and the map has nothing to
// erase.
void Prefs::DeleteKey(std::string_view key) {
    Db& d = Ready();
    if (!d.del) return;
    sqlite3_reset(d.del);
    Bind(d.del, 1, key);
    sqlite3_step(d.del);
    sqlite3_reset(d.del);
    if (auto it = d.cache.find(key); it != d.cache.end()) d.cache.erase(it);
}

void Prefs::DeleteAll() {
    Db& d = Ready();
    if (d.db) Exec(d.db, "DELETE FROM prefs;");
    d.cache.clear();
}

void Prefs::Save() {
    Db& d = Ready();
    // PASSIVE copies what it can from the log into the database file without waiting for other
    // readers or writers.
    if (d.db) sqlite3_wal_checkpoint_v2(d.db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

Prefs::Batch::Batch() {
    Db& d = Ready();
    // SQLite does not nest BEGIN, so only the outermost batch sends it. With two nested batches
    // the depth goes 0, 1, 2 and back 1, 0, giving one BEGIN and one COMMIT.
    if (d.batchDepth++ == 0 && d.db) Exec(d.db, "BEGIN;");
}

Prefs::Batch::~Batch() {
    // Uses D and not Ready, so that a batch ending after Close does not open an in-memory store. A
    // depth of 0 here means the store was closed during the batch.
    Db& d = D();
    if (d.batchDepth == 0 || --d.batchDepth > 0 || !d.db) return;
    std::string error;
    if (!Exec(d.db, "COMMIT;", &error)) Log::Error("Prefs: cannot commit: {0}", error);
}

// Reads the table and not the map because the map has no order; ORDER BY sorts the keys.
std::vector<Prefs::Entry> Prefs::All() {
    Db& d = Ready();
    std::vector<Entry> out;
    if (!d.db) return out;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(d.db, "SELECT key, is_int, text_value, int_value FROM prefs ORDER BY key", -1, &s, nullptr);
    while (s && sqlite3_step(s) == SQLITE_ROW) {
        Entry e;
        e.key = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        e.isInt = sqlite3_column_int(s, 1) != 0;
        if (auto t = sqlite3_column_text(s, 2)) e.text.assign(reinterpret_cast<const char*>(t), size_t(sqlite3_column_bytes(s, 2)));
        e.number = sqlite3_column_int64(s, 3);
        out.push_back(std::move(e));
    }
    if (s) sqlite3_finalize(s);
    return out;
}

}  // namespace vistel
