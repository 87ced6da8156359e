#pragma once
// Value forms shared by the sections of the legacy document file (.IDF). Lines themselves are
// read and written with the helpers of DocumentText.h.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/NumberText.h"
#include "formats/DocumentText.h"

namespace qv::idf {

// A key line matches when it begins with the key's bracketed word: "[DATEN]" matches
// "[DATEN] 12" but not "[DATEN3D] 0", since the closing bracket is part of the word.
inline bool KeyMatches(std::string_view Line, std::string_view BracketedKey) {
    return Line.substr(0, BracketedKey.size()) == BracketedKey;
}

// "TRUE" or "FALSE".
inline std::string TrueFalse(bool Value) { return Value ? "TRUE" : "FALSE"; }
// The TRUE-test of the readers: exactly "TRUE" (case-sensitive) after trimming.
inline bool IsTrue(std::string_view Value) { return Value == "TRUE"; }

// A single value after a key: a malformed number, or one beyond the single range, reads as 0.
inline float LenientSingle(std::string_view Value) {
    double v = 0;
    if (!TryStrToFloatPoint(Value, v) || !(std::fabs(v) <= FLT_MAX)) return 0;
    return static_cast<float>(v);
}
// An integer value after a key: its leading sign and digits, 0 when there are none.
inline std::int32_t LenientInt(std::string_view Value) { return LenientStrToInt(Value); }

}  // namespace qv::idf
