// Writes the element and attenuation data files that the calculators and the periodic table read
// from the system-files folder, and the atomic-weight table compiled into the program, from
// xraylib and our table of standard atomic weights (see data/README.md):
//
//   quorvanta_make_element_data <output folder> <AtomicWeights.cpp to write>
//
// "Elements.dat": 103 records of 1620 bytes, hydrogen to lawrencium. Each holds the atomic
// number, the English name, the symbol, the standard atomic weight (calculators/
// StandardAtomicWeights.h), xraylib's density, and the wavelengths
// in nm (1.239842 / line energy in keV) of the lines KL3, KL2, KM3, KN3, L3M5 and M5N7 as the
// K-alpha1, K-alpha2, K-beta1, K-beta2, L-alpha1 and M-alpha1 fields. Every field xraylib has no
// value for holds "#", the file's no-value mark.
//
// "MUNEW.DAT": 203 records of 388 bytes, one per emission line: the K-alpha1 (KL3), L-alpha1
// (L3M5) and M-alpha1 (M5N7) lines of every emitter up to americium (Z 95) that xraylib knows
// (K: boron to americium, L: scandium to americium, M: cerium to americium without europium),
// in that order, K lines first, each group by atomic number. A record holds the emitter's atomic
// number (not read by the program), its symbol, the shell letter, the wavelength in nm and the
// total mass attenuation coefficient CS_Total (cm2/g) of the elements 1 to 94 at the line energy.
//
// The atomic weights: a float table indexed by atomic number, the standard atomic weights of
// 1..103 and the mass of H2 (2.0158) at index 0. xraylib's own atomic weights are older values
// (aluminium 26.97) and are not used.
#include <xraylib.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "calculators/ElementNames.h"
#include "calculators/StandardAtomicWeights.h"

namespace {

constexpr double kKeVNanometre = 1.239842;
constexpr int kElementRecordSize = 1620;
constexpr int kMuRecordSize = 388;
constexpr int kMuRecords = 203;

// A value of xraylib, or nothing when it reports an error or no positive value.
template <class F>
std::optional<double> Xrl(F f) {
    xrl_error* error = nullptr;
    const double value = f(&error);
    if (error) {
        xrl_error_free(error);
        return std::nullopt;
    }
    if (!(value > 0)) return std::nullopt;
    return value;
}

std::string Number(double value, int precision) {
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
    return std::string(buffer, r.ptr);
}

// A short text: a length byte and the characters, the rest of the field zero.
void PutText(std::vector<char>& record, int offset, int capacity, const std::string& text) {
    if (text.size() > static_cast<std::size_t>(capacity)) throw std::runtime_error("text too long: " + text);
    record[offset] = static_cast<char>(text.size());
    std::memcpy(record.data() + offset + 1, text.data(), text.size());
}

void PutInt32(std::vector<char>& record, int offset, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) record[offset + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

void PutFloat(std::vector<char>& record, int offset, float value) {
    std::uint32_t u;
    std::memcpy(&u, &value, 4);
    PutInt32(record, offset, static_cast<std::int32_t>(u));
}

std::optional<double> LineWavelength(int z, int line) {
    const auto energy = Xrl([&](xrl_error** e) { return LineEnergy(z, line, e); });
    if (!energy) return std::nullopt;
    return kKeVNanometre / *energy;
}

std::string Symbol(int z) {
    xrl_error* error = nullptr;
    char* s = AtomicNumberToSymbol(z, &error);
    if (error || !s) throw std::runtime_error("no symbol for Z " + std::to_string(z));
    std::string symbol(s);
    xrlFree(s);
    return symbol;
}

std::vector<char> ElementRecord(int z) {
    std::vector<char> record(kElementRecordSize, 0);
    const auto orHash = [](const std::optional<double>& v, int precision) { return v ? Number(*v, precision) : std::string("#"); };
    PutInt32(record, 0, z);
    PutText(record, 4, 20, std::string(qv::kElementNames[z]));
    PutText(record, 25, 2, Symbol(z));
    PutText(record, 28, 20, Number(qv::kStandardAtomicWeights[static_cast<std::size_t>(z)], 12));
    PutText(record, 49, 20, "#");  // oxidation states
    PutText(record, 70, 20, "#");  // not read
    PutText(record, 91, 20, "#");  // electron configuration
    PutText(record, 112, 20, orHash(Xrl([&](xrl_error** e) { return ElementDensity(z, e); }), 8));
    for (int offset = 133; offset <= 364; offset += 21) PutText(record, offset, 20, "#");
    const int lines[] = {KL3_LINE, KL2_LINE, KM3_LINE, KN3_LINE, L3M5_LINE, M5N7_LINE};
    for (int i = 0; i < 6; ++i) PutText(record, 385 + 21 * i, 20, orHash(LineWavelength(z, lines[i]), 8));
    for (int offset = 511; offset <= 574; offset += 21) PutText(record, offset, 20, "#");  // cell
    for (int offset = 595; offset <= 1363; offset += 256) PutText(record, offset, 255, "#");
    return record;
}

std::vector<char> MuRecord(int emitter, char shell, double energy) {
    std::vector<char> record(kMuRecordSize, 0);
    PutInt32(record, 0, emitter);
    PutText(record, 4, 2, Symbol(emitter));
    record[7] = shell;
    PutFloat(record, 8, static_cast<float>(kKeVNanometre / energy));
    for (int z = 1; z <= 94; ++z) {
        const auto mu = Xrl([&](xrl_error** e) { return CS_Total(z, energy, e); });
        if (!mu) throw std::runtime_error("no CS_Total for Z " + std::to_string(z));
        PutFloat(record, 8 + 4 * z, static_cast<float>(*mu));
    }
    return record;
}

void Write(const std::string& fileName, const std::string& bytes) {
    const std::string temporary = fileName + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + temporary);
    }
    if (std::rename(temporary.c_str(), fileName.c_str()) != 0) throw std::runtime_error("cannot write " + fileName);
}

void Run(const std::string& folder, const std::string& weightsSource) {
    std::string elements;
    for (int z = 1; z <= 103; ++z) {
        const std::vector<char> record = ElementRecord(z);
        elements.append(record.data(), record.size());
    }
    Write(folder + "/Elements.dat", elements);

    std::string mu;
    int count = 0;
    const struct {
        int line;
        char shell;
    } shells[] = {{KL3_LINE, 'K'}, {L3M5_LINE, 'L'}, {M5N7_LINE, 'M'}};
    for (const auto& s : shells)
        for (int z = 1; z <= 95; ++z)
            if (const auto energy = Xrl([&](xrl_error** e) { return LineEnergy(z, s.line, e); })) {
                const std::vector<char> record = MuRecord(z, s.shell, *energy);
                mu.append(record.data(), record.size());
                ++count;
            }
    if (count != kMuRecords) throw std::runtime_error("MUNEW.DAT would hold " + std::to_string(count) + " lines, not 203");
    Write(folder + "/MUNEW.DAT", mu);

    std::string source =
        "// Generated by tools/MakeElementData.cpp from calculators/StandardAtomicWeights.h: do not edit.\n"
        "#include \"calculators/AtomicWeights.h\"\n\nnamespace qv {\n\n"
        "const std::array<float, 104> AtomicWeights = {\n    2.0158f,\n";
    for (int z = 1; z <= 103; ++z) {
        const double w = qv::kStandardAtomicWeights[static_cast<std::size_t>(z)];
        char buffer[64];
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(w));
        std::string literal(buffer, r.ptr);
        if (literal.find_first_of(".e") == std::string::npos) literal += ".0";
        source += "    " + literal + "f,  // " + std::string(qv::kElementNames[z]) + "\n";
    }
    source += "};\n\n}  // namespace qv\n";
    Write(weightsSource, source);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <output folder> <AtomicWeights.cpp>\n", argv[0]);
        return 2;
    }
    try {
        Run(argv[1], argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
