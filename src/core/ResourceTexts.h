#pragma once
// The one table of user-facing texts. Every translatable text of the system has an id here;
// the English wording is the default and a translation may replace it at start-up.
// New texts are added as rows of ResourceTexts.def.
#include <cstdint>
#include <string>

namespace qv {

enum class Res : std::uint16_t {
#define QV_RES(id, text) id,
#include "core/ResourceTexts.def"
#undef QV_RES
    Count_
};

const std::string& ResText(Res id);
// Replaces one text (translation); ResetResTexts restores the English wording.
void SetResText(Res id, std::string text);
void ResetResTexts();
// The id spelled as in the table ("PeAreaCPS"), for diagnostics and translation files.
const char* ResName(Res id);

}  // namespace qv
