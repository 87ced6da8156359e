/*
 * Builds the texts a properties dialog shows for a document and runs the command that edits its
 * summary. The type, size, statistics and contents functions read their arguments and return
 * finished texts; PropertiesHistory puts a creator heading before what PropertiesLines lays out.
 * SummaryOf lifts the summary texts out of a TFileInfo and ApplySummary writes them back
 * shortened. EditFileProperties hands a staged copy of the file information to a callback and
 * copies it into the document only when that callback agrees.
 */
#include "document/FileProperties.h"

#include <cmath>

#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "document/Document.h"
#include "document/DocumentController.h"

namespace qv {

std::string PropertiesFileType(const std::string& FileName) {
    const std::string ext = ExtensionOf(FileName);
    if (SameText(ext, ".CAF")) return ResText(Res::FpDocumentType) + ResText(Res::FpDocument);
    return ext + " " + ResText(Res::FpFile);
}

std::string PropertiesFileSize(std::uint64_t Bytes) {
    // One decimal of the size in kilobytes, rounded half to even as the number formats do.
    const double kb = static_cast<double>(Bytes) / 1024.0;
    // Rounding to whole tenths before splitting lets a carry reach the whole part: 2040 bytes are
    // 1.992 KB, 19.92 tenths, rounded to 20, shown as 2 and 0. A half goes to the even tenth, so
    // 1280 bytes (12.5 tenths) give 1 and 2.
    const double tenths = std::nearbyint(kb * 10.0);
    const auto whole = static_cast<std::uint64_t>(tenths / 10.0);
    const auto decimal = static_cast<unsigned>(static_cast<std::uint64_t>(tenths) % 10u);
    return std::to_string(whole) + DisplayDecimalSeparator() + std::to_string(decimal) + ResText(Res::FpKB) +
           std::to_string(Bytes) + ResText(Res::FpBytes);
}

std::string PropertiesEditingTime(std::int32_t Minutes) {
    return std::to_string(Minutes) + " " + ResText(Minutes == 1 ? Res::FpMinute : Res::FpMinutes);
}

std::vector<std::string> PropertiesLines(const std::vector<std::string>& Lines, bool Log) {
    std::vector<std::string> out;
    for (std::size_t n = 0; n < Lines.size(); ++n) {
        if (n > 0) out.emplace_back();
        const std::string& line = Lines[n];
        std::vector<std::string> parts;
        std::size_t start = 0;
        // Ends at the end of the text, so "a;b;" gives two parts and no empty third one, while
        // "a;;b" keeps its empty middle part as a bare "- " item.
        while (start < line.size()) {
            const std::size_t end = line.find(';', start);
            if (end == std::string::npos) {
                parts.push_back(line.substr(start));
                break;
            }
            parts.push_back(line.substr(start, end - start));
            start = end + 1;
        }
        // An empty line yields no part in the loop; one empty part keeps parts[0] valid below.
        if (parts.empty()) parts.emplace_back();
        const bool batchMark = Log && line.find(" ---") != std::string::npos;
        out.push_back(batchMark ? parts[0] : parts[0] + ":");
        for (std::size_t k = 1; k < parts.size(); ++k) out.push_back("- " + parts[k]);
    }
    return out;
}

std::vector<std::string> PropertiesHistory(const std::string& FileCreator, const std::vector<std::string>& Lines) {
    std::vector<std::string> out{ResText(Res::FpFileCreator) + ": " + FileCreator, std::string()};
    const std::vector<std::string> history = PropertiesLines(Lines, false);
    out.insert(out.end(), history.begin(), history.end());
    return out;
}

std::vector<std::pair<std::string, std::string>> PropertiesStatistics(const Document& Doc) {
    const bool counts = Doc.HasScanData();
    // Needs at least one scan and a peak table: both are read here whether or not the document
    // holds scan data.
    return {
        {ResText(Res::FpStatisticalName), ResText(Res::FpValue)},
        {ResText(Res::FpNumberOfScans) + ":", counts ? std::to_string(Doc.Scans.size()) : "0"},
        {ResText(Res::FpNumberOfDataPoints) + ":", std::to_string(Doc.Scans[0].IOBS.size())},
        {ResText(Res::FpNumberOfTextLabels) + ":", std::to_string(Doc.Lettering.Lines.size())},
        {ResText(Res::FpNumberOfPeaks) + ":", std::to_string(Doc.PeakTable->NOOFPEAKS)},
        {ResText(Res::FpNumberOfPatterns) + ":", std::to_string(Doc.SearchParameter.Patterns.size())},
    };
}

std::vector<std::string> PropertiesContents(const Document& Doc) {
    std::vector<std::string> out;
    const TMeasurementParameter& work = Doc.Scans[0];
    if (!work.IOBS.empty()) out.push_back(ResText(Res::FpMeasurementData));
    if (!work.ICALC.empty()) out.push_back(ResText(Res::FpCalculatedProfileData));
    if (!work.IBACKGR.empty()) out.push_back(ResText(Res::FpBackgroundData));
    if (Doc.HasPeaks()) out.push_back(ResText(Res::FpPeakData));
    if (Doc.HasLettering()) out.push_back(ResText(Res::FpLabels));
    if (Doc.LabelPeaksSet) out.push_back(ResText(Res::FpPeakLabels));
    if (Doc.HasAcceptedPatterns()) out.push_back(ResText(Res::FpReferencePatterns));
    std::size_t derived = 0, additional = 0;
    // Starts at 1 because scan 0 is the working scan. The conditional picks which counter is
    // incremented: blank CREATEPARAMS counts as additional, other text as derived.
    for (std::size_t i = 1; i < Doc.Scans.size(); ++i) ++(Trim(Doc.Scans[i].CREATEPARAMS).empty() ? additional : derived);
    if (derived > 0) out.push_back(std::to_string(derived) + ResText(Res::FpDerivedScans));
    if (additional > 0) out.push_back(std::to_string(additional) + ResText(Res::FpAdditionalScans));
    return out;
}

PropertiesSummary SummaryOf(const TFileInfo& Info) {
    return {Info.TITLE.str(),   Info.TOPIC.str(),    Info.AUTHOR.str(),   Info.MANAGER.str(),
            Info.COMPANY.str(), Info.CATEGORY.str(), Info.KEYWORDS.str(), Info.COMMENT.str()};
}

void ApplySummary(const PropertiesSummary& Summary, TFileInfo& Info) {
    // The limit counts bytes of the string; shorter and empty texts pass unchanged.
    const auto cut = [](const std::string& text) { return text.substr(0, 255); };
    Info.TITLE = cut(Summary.Title);
    Info.TOPIC = cut(Summary.Topic);
    Info.AUTHOR = cut(Summary.Author);
    Info.MANAGER = cut(Summary.Manager);
    Info.COMPANY = cut(Summary.Company);
    Info.CATEGORY = cut(Summary.Category);
    Info.KEYWORDS = cut(Summary.Keywords);
    Info.COMMENT = cut(Summary.Comment);
}

void EditFileProperties(DocumentController& Controller, const std::function<bool(TFileInfo&)>& Show) {
    Document& d = Controller.Doc();
    // Set before the callback runs, so the staged copy is not involved and the count stays updated
    // after a cancel.
    d.Scans[0].NOOFADDITIONALSCANS = d.LastScanIndex();
    TFileInfo staged;
    CopyFileInfo(d.FileInfo, staged);
    if (!Show || !Show(staged)) return;
    // The backup has to come before the two changes below, otherwise undo would bring back the
    // already edited information.
    Controller.DoUndoBackUp(ResText(Res::FpEditFileProperties));
    d.Modified = true;
    CopyFileInfo(staged, d.FileInfo);
}

}  // namespace qv
