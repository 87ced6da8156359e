#pragma once
// Standard atomic weights in g/mol, indexed by atomic number (1 = hydrogen up to 103 =
// lawrencium; entry 0 is unused). Header only: the element-data generator in tools/ writes them
// into "Elements.dat" and into the compiled table `AtomicWeights`.
//
// Source: IUPAC Commission on Isotopic Abundances and Atomic Weights (CIAAW), "Standard atomic
// weights of the elements 2021", T. Prohaska et al., Pure Appl. Chem. 94 (2022) 573-600, and
// https://www.ciaaw.org/atomic-weights.htm. Elements whose standard atomic weight is an interval
// carry the conventional value of that report (H 1.008, Li 6.94, B 10.81, C 12.011, N 14.007,
// O 15.999, Mg 24.305, Si 28.085, S 32.06, Cl 35.45, Ar 39.95, Br 79.904, Tl 204.38, Pb 207.2).
// Elements without a standard atomic weight (no stable isotope and no characteristic terrestrial
// composition) carry the mass number of their longest-lived isotope, as the IUPAC periodic table
// lists them in brackets: Tc 97, Pm 145, Po 209, At 210, Rn 222, Fr 223, Ra 226, Ac 227, Np 237,
// Pu 244, Am 243, Cm 247, Bk 247, Cf 251, Es 252, Fm 257, Md 258, No 259, Lr 266.
//
// xraylib's own table is older (aluminium 26.97, silicon 28.09, oxygen 16.00) and gives molar
// masses off in the second decimal, so the program does not take its atomic weights from there.
#include <array>

namespace qv {

inline constexpr std::array<double, 104> kStandardAtomicWeights = {
    0.0,
    1.008,          4.002602,       6.94,           9.0121831,      10.81,          12.011,       // H-C
    14.007,         15.999,         18.998403162,   20.1797,        22.98976928,    24.305,       // N-Mg
    26.9815384,     28.085,         30.973761998,   32.06,          35.45,          39.95,        // Al-Ar
    39.0983,        40.078,         44.955907,      47.867,         50.9415,        51.9961,      // K-Cr
    54.938043,      55.845,         58.933194,      58.6934,        63.546,         65.38,        // Mn-Zn
    69.723,         72.630,         74.921595,      78.971,         79.904,         83.798,       // Ga-Kr
    85.4678,        87.62,          88.905838,      91.222,         92.90637,       95.95,        // Rb-Mo
    97.0,           101.07,         102.90549,      106.42,         107.8682,       112.414,      // Tc-Cd
    114.818,        118.710,        121.760,        127.60,         126.90447,      131.293,      // In-Xe
    132.90545196,   137.327,        138.90547,      140.116,        140.90766,      144.242,      // Cs-Nd
    145.0,          150.36,         151.964,        157.249,        158.925354,     162.500,      // Pm-Dy
    164.930329,     167.259,        168.934219,     173.045,        174.9668,       178.486,      // Ho-Hf
    180.94788,      183.84,         186.207,        190.23,         192.217,        195.084,      // Ta-Pt
    196.966570,     200.592,        204.38,         207.2,          208.98040,      209.0,        // Au-Po
    210.0,          222.0,          223.0,          226.0,          227.0,          232.0377,     // At-Th
    231.03588,      238.02891,      237.0,          244.0,          243.0,          247.0,        // Pa-Cm
    247.0,          251.0,          252.0,          257.0,          258.0,          259.0,        // Bk-No
    266.0,                                                                                        // Lr
};
static_assert(kStandardAtomicWeights[103] == 266.0, "one entry for each element up to lawrencium");

}  // namespace qv
