#pragma once
// Reading JSON documents into records through their Fields() declaration.
//
// Rules (the content documents' rules, and the same for every record):
// - Members are matched to declared fields by exact, case-sensitive name and applied
//   in document order (a repeated member: the last one wins); members no field
//   declares are ignored; a declared field the document lacks keeps the value it has
//   (for a fresh record: its member initialiser). null counts as missing: a named
//   field keeps its value, a list element keeps its default.
// - bool takes true/false; integers take whole numbers within the field's width and
//   sign (1.0 is accepted, 1.5 and 2^32 in a uint32_t are not); float and double take
//   any number, a float only within single-precision range; texts take strings;
//   enumerations are integers. A list takes an array, a nested record an object, an
//   optional field any value its content takes.
// - Vec2/Vec3/Vec4/Quat take {"x","y"[,"z"[,"w"]]} or [x, y, ...]; Color {"r","g","b","a"}
//   or [r, g, b(, a)]; Curve a list of keys, each [time, value, in, out] or
//   {"time","value","inTangent","outTangent"}. Absent members keep their values.
// - Text that is not valid JSON (anywhere, also in members no field takes), or a root
//   that is not an object, fails the whole read; the record may then hold part of the
//   document and must be thrown away. A leading UTF-8 byte-order mark is skipped.
// - A member of the wrong type or out of its field's range (a text for a number, -1 or
//   1.5 in a uint32_t, an object for a list) is refused on its own: the field keeps its
//   value (for a fresh record: its default), the rest of the document is read, and the
//   read logs one warning per refused member with its path ("ReadJson: field
//   'assets[3].size': expected a whole number from 0 to 4294967295; it keeps its
//   default"; after 20 of them, one line with the number of the others). Files that a
//   developer writes by hand for tools and tests may ask for JsonFieldFaults::FailTheRead
//   instead: the first refused member then fails the read, with that text as its error.
//
// Speed: the document is read in one pass (simdjson On-Demand, one parser per thread,
// whose buffers are released after a document above 1 MiB).
// Each object's members are matched against a per-record-type table built once from
// the declaration: plain values that the declaration hands over as the record's own
// members are written in place, lists, nested records and optional values are
// reached through the declaration. Hence a type's Fields() must declare the same
// names for every instance. Values no field takes are still checked, so invalid JSON
// anywhere fails the read. Callable from any thread.

#include <string_view>

#include "platform/core/fields.h"
#include "platform/core/result.h"

namespace vistel {

// What a member of the wrong type or out of range does.
enum class JsonFieldFaults { KeepTheDefault, FailTheRead };

// Reads `text` into the record behind `root`. A long document (above 512 KiB) whose root
// opens with a list member the record declares ({"assets": [ ...) is read in pieces of its
// list, so that reading it needs little memory beside the text, whatever its length; the
// rules and the errors are those of reading it whole.
Result<void> ReadJsonRecord(std::string_view text, StructAccess& root,
                            JsonFieldFaults faults = JsonFieldFaults::KeepTheDefault);

template <HasFields T>
Result<void> ReadJsonInto(std::string_view text, T& record, JsonFieldFaults faults = JsonFieldFaults::KeepTheDefault) {
    fields_detail::StructAccessOf<T> access(record);
    return ReadJsonRecord(text, access, faults);
}

template <HasFields T>
Result<T> ReadJson(std::string_view text, JsonFieldFaults faults = JsonFieldFaults::KeepTheDefault) {
    T record{};
    if (auto r = ReadJsonInto(text, record, faults); !r) return Fail(r.error());
    return record;
}

}  // namespace vistel
