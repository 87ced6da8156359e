#pragma once
// Small element and attenuation files written by the tests, in the layouts the readers take.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../common/TempConfig.h"

namespace qv::test {

// One record of "Elements.dat": every short text "#" unless Texts gives it (by offset).
inline std::string ElementRecordBytes(std::int32_t number, const std::map<int, std::string>& texts) {
    std::string r(1620, '\0');
    for (int i = 0; i < 4; ++i) r[static_cast<std::size_t>(i)] = static_cast<char>((static_cast<std::uint32_t>(number) >> (8 * i)) & 0xFF);
    const auto put = [&](int offset, const std::string& text) {
        r[static_cast<std::size_t>(offset)] = static_cast<char>(text.size());
        r.replace(static_cast<std::size_t>(offset) + 1, text.size(), text);
    };
    for (int offset = 28; offset <= 574; offset += 21) put(offset, "#");
    for (int offset = 595; offset <= 1363; offset += 256) put(offset, "#");
    for (const auto& [offset, text] : texts) put(offset, text);
    return r;
}

// One record of "MUNEW.DAT" whose MAC of element Z is Z * Scale.
inline std::string MuRecordBytes(const std::string& symbol, char shell, float wavelength, float scale) {
    std::string r(388, '\0');
    r[4] = static_cast<char>(symbol.size());
    r.replace(5, symbol.size(), symbol);
    r[7] = shell;
    const auto putFloat = [&](std::size_t offset, float value) { std::memcpy(r.data() + offset, &value, 4); };
    putFloat(8, wavelength);
    for (int z = 1; z <= 94; ++z) putFloat(8 + 4 * static_cast<std::size_t>(z), static_cast<float>(z) * scale);
    return r;
}

}  // namespace qv::test
