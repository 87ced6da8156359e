#include "formats/CifImport.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "core/Anodes.h"
#include "core/Errors.h"
#include "core/FloatChecks.h"
#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/ResourceTexts.h"
#include "core/Rounding.h"
#include "core/StringUtil.h"
#include "formats/CifExport.h"
#include "formats/FormatTable.h"
#include "formats/ScanFileConventions.h"

namespace qv {
namespace {

constexpr std::size_t kMaxBlockName = 254;

// Shows a message the CIF source left, when it says more than a few characters.
void CheckCifError(CifSource& source) {
    std::string message;
    if (source.geterr(message) == 1 && Trim(message).size() > 3) ShowError(Trim(message));
}

// The block name as the progress texts show it: names of 11 characters or more become their first
// 9 characters and "~".
std::string ShortName(const std::string& name) { return name.size() >= 11 ? name.substr(0, 9) + "~" : name; }

bool Numb(CifSource& source, const std::string& item, float& value) {
    float uncertainty = 0;
    const bool found = source.numb_(item, value, uncertainty) > 0;
    CheckCifError(source);
    return found;
}

bool Char(CifSource& source, const char* item, std::string& text) {
    const bool found = source.char_(item, text) > 0;
    CheckCifError(source);
    if (!found) text.clear();
    return found;
}

// The formula of the current block; a text field's lines are joined with blanks.
std::string FormulaOfBlock(CifSource& source) {
    std::string formula;
    std::string piece;
    do {
        if (Char(source, "_chemical_formula_sum", piece)) formula += " " + Trim(piece);
    } while (source.mtext() != 0);
    formula = Trim(formula);
    return formula.empty() ? ResText(Res::CifNoFormulaSum) : formula;
}

std::string SpaceGroupOfBlock(CifSource& source) {
    std::string text;
    Char(source, "_symmetry_space_group_name_H-M", text);
    text = Trim(text);
    if (text.empty()) {
        Char(source, "_symmetry_space_group_name", text);
        text = Trim(text);
    }
    return text.empty() ? ResText(Res::CifSpaceGroupNotFound) : text;
}

// The radiation the current block states; nothing when it states no usable wavelength.
bool RadiationOfBlock(CifSource& source, CifRadiation& radiation) {
    float wavelength = 0;
    if (!Numb(source, "_diffrn_radiation_wavelength", wavelength) || !std::isfinite(wavelength) || wavelength <= 0)
        return false;
    radiation.Wavelength = wavelength;
    std::string probe, type;
    Char(source, "_diffrn_radiation_probe", probe);
    Char(source, "_diffrn_radiation_type", type);
    radiation.SingleLine = LowerCase(Trim(probe)) == "neutron" || LowerCase(Trim(type)) == "neutron" ||
                           type.find("a~1~") != std::string::npos;
    return true;
}

// A value of the profile or of the peak list that is there but no number ("2x9") refuses the
// file, naming its line: read as 0, or as the end of the profile, it would lose the counts (or
// give a peak of nothing) without a word.
void RefuseValueThatIsNoCount(CifSource& source) {
    std::size_t line = 0;
    std::string text;
    if (source.badnumb(line, text) > 0)
        throw ParseError(CountLineText(static_cast<std::int64_t>(line), CountLineFault::NotACount, text));
}

void ReadPeaks(CifSource& source, TPeakTable& p, float tipWidthToFwhm, bool& peaksFound) {
    p.AREAMAXORG = 0;
    std::vector<std::string> ids(1);  // index 0 unused: peak i has ids[i]
    std::int32_t rows = 0;
    for (std::int32_t i = 1;; ++i) {
        std::string id;
        Char(source, "_pd_peak_id", id);
        ids.push_back(Trim(id));
        float value = 0;
        if (Numb(source, "_pd_peak_2theta_centroid", value)) p.TWOTHETA[i] = value;
        else RefuseValueThatIsNoCount(source);
        if (!Numb(source, "_pd_peak_pk_height", value)) {
            RefuseValueThatIsNoCount(source);
        } else {
            p.PEAKHEIGHT[i] = value;
            p.PEAKHEIGHTMAX = std::max(p.PEAKHEIGHTMAX, value);
        }
        if (!Numb(source, "_pd_peak_width_2theta", value)) {
            RefuseValueThatIsNoCount(source);
        } else {
            const float tipWidth = value / tipWidthToFwhm;
            if (!std::isfinite(tipWidth)) throw ParseError("CIF: tip width of peak " + IntToStr(i) + " undefined");
            p.FWHM[i] = value;
            p.TIPWIDTH[i] = tipWidth;
            p.AREA[i] = p.PEAKHEIGHT[i] * value;
            p.AREAMAXORG = std::max(p.AREAMAXORG, p.AREA[i]);
        }
        rows = i;
        if (source.mloop() == 0 || i >= kMaxPeaks) break;
    }
    if (rows <= 2) return;
    p.NOOFPEAKS = rows;
    peaksFound = true;

    // The reflections name their peak by its identifier. A walk without identifiers has nothing
    // to match and ends; the loop cursor only moves forward, so the walk always ends.
    for (;;) {
        std::string id;
        if (!Char(source, "_pd_refln_peak_id", id)) break;
        id = Trim(id);
        bool read = false;
        float h = 0, k = 0, l = 0;
        bool hasH = false, hasK = false, hasL = false;
        for (std::int32_t i = 1; i <= p.NOOFPEAKS; ++i) {
            if (!SameText(ids[static_cast<std::size_t>(i)], id)) continue;
            // One reflection row is read once, also when several peaks carry its identifier.
            if (!read) {
                hasH = Numb(source, "_refln_index_h", h);
                hasK = Numb(source, "_refln_index_k", k);
                hasL = Numb(source, "_refln_index_l", l);
                std::string phase;
                Char(source, "_pd_refln_phase_id", phase);
                read = true;
            }
            if (hasH) p.H[i] = TruncToInt32(h);
            if (hasK) p.K[i] = TruncToInt32(k);
            if (hasL) p.L[i] = TruncToInt32(l);
        }
        if (source.mloop() == 0) break;
    }
}

// Whether a profile value read as a single is a count a scan holds (a 32-bit count): the single
// nearest 2^31 stands for the largest counts too, and is clamped to them.
bool IsProfileCount(float value) { return std::fabs(value) <= 2147483648.0f; }

// A profile value beyond the counts a scan holds (3000000000) would be clamped to another count
// without a word: it refuses the file as a value that is no count, naming its line (Line and
// Text as CifSource gives them; no line known: the plain refusal).
[[noreturn]] void RefuseProfileValue(std::int32_t Known, std::size_t Line, const std::string& Text) {
    if (Known <= 0) throw ParseError("CIF: a profile value beyond the counts a scan holds");
    throw ParseError(CountLineText(static_cast<std::int64_t>(Line), CountLineFault::NotACount, Text));
}

// The same for the value of Item in row Row of the loop numbcols read.
void CheckColumnCount(CifSource& source, const std::string& item, std::size_t row, float value) {
    if (IsProfileCount(value)) return;
    std::size_t line = 0;
    std::string text;
    const std::int32_t known = source.colline(item, row, line, text);
    RefuseProfileValue(known, line, text);
}

// The same for the value numb_ just read.
void CheckReadCount(CifSource& source, float value) {
    if (IsProfileCount(value)) return;
    std::size_t line = 0;
    std::string text;
    const std::int32_t known = source.numbline(line, text);
    RefuseProfileValue(known, line, text);
}

// A count of the profile, rounded; the array grows to hold row `row` (0-based), with 0 in rows
// it skipped. Rows come in order, so the usual call appends.
void StoreCount(TDynamicIntegerarray& counts, std::size_t row, float value) {
    const std::int32_t count = RoundToInt32(value);
    if (row < counts.size()) {
        counts[row] = count;
        return;
    }
    if (counts.size() < row) counts.resize(row, 0);
    counts.push_back(count);
}

// Rows whose background is "." or "?" (the refinement did not compute it there) take the
// background of their neighbours: straight between the nearest rows that hold one, and the value
// of the first or last such row beyond them. A count of 0 there would read as a measured
// background of nothing. `known` lists the rows that held a value, in ascending order.
void FillMissingBackground(TDynamicIntegerarray& background, std::vector<std::size_t> known, std::size_t length) {
    background.resize(length, 0);
    std::erase_if(known, [&](std::size_t row) { return row >= length; });
    if (known.empty() || known.size() == length) return;
    const std::int32_t first = background[known.front()];
    for (std::size_t i = 0; i < known.front(); ++i) background[i] = first;
    for (std::size_t k = 0; k + 1 < known.size(); ++k) {
        const std::size_t a = known[k], b = known[k + 1];
        const double va = background[a], vb = background[b];
        for (std::size_t i = a + 1; i < b; ++i)
            background[i] = RoundToInt32(va + (vb - va) * static_cast<double>(i - a) / static_cast<double>(b - a));
    }
    const std::int32_t last = background[known.back()];
    for (std::size_t i = known.back() + 1; i < length; ++i) background[i] = last;
}

void ReadProfile(CifSource& source, TMeasurementParameter& scan, bool& profileFound) {
    float start = scan.STARTPOSITION;
    float end = scan.ENDPOSITION;
    float step = scan.STEP;
    float value = 0;
    if (Numb(source, "_pd_meas_2theta_range_min", value)) start = value;
    if (Numb(source, "_pd_meas_2theta_range_max", value)) end = value;
    if (Numb(source, "_pd_meas_2theta_range_inc", value)) step = value;

    // Asked once per row: made once, not per call.
    static const std::string kObserved = "_pd_meas_intensity_total";
    static const std::string kCalculated = "_pd_calc_intensity_total";
    static const std::string kBackgroundMisspelt = "_pd_proc_intensity_bgk_calc";
    static const std::string kBackground = "_pd_proc_intensity_bkg_calc";
    TDynamicIntegerarray observed, calculated, background;
    std::vector<std::size_t> backgroundRows;  // the rows that held a background value
    std::size_t rows = 0;
    std::size_t firstEmptyRow = 0;  // counted from 1; 0: none
    std::size_t emptyRows = 0;
    // The usual file: the profile is one loop, read here column by column with the same outcome
    // as the row walk below.
    static const std::string kProfileItems[] = {kObserved, kCalculated, kBackgroundMisspelt, kBackground};
    std::vector<std::vector<float>> columns;
    const std::int64_t loopRows = source.numbcols(kProfileItems, columns);
    CheckCifError(source);
    if (loopRows >= 0) RefuseValueThatIsNoCount(source);
    if (loopRows >= 0) {
        const auto present = [&](std::size_t k, std::size_t row) {
            return !columns[k].empty() && !std::isnan(columns[k][row]);
        };
        const std::size_t limit = std::min<std::size_t>(static_cast<std::size_t>(loopRows), kMaxScanPoints);
        // The lists grow row by row to the rows that hold a value; room for all rows is made once.
        if (!columns[0].empty()) observed.reserve(limit);
        if (!columns[1].empty()) calculated.reserve(limit);
        if (!columns[2].empty() || !columns[3].empty()) background.reserve(limit);
        for (std::size_t row = 0; row < limit; ++row) {
            bool any = false;
            if (present(0, row)) {
                CheckColumnCount(source, kObserved, row, columns[0][row]);
                StoreCount(observed, row, columns[0][row]);
                any = true;
            }
            if (present(1, row)) {
                CheckColumnCount(source, kCalculated, row, columns[1][row]);
                StoreCount(calculated, row, columns[1][row]);
                any = true;
            }
            const std::size_t backgroundColumn = present(2, row) ? 2 : 3;
            if (present(backgroundColumn, row)) {
                CheckColumnCount(source, kProfileItems[backgroundColumn], row, columns[backgroundColumn][row]);
                StoreCount(background, row, columns[backgroundColumn][row]);
                backgroundRows.push_back(row);
                any = true;
            }
            // A row without a value ("?" or ".") keeps its place: the rows after it are the
            // counts of their own positions. It holds 0, and a warning names the first row
            // without a measured count.
            const bool noCount = columns[0].empty() ? !any : !present(0, row);
            if (noCount && firstEmptyRow == 0) firstEmptyRow = row + 1;
            if (noCount) ++emptyRows;
        }
        rows = limit;
    }
    // Each value read: one that is there but no number refuses the file.
    const auto profileValue = [&](const std::string& item) {
        if (Numb(source, item, value)) {
            CheckReadCount(source, value);
            return true;
        }
        RefuseValueThatIsNoCount(source);
        return false;
    };
    for (std::size_t row = 0; loopRows < 0; ++row) {
        bool any = false;
        if (profileValue(kObserved)) {
            StoreCount(observed, row, value);
            any = true;
        } else if (firstEmptyRow == 0) {
            firstEmptyRow = row + 1;
            ++emptyRows;
        } else {
            ++emptyRows;
        }
        if (profileValue(kCalculated)) {
            StoreCount(calculated, row, value);
            any = true;
        }
        if (profileValue(kBackgroundMisspelt) || profileValue(kBackground)) {
            StoreCount(background, row, value);
            backgroundRows.push_back(row);
            any = true;
        }
        // A first row without any value: the block holds no profile. A later one keeps its place
        // (it holds 0) and the rows after it are read to the loop's end.
        if (!any && row == 0) {
            firstEmptyRow = 0;
            emptyRows = 0;
            break;
        }
        rows = row + 1;
        if (source.mloop() == 0 || rows >= static_cast<std::size_t>(kMaxScanPoints)) break;
    }
    if (rows <= 3) return;
    // Rows without a measured count after the last that has one hold 0 as well.
    if (!observed.empty() && observed.size() < rows) observed.resize(rows, 0);
    if (firstEmptyRow != 0 && !observed.empty())
        ShowWarning(ResText(Res::CifProfileRow) + " " + IntToStr(static_cast<std::int64_t>(firstEmptyRow)) + " " +
                    ResText(Res::CifProfileRowWithoutValue) +
                    (emptyRows > 1 ? " (" + IntToStr(static_cast<std::int64_t>(emptyRows)) + " " +
                                         ResText(Res::CifProfileRows) + ")"
                                   : std::string()));

    // Rows without a calculated value hold 0 there; both lists are as long as the counts.
    if (!calculated.empty()) calculated.resize(observed.size(), 0);
    if (!background.empty()) FillMissingBackground(background, backgroundRows, observed.size());
    scan.IOBS = std::move(observed);
    scan.ICALC = std::move(calculated);
    scan.IBACKGR = std::move(background);
    // A loop of fewer rows than the range holds ends the scan with its last row: nothing is
    // made up for the rest of the range (a range of fewer points keeps the opener's check).
    const std::int64_t rangePoints = HeaderPointCount(start, end, step);
    if (!scan.IOBS.empty() && rangePoints > static_cast<std::int64_t>(scan.IOBS.size())) {
        end = CheckedSingle((static_cast<long double>(scan.IOBS.size()) - 1) * step + static_cast<long double>(start));
        ShowWarning(ResText(Res::BinaryScanEndsEarly) + " (" + IntToStr(static_cast<std::int64_t>(scan.IOBS.size())) +
                    " / " + IntToStr(rangePoints) + ")");
    }
    scan.STARTPOSITION = start;
    scan.ENDPOSITION = end;
    scan.STEP = step;
    scan.NOOFDATAPOINTS = static_cast<std::int32_t>(rows);
    scan.STARTPOSITIONORG = start;
    scan.ENDPOSITIONORG = end;
    profileFound = true;
}

void ImportCIFStructures(CifSource& source, TPeakTable& PeakTable, TMeasurementParameter& Scan, std::int32_t& Status,
                         float TipWidthToFwhm, bool NoDialog, bool SkipData, bool& PeaksFound, bool& ProfileFound,
                         std::uint8_t Taken, const CifSelectDialog& Dialog, CifRadiation* Radiation) {
    CifBlockSelection selection(Taken);
    PeaksFound = SkipData;
    const std::string fileName = Scan.SCANNAME;
    GetNotifier().ShowInfo(ResText(Res::CifParsingFile) + ": " + FileNameOnly(fileName) + " !");

    Status = kStatusOK;
    source.init_(1, 2, 3, 6);
    const std::int32_t opened = source.ocif_(Trim(fileName));
    if (opened < 0) {
        // Opened but not parsed: the parser's line and reason say why, not "could not open".
        std::string reason;
        source.geterr(reason);
        ShowError(ResText(Res::CifCouldNotParseFile) + ": " + reason);
        Status = kStatusRefused;
        return;
    }
    CheckCifError(source);
    if (opened == 0) {
        ShowError(ResText(Res::CifCouldNotOpenFile) + ": " + fileName + " !");
        Status = kStatusRefused;
        return;
    }

    for (;;) {
        const bool entered = source.data_(" ") > 0;
        CheckCifError(source);
        if (!entered) break;
        std::string name;
        const bool named = source.mbloc(name) > 0;
        name = Trim(name).substr(0, kMaxBlockName);
        const std::string formula = FormulaOfBlock(source);
        const std::string spaceGroup = SpaceGroupOfBlock(source);
        if (named && !name.empty()) selection.AddBlock(name, formula, spaceGroup);
    }

    if (selection.CheckPhaseCount() == 0) {
        ShowError(ResText(Res::CifNoDataBlocksFound) + ": " + fileName + " !");
        Status = kStatusRefused;
        return;
    }
    selection.SetFileName(FileNameOnly(fileName));
    if (!NoDialog && Dialog && !Dialog(selection)) {
        Status = kStatusRefused;
        return;
    }
    if (selection.CheckPhaseCount() == 0) {
        Status = kStatusRefused;
        return;
    }

    std::int32_t taken = Taken;
    for (std::int32_t row = 1; row < selection.RowCount(); ++row) {
        if (!selection.IsMarked(row)) continue;
        if (taken >= CifBlockSelection::kMaxStructures) {
            ShowWarning(ResText(Res::CifMaximumStructures));
            break;
        }
        ++taken;
        ReadPdCifBlock(source, PeakTable, selection.BlockName(row), TipWidthToFwhm, SkipData, PeaksFound, ProfileFound,
                       Scan, Radiation);
    }
}

}  // namespace

void ReadPdCifBlock(CifSource& Source, TPeakTable& PeakTable, const std::string& BlockName, float TipWidthToFwhm,
                    bool SkipData, bool& PeaksFound, bool& ProfileFound, TMeasurementParameter& Scan,
                    CifRadiation* Radiation) {
    const std::string shortName = ShortName(BlockName);
    GetNotifier().ShowInfo(ResText(Res::CifSearchingBlockName) + ": " + shortName + " !");
    const bool entered = Source.data_(BlockName) > 0;
    CheckCifError(Source);
    if (!entered) return;
    if (!PeaksFound && !SkipData) {
        GetNotifier().ShowInfo(ResText(Res::CifLookingForPeakData) + " " + shortName + " !");
        ReadPeaks(Source, PeakTable, TipWidthToFwhm, PeaksFound);
        // A block of peaks stands in for the radiation until a profile's block states one.
        if (PeaksFound && Radiation && Radiation->Wavelength == 0) RadiationOfBlock(Source, *Radiation);
    }
    if (!ProfileFound && !SkipData) {
        GetNotifier().ShowInfo(ResText(Res::CifLookingForProfileData) + " " + shortName + " !");
        ReadProfile(Source, Scan, ProfileFound);
        // The profile's block states the radiation it was measured with.
        if (ProfileFound && Radiation) RadiationOfBlock(Source, *Radiation);
    }
    if (ProfileFound || PeaksFound) Scan.RAWDATAORG = kRawDataOrgCIF;
}

void ImportCIF(TPeakTable& PeakTable, TMeasurementParameter& Scan, std::int32_t& Status, float TipWidthToFwhm,
               bool NoDialog, bool SkipData, bool& PeaksFound, bool& ProfileFound, std::uint8_t Taken,
               const CifSelectDialog& Dialog, CifRadiation* Radiation) {
    PeaksFound = false;
    ProfileFound = false;
    const std::unique_ptr<CifSource> source = NewCifSource();
    try {
        ImportCIFStructures(*source, PeakTable, Scan, Status, TipWidthToFwhm, NoDialog, SkipData, PeaksFound,
                            ProfileFound, Taken, Dialog, Radiation);
    } catch (const DataError& e) {
        ReportReadError(Scan.SCANNAME, kStatusRefused, Status, e.what());
    }
    source->purge_();
}

namespace {
// The open takes the first seven data blocks as marked, without showing the structure choice. A
// file may bring a profile, peaks or both.
void ReadCifFile(StagingDocument& Doc, const ReaderDefaults& /*Defaults*/, std::int32_t& Status) {
    bool peaksFound = false;
    bool profileFound = false;
    CifRadiation radiation;
    ImportCIF(*Doc.PeakTable, Doc.Scans[0], Status, Doc.Options.TIPWIDTHTOFWHM, /*NoDialog=*/true,
              /*SkipData=*/false, peaksFound, profileFound, /*Taken=*/0, {}, &radiation);
    // The file's own wavelength, not the template's: the open road completes the lines of a known
    // anode's tube. A source of one line (neutrons, a Kalpha1 beam) and a wavelength of no anode
    // (a synchrotron) have no Kalpha2 line: it coincides with the one line and weighs nothing.
    if (Status != kStatusOK || radiation.Wavelength <= 0) return;
    TOptional& o = Doc.Options;
    o.RADIATION = radiation.Wavelength;
    o.RADIATIONTYPE = WavelengthToAnodeMaterial(o.RADIATION);
    Doc.Scans[0].ANODEMATERIAL = o.RADIATIONTYPE;
    if (radiation.SingleLine || o.RADIATIONTYPE == kAnodeOther) {
        o.MONOCHROM = true;
        o.KALPHA2 = o.RADIATION;
        o.KA2KA1RATIO = 0;
        // The scans say so too: the document takes its monochromator from its working scan, and
        // the Kalpha2 treatments leave a scan of one line alone.
        for (TMeasurementParameter& scan : Doc.Scans) scan.PRIMMONOCHROM = true;
    }
}

// The save-as writer of a CIF: one scan with the document's peaks and options.
void WriteCif(const std::string& FileName, WriteSource& Source, std::size_t Index, std::int32_t& Status) {
    ExportCIF(FileName, Source.Peaks, Source.Scans[Index], Status, Source.Options);
}
}  // namespace

const FormatDescriptor kCifFormat{"CIF", "Crystallographic Information File", {".CIF"}, ContentKind::ScansOrPeaks,
                                  nullptr, ReadCifFile,
    {{WriterEntry{"Crystallographic Information File (*.CIF)", ".CIF", WriteKind::Scan,
                  kWriterFurtherScans, WriteCif}}}};

}  // namespace qv
