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
// - Text that is not valid JSON, a root that is not an object, or any field of the
//   wrong shape fails the whole read, with the field's path in the error text
//   ("field 'assets[3].size': expected a whole number from 0 to 4294967295"). The record
//   may then hold part of the document and must be thrown away.
//
// Speed: the document is read in one pass (simdjson On-Demand, one parser per thread).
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

// Reads `text` into the record behind `root`.
Result<void> ReadJsonRecord(std::string_view text, StructAccess& root);

template <HasFields T>
Result<void> ReadJsonInto(std::string_view text, T& record) {
    fields_detail::StructAccessOf<T> access(record);
    return ReadJsonRecord(text, access);
}

template <HasFields T>
Result<T> ReadJson(std::string_view text) {
    T record{};
    if (auto r = ReadJsonInto(text, record); !r) return Fail(r.error());
    return record;
}

}  // namespace vistel
