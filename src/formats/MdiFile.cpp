#include "core/Errors.h"
#include "formats/FormatTable.h"
#include "formats/MdiFile.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <istream>
#include <string>
#include <type_traits>

#include "core/Anodes.h"
#include "core/Conversion.h"
#include "core/NumberText.h"
#include "core/Rounding.h"
#include "core/StringUtil.h"
#include "formats/DocumentText.h"
#include "formats/ScanFileConventions.h"
#include "formats/TextScanCommon.h"

namespace qv {

namespace {

using Traits = std::istream::traits_type;

void ReadMdi(std::istream& F, TMeasurementParameter& Scan, TOptional& Options, const TInstrumentDefaults& Defaults) {
    std::string line = ReadDocLine(F);
    std::string title;
    if (line.find("DIF") != std::string::npos) {
        F.clear();
        F.seekg(0);
        std::string dateTime;
        ReadUntilDelimiter(F, 'D', dateTime);
        if (const std::size_t at = dateTime.find('@'); at != std::string::npos) dateTime.erase(at, 1);
        Scan.DATETIME = Trim(dateTime);
        line = ReadDocLine(F);  // the rest of the first line: "IF" and the title
        title = Trim(std::string_view(line).substr(std::min<std::size_t>(2, line.size())));
    } else {
        title = Trim(line);
    }
    Scan.TITEL.clear();
    if (!title.empty()) Scan.TITEL.push_back(title);

    // Free-format items: a missing one (end of the file) reads as 0, one that is no number raises.
    Scan.STARTPOSITION = ToSingle(ReadDocReal(F));
    Scan.STEP = ToSingle(ReadDocReal(F));
    ReadDocReal(F);  // not used
    std::string symbol;  // exactly the next three characters
    for (int i = 0; i < 3 && F.peek() != Traits::eof(); ++i) symbol.push_back(Traits::to_char_type(F.get()));
    Options.RADIATION = ToSingle(ReadDocReal(F));
    Scan.ENDPOSITION = ToSingle(ReadDocReal(F));
    const std::int32_t count = ReadDocInteger(F);

    Scan.ANODEMATERIAL = StrToAnodeMaterial(Trim(symbol));
    Options.RADIATIONTYPE = Scan.ANODEMATERIAL;
    GetAnodeWavelengths(Scan.ANODEMATERIAL, Defaults, Options.RADIATION, Options.KALPHA2, Options.KBETA);

    // Counts up to the announced number or the end of the file, separated by blanks or line
    // ends anywhere (the first ones may stand on the parameter line); blanks and empty lines
    // after the last count add nothing. A value that is no number refuses the file, naming its
    // line; so does a line that lost counts, where the block falls short and its lines leave no
    // doubt which one (FreeCountLines). Any other block that ends early keeps its counts.
    Scan.IOBS.clear();
    FreeCountLines lines(F, false);
    while (static_cast<std::int64_t>(Scan.IOBS.size()) < count && lines.Next()) {
        Scan.IOBS.push_back(RoundToInt32(CountItemOrRefuse(F, lines.LineStart(), ReadDocReal)));
        lines.Counted();
    }
    lines.End(static_cast<std::int64_t>(Scan.IOBS.size()), count);
    Scan.NOOFDATAPOINTS = static_cast<std::int32_t>(Scan.IOBS.size());
    Scan.ENDPOSITION = ToSingle((Scan.NOOFDATAPOINTS - 1.0L) * Scan.STEP + Scan.STARTPOSITION);
}

}  // namespace

static_assert(std::is_same_v<decltype(&ImportMDI), ScanReaderWithDefaults>);

void ImportMDI(TMeasurementParameter& Scan, TOptional& Options, const ReaderDefaults& Defaults, std::int32_t& Status) {
    ReadTextFile(Scan, kRawDataOrgMDI, 3, Status, [&](std::istream& F) { ReadMdi(F, Scan, Options, Defaults.Instrument); });
}

const FormatDescriptor kMdiFormat{"MDI", "MDI ASCII scan", {".MDI"}, ContentKind::Scans, nullptr,
                                  ReadWithDefaults<ImportMDI>};

}  // namespace qv
