// Writes the element and attenuation data files that the calculators and the periodic table read
// from the system-files folder, and the atomic-weight table compiled into the program, from
// libelemental, xraylib and our table of standard atomic weights (see data/README.md):
//
//   quorvanta_make_element_data <output folder> <AtomicWeights.cpp to write>
//
// "Elements.dat": 103 records of 1620 bytes, hydrogen to lawrencium. Each holds the atomic
// number, the English name, the symbol, the standard atomic weight (calculators/
// StandardAtomicWeights.h); the physical, electronic and structural data of libelemental
// (oxidation states, electron configuration, density of the solid, electronegativity, heats of
// fusion and vaporisation, thermal conductivity, covalent and atomic radii, atomic volume, first
// ionisation potential, specific heat, melting and boiling points, the cell edges and angle, the
// discovery, the name's origin and the appearance), converted to the units of the captions of
// the element-information window; xraylib's density where libelemental has none (the gases);
// and the wavelengths in nm (1.239842 / line energy in keV) of the lines KL3, KL2, KM3, KN3, L3M5
// and M5N7 as the K-alpha1, K-alpha2, K-beta1, K-beta2, L-alpha1 and M-alpha1 fields. Every field
// neither library has a value for holds "#", the file's no-value mark.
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
#include <libelemental/table.hh>
#include <xraylib.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "calculators/ElementData.h"
#include "calculators/ElementNames.h"
#include "calculators/StandardAtomicWeights.h"
#include "core/Cp1252.h"

namespace {

using qv::kElementRecordSize;
using qv::kKeVNanometre;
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

// A value with up to `precision` significant digits, never with an exponent (the window shows the
// text as it stands: 0.000084, not 8.4e-05).
std::string Number(double value, int precision) {
    char buffer[64];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
    std::string text(buffer, r.ptr);
    if (text.find('e') == std::string::npos) return text;
    const int decimals = precision - 1 - static_cast<int>(std::floor(std::log10(std::fabs(value))));
    r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, std::max(0, decimals));
    text.assign(buffer, r.ptr);
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    return text;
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

// ---- libelemental ------------------------------------------------------------------------------

// One kilojoule per mole is 1 / 96.485332 electronvolt per atom (the Faraday constant, CODATA 2018).
constexpr double kKiloJoulePerMoleElectronVolt = 96.48533212;

// A text of libelemental (UTF-8 with HTML markup: "3d<sup>10</sup>", "&#216;") as the record's
// 8-bit text: tags dropped, character references resolved, Windows-1252.
std::string PlainText(const std::string& markup) {
    std::string utf8;
    for (std::size_t i = 0; i < markup.size();) {
        if (markup[i] == '<') {
            const std::size_t end = markup.find('>', i);
            if (end == std::string::npos) break;
            i = end + 1;
        } else if (markup.compare(i, 2, "&#") == 0 && markup.find(';', i) != std::string::npos) {
            const std::size_t end = markup.find(';', i);
            unsigned code = 0;
            std::from_chars(markup.data() + i + 2, markup.data() + end, code);
            // UTF-8 of the code point (libelemental's references are Latin letters).
            if (code < 0x80) utf8 += static_cast<char>(code);
            else if (code < 0x800) {
                utf8 += static_cast<char>(0xC0 | (code >> 6));
                utf8 += static_cast<char>(0x80 | (code & 0x3F));
            } else {
                utf8 += static_cast<char>(0xE0 | (code >> 12));
                utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                utf8 += static_cast<char>(0x80 | (code & 0x3F));
            }
            i = end + 1;
        } else {
            utf8 += markup[i++];
        }
    }
    return qv::Utf8ToCp1252(utf8);
}

std::optional<std::string> ElText(const Elemental::Element& e, const Elemental::PropertyBase& p) {
    const Elemental::value_base& v = e.get_property_base(p);
    if (!v.has_value()) return std::nullopt;
    const std::string text = PlainText(v.get_string().raw());
    if (text.empty()) return std::nullopt;
    return text;
}

std::optional<double> ElFloat(const Elemental::Element& e, const Elemental::Property<Elemental::Float>& p) {
    const Elemental::Float& v = e.get_property(p);
    if (!v.has_value()) return std::nullopt;
    return v.value;
}

std::optional<double> Scaled(const std::optional<double>& v, double factor) {
    if (!v) return std::nullopt;
    return *v * factor;
}

// A list of items ("2, 1") cut after the last whole item that fits the field.
std::string FitList(std::string text, std::size_t capacity) {
    while (text.size() > capacity) {
        const std::size_t comma = text.rfind(", ");
        if (comma == std::string::npos) return text.substr(0, capacity);
        text.erase(comma);
    }
    return text;
}

// A long text cut at the last blank that fits the field.
std::string FitText(std::string text, std::size_t capacity) {
    if (text.size() <= capacity) return text;
    const std::size_t blank = text.rfind(' ', capacity);
    return text.substr(0, blank == std::string::npos || blank == 0 ? capacity : blank);
}

std::vector<double> ElFloats(const Elemental::Element& e, const Elemental::Property<Elemental::FloatList>& p) {
    const Elemental::FloatList& v = e.get_property(p);
    if (!v.has_value()) return {};
    return v.values;
}

std::vector<char> ElementRecord(int z) {
    const Elemental::Element& el = Elemental::get_element(static_cast<Elemental::AtomicNumber>(z));
    std::vector<char> record(kElementRecordSize, 0);
    const auto orHash = [](const std::optional<double>& v, int precision) { return v ? Number(*v, precision) : std::string("#"); };
    const auto textOrHash = [](const std::optional<std::string>& v) { return v ? *v : std::string("#"); };
    const auto kelvin = [](const std::optional<double>& v) { return v ? Number(*v, 6) + " K" : std::string("#"); };
    PutInt32(record, 0, z);
    PutText(record, 4, 20, std::string(qv::kElementNames[z]));
    PutText(record, 25, 2, Symbol(z));
    PutText(record, 28, 20, Number(qv::kStandardAtomicWeights[static_cast<std::size_t>(z)], 12));
    PutText(record, 49, 20, FitList(textOrHash(ElText(el, Elemental::P_OXIDATION_STATES)), 20));
    PutText(record, 70, 20, "#");  // not read
    PutText(record, 91, 20, FitText(textOrHash(ElText(el, Elemental::P_CONFIGURATION)), 20));
    // The solid's density; for the gases xraylib's.
    std::optional<double> density = ElFloat(el, Elemental::P_DENSITY_SOLID);
    if (!density) density = Xrl([&](xrl_error** e) { return ElementDensity(z, e); });
    PutText(record, 112, 20, orHash(density, 8));
    PutText(record, 133, 20, orHash(ElFloat(el, Elemental::P_ELECTRONEGATIVITY), 6));
    PutText(record, 154, 20, orHash(ElFloat(el, Elemental::P_VAPORIZATION_HEAT), 6));
    PutText(record, 175, 20, orHash(ElFloat(el, Elemental::P_FUSION_HEAT), 6));
    // W/(m K) to W/(cm K); picometres to angstrom; kJ/mol to volts.
    PutText(record, 196, 20, orHash(Scaled(ElFloat(el, Elemental::P_THERMAL_CONDUCTIVITY), 0.01), 6));
    PutText(record, 217, 20, orHash(Scaled(ElFloat(el, Elemental::P_COVALENT_RADIUS), 0.01), 6));
    PutText(record, 238, 20, orHash(Scaled(ElFloat(el, Elemental::P_ATOMIC_RADIUS), 0.01), 6));
    PutText(record, 259, 20, orHash(ElFloat(el, Elemental::P_ATOMIC_VOLUME), 6));
    PutText(record, 280, 20, orHash(Scaled(ElFloat(el, Elemental::P_FIRST_ENERGY), 1.0 / kKiloJoulePerMoleElectronVolt), 5));
    PutText(record, 301, 20, orHash(ElFloat(el, Elemental::P_SPECIFIC_HEAT), 6));
    PutText(record, 322, 20, "#");  // electrical conductivity: in neither library
    PutText(record, 343, 20, kelvin(ElFloat(el, Elemental::P_MELTING_POINT)));
    PutText(record, 364, 20, kelvin(ElFloat(el, Elemental::P_BOILING_POINT)));
    const int lines[] = {KL3_LINE, KL2_LINE, KM3_LINE, KN3_LINE, L3M5_LINE, M5N7_LINE};
    for (int i = 0; i < 6; ++i) PutText(record, 385 + 21 * i, 20, orHash(LineWavelength(z, lines[i]), 8));
    // The cell: edges in angstrom, and the one angle that is not a right angle (the monoclinic
    // beta, the hexagonal gamma, the rhombohedral alpha), else 90.
    std::vector<double> edges = ElFloats(el, Elemental::P_LATTICE_EDGES);
    std::vector<double> angles = ElFloats(el, Elemental::P_LATTICE_ANGLES);
    // Three cells of libelemental 2.0.2 differ from the published ones by a mistyped figure (the
    // room-temperature cells of R. W. G. Wyckoff, Crystal Structures, vol. 1, 1963, as the CRC
    // Handbook lists them): magnesium c 5.2108 pm x 100 (5.2408 there), titanium a 2.9508 (2.958),
    // and beryllium, hexagonal, with gamma 120 degrees (90 there).
    if (z == 12 && edges.size() == 3) edges[2] = 521.08;
    if (z == 22 && edges.size() == 3) edges[0] = edges[1] = 295.08;
    if (z == 4 && angles.size() == 3) angles[2] = 120;
    for (int i = 0; i < 3; ++i)
        PutText(record, 511 + 21 * i, 20,
                edges.size() == 3 ? Number(edges[static_cast<std::size_t>(i)] / 100.0, 6) : std::string("#"));
    std::string angle = "#";
    if (angles.size() == 3) {
        angle = "90";
        for (const double a : angles)
            if (a != 90.0) {
                angle = Number(a, 6);
                break;
            }
    }
    PutText(record, 574, 20, angle);
    // Discovery: year and place, the discoverers, the origin of the name.
    std::string discovery;
    const Elemental::Event& event = el.get_property(Elemental::P_DISCOVERY);
    if (event.has_value()) discovery = PlainText(event.get_string().raw());
    if (const auto by = ElText(el, Elemental::P_DISCOVERED_BY)) discovery += (discovery.empty() ? "" : " by ") + *by;
    if (!discovery.empty()) discovery += ".";
    if (const auto name = ElText(el, Elemental::P_ETYMOLOGY))
        discovery += (discovery.empty() ? "" : " ") + std::string("Name: ") + *name + (name->ends_with('.') ? "" : ".");
    PutText(record, 595, 255, FitText(discovery.empty() ? "#" : discovery, 255));
    // Description: the appearance, and what the values stand for where it matters (H2, O2).
    std::string description = textOrHash(ElText(el, Elemental::P_APPEARANCE));
    if (const auto notes = ElText(el, Elemental::P_NOTES)) description = (description == "#" ? "" : description + ". ") + *notes;
    PutText(record, 851, 255, FitText(description, 255));
    PutText(record, 1107, 255, "#");  // occurrence: in neither library
    PutText(record, 1363, 255, "#");  // uses: in neither library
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
    Elemental::initialize();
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
