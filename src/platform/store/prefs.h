#pragma once
// The preference store: a key-value store of texts and integers in one SQLite table
// (<data folder>/prefs.db, write-ahead log). Main thread only: every call checks it
// in debug builds. Until Open is called the store lives in memory.
//
// A key holds one kind of value: GetString on an integer key (or the reverse) returns
// the default, as for a missing key. Every Set is written through at once.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/result.h"

namespace vistel {

class Prefs {
public:
    // Opens (creating) the database file; closes a store that was open.
    static Result<void> Open(const std::string& path);
    static void Close();
    static const std::string& Path();

    static bool HasKey(std::string_view key);
    static std::string GetString(std::string_view key, std::string_view def = {});
    static void SetString(std::string_view key, std::string_view value);
    // SetString keeping `value` itself in memory instead of a copy (a long text).
    static void KeepString(std::string_view key, std::string&& value);
    // Whether `key` holds exactly this text, compared in place (no copy of a long value).
    static bool HoldsString(std::string_view key, std::string_view value);
    // The text `key` holds, without a copy; valid until the key is written or the store
    // closed. Empty for a missing or integer key.
    static std::string_view StringView(std::string_view key);
    static int32_t GetInt(std::string_view key, int32_t def = 0);
    static void SetInt(std::string_view key, int32_t value);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Writes are durable when their call returns; Save only checkpoints the log.
    static void Save();

    struct Entry {
        std::string key;
        bool isInt;
        std::string text;
        int64_t number;
    };
    // Every stored key, sorted.
    static std::vector<Entry> All();

    // Writes made while one lives are committed together when the outermost one ends (one
    // write to the database instead of one per Set: thousands of stamps in one frame).
    // Reads see them at once. Main thread.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };
};

}  // namespace vistel
