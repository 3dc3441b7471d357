#pragma once
// JSON text <-> the engine's neutral field values (FieldValue, FieldMap, FieldList of
// platform/core/fields.h), the form that scene documents are read into and written from.
//
// Reading: objects become FieldMaps in member order (a name given twice keeps the
// last value, at the place of its first appearance), arrays FieldLists, whole numbers
// that fit int64_t become int64_t, every other number a double, null the monostate.
//
// Writing, for the values that JSON has no form of its own for:
//   Vec2/Vec3/Vec4   [x, y], [x, y, z], [x, y, z, w]
//   Quat             [x, y, z, w]                  (note: not glm's w-first order)
//   Color            [r, g, b, a]
//   Curve            [[time, value, inTangent, outTangent], ...]
//   reference        null when empty; otherwise whatever the hook writes, and without
//                    a hook {"$ref": null}, which no field accepts when read back
//   asset            null when empty; otherwise the hook's form, else {"$asset": name}
// These are exactly the list forms ApplyFields accepts, so a captured field map
// written and read back applies to the same values. Doubles that are exactly a
// float (what CaptureFields makes of float fields) are written in the float's
// shortest form (0.1f as 0.1); a whole-valued double keeps a ".0" so that it reads
// back as a double. NaN and infinities are written as null.

#include <functional>
#include <string>
#include <string_view>

#include "platform/core/fields.h"
#include "platform/core/result.h"
#include "platform/json/json_writer.h"

namespace vistel {

// Any JSON value at the root. Fails, with simdjson's reason, on text that is not
// exactly one valid JSON value.
Result<FieldValue> ParseJsonValue(std::string_view text);

// Called for every value before the default forms; returns true when it has written
// the value itself (scene documents name references and assets this way).
using JsonValueHook = std::function<bool(const FieldValue&, JsonWriter&)>;

std::string WriteJson(const FieldValue& value, bool indented, const JsonValueHook& hook = {});
void WriteJson(const FieldValue& value, JsonWriter& out, const JsonValueHook& hook = {});

}  // namespace vistel
