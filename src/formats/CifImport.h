#pragma once
// Import of Crystallographic Information Files (.CIF): the data blocks of the file are listed with
// their formula and space group (CifBlockSelection), up to seven of them are taken, and from those
// the powder-diffraction data the system can use are read: a peak list with the Miller indices of
// its reflections into the peak table, a measured profile (with calculated and background counts)
// into the scan record. The first block that yields a peak list supplies the peaks, the first that
// yields a profile supplies the scan. The file is parsed by the CIF source of engines/CifSource.h.
//
// Progress goes to the information panel ("Parsing file: <name> !", "Searching block name: ...",
// "Looking for peak data in ...", "Looking for profile data in ..."); messages of the CIF source
// (a file that does not parse) are shown in an error box and the import goes on.
#include <cstdint>
#include <functional>
#include <string>

#include "core/MeasurementParameter.h"
#include "core/PeakTable.h"
#include "engines/CifSource.h"
#include "formats/CifBlockSelection.h"

namespace qv {

// RAWDATAORG of a scan or peak table read from a CIF.
inline constexpr std::uint8_t kRawDataOrgCIF = 14;

// The structure-choice dialog: shows the selection modally, lets the user change the marks and
// returns true when it was closed with OK. The GUI supplies it; without one the marks stand as
// set, as if OK had been pressed.
using CifSelectDialog = std::function<bool(CifBlockSelection& Selection)>;

// The radiation a data block states ("_diffrn_radiation_wavelength", the first value of a list),
// taken from the block that supplies the profile (or the peaks, when no block has a profile): the
// document measures d-spacings with it, not with the template's. SingleLine: the block names a
// source without a Kalpha2 line ("_diffrn_radiation_probe" neutron, or a type of Kalpha1 only,
// "K\a~1~", as this system writes it). Wavelength 0: not stated.
struct CifRadiation {
    float Wavelength = 0;
    bool SingleLine = false;
};

// Reads the CIF named by Scan.SCANNAME. NoDialog takes the pre-marked blocks (the first seven,
// fewer when Taken structures were taken before) without showing Dialog; SkipData reads neither
// peaks nor profile. PeaksFound and ProfileFound tell what was read (PeaksFound starts as
// SkipData). Status: 0 read; 99 with an error box when the file cannot be opened ("Could not open
// file: <f> !") or holds no data block ("No data blocks found in file: <f> !"), without a message
// when the dialog is cancelled or no block is marked; 99 with "Error, while reading file <f>."
// on any other failure. The open command passes the options' TIPWIDTHTOFWHM, NoDialog true,
// SkipData false and Taken 0, so that the first seven blocks are read without the dialog, and goes
// on when Status is 0 and peaks or a profile were read. A caller that lets the user choose passes
// NoDialog false and the window's dialog (TfrmCifSelect::Runner).
void ImportCIF(TPeakTable& PeakTable, TMeasurementParameter& Scan, std::int32_t& Status, float TipWidthToFwhm,
               bool NoDialog, bool SkipData, bool& PeaksFound, bool& ProfileFound, std::uint8_t Taken,
               const CifSelectDialog& Dialog = {}, CifRadiation* Radiation = nullptr);

// Reads the powder data of one data block through Source (whose file is open):
// - peaks, unless PeaksFound or SkipData: the rows of "_pd_peak_id", "_pd_peak_2theta_centroid",
//   "_pd_peak_pk_height" and "_pd_peak_width_2theta" (at most 4096) fill entries 1, 2, ...;
//   FWHM = width, TIPWIDTH = width / TipWidthToFwhm, AREA = height * width; AREAMAXORG becomes the
//   largest area and PEAKHEIGHTMAX is raised to every height. More than two rows are taken
//   (NOOFPEAKS, PeaksFound); then the reflection rows ("_pd_refln_peak_id", "_refln_index_h/k/l")
//   give H, K, L (truncated) of the peaks whose identifier they name (case ignored);
// - the profile, unless ProfileFound or SkipData: the range ("_pd_meas_2theta_range_min/max/inc")
//   and the rows of "_pd_meas_intensity_total", "_pd_calc_intensity_total" and the background
//   "_pd_proc_intensity_bgk_calc" (the name this system writes) or "_pd_proc_intensity_bkg_calc"
//   (the dictionary name), rounded to integers. More than three rows are taken: the counts replace
//   the scan's, with ICALC and IBACKGR (when read) as long as IOBS, NOOFDATAPOINTS the number of
//   rows, the range the whole scan, ProfileFound. A row without any of the three values ends the
//   profile;
// - RAWDATAORG := 14 when peaks or a profile were found;
// - Radiation (when given) from the block that first supplies the profile, or the peaks while no
//   block has stated one.
void ReadPdCifBlock(CifSource& Source, TPeakTable& PeakTable, const std::string& BlockName, float TipWidthToFwhm,
                    bool SkipData, bool& PeaksFound, bool& ProfileFound, TMeasurementParameter& Scan,
                    CifRadiation* Radiation = nullptr);

}  // namespace qv
