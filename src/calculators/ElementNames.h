#pragma once
// The English names of the elements hydrogen to lawrencium, indexed by atomic number (entry 0 is
// empty). Header only: the element-data generator in tools/ writes them into "Elements.dat", and
// the periodic table shows them as the hints of its buttons.
#include <array>
#include <string_view>

namespace qv {

inline constexpr std::array<std::string_view, 104> kElementNames = {
    "",
    "Hydrogen",     "Helium",       "Lithium",      "Beryllium",    "Boron",        "Carbon",
    "Nitrogen",     "Oxygen",       "Fluorine",     "Neon",         "Sodium",       "Magnesium",
    "Aluminium",    "Silicon",      "Phosphorus",   "Sulfur",       "Chlorine",     "Argon",
    "Potassium",    "Calcium",      "Scandium",     "Titanium",     "Vanadium",     "Chromium",
    "Manganese",    "Iron",         "Cobalt",       "Nickel",       "Copper",       "Zinc",
    "Gallium",      "Germanium",    "Arsenic",      "Selenium",     "Bromine",      "Krypton",
    "Rubidium",     "Strontium",    "Yttrium",      "Zirconium",    "Niobium",      "Molybdenum",
    "Technetium",   "Ruthenium",    "Rhodium",      "Palladium",    "Silver",       "Cadmium",
    "Indium",       "Tin",          "Antimony",     "Tellurium",    "Iodine",       "Xenon",
    "Cesium",       "Barium",       "Lanthanum",    "Cerium",       "Praseodymium", "Neodymium",
    "Promethium",   "Samarium",     "Europium",     "Gadolinium",   "Terbium",      "Dysprosium",
    "Holmium",      "Erbium",       "Thulium",      "Ytterbium",    "Lutetium",     "Hafnium",
    "Tantalum",     "Tungsten",     "Rhenium",      "Osmium",       "Iridium",      "Platinum",
    "Gold",         "Mercury",      "Thallium",     "Lead",         "Bismuth",      "Polonium",
    "Astatine",     "Radon",        "Francium",     "Radium",       "Actinium",     "Thorium",
    "Protactinium", "Uranium",      "Neptunium",    "Plutonium",    "Americium",    "Curium",
    "Berkelium",    "Californium",  "Einsteinium",  "Fermium",      "Mendelevium",  "Nobelium",
    "Lawrencium",
};

}  // namespace qv
