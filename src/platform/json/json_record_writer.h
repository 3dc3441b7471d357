#pragma once
// Writing records as JSON through their Fields() declaration, in declaration order:
// compact or indented (four blanks a level). The forms are the ones json_reader.h
// reads, so a written record reads back to the same values: an empty optional field
// is left out (it reads back as missing), vectors and colours are objects
// ({"x":..,"y":..}, {"r":..,...}), curves lists of [time, value, in, out], floats in
// their shortest single-precision form, NaN and infinities as null. References and
// assets have no document form and are written as null.

#include <string>

#include "platform/core/fields.h"
#include "platform/json/json_writer.h"

namespace vistel {

// Writes the record behind `record` as one JSON object.
void WriteJsonRecord(StructAccess& record, JsonWriter& out);

template <HasFields T>
void WriteJson(const T& record, JsonWriter& out) {
    // Fields() is the one declaration for reading and writing, hence not const; the
    // writer only reads through it.
    fields_detail::StructAccessOf<T> access(const_cast<T&>(record));
    WriteJsonRecord(access, out);
}

template <HasFields T>
std::string WriteJson(const T& record, bool indented) {
    JsonWriter out(indented);
    WriteJson(record, out);
    return out.Take();
}

}  // namespace vistel
