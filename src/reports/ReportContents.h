#pragma once
// The contents of a report: the items of a report definition turned into one report sequence
// from the document's report inputs, in the form of the writer it is built for. The rich text
// writes its lists as fixed-width lines (captions without blanks, cells padded and shortened to
// the column), its label lines as "label:" TAB value; the word-processor document writes its
// lists as tables (heading row centred, cells aligned by column class, ruled) and label TAB value.
//
// A list writes nothing when its source is empty; a layout or print-graphics set that is not
// stored logs "<caption>: "<set>" not executed, parameter set not found"; the run goes on.
#include <string>
#include <vector>

#include "core/Enums.h"
#include "core/MeasurementParameter.h"
#include "document/DocumentReports.h"
#include "reports/ReportSequence.h"
#include "reports/ReportText.h"

namespace qv {

class TPSReportSettings;

enum class ReportForm { RichText, Word };

// The list columns as the reports show them.
enum class ReportColumnClass { Number, Text, Wide };
std::string PeakListReportCaption(EnmPeakListEntry Entry, ReportForm Form, int ScanAxis);
std::string PatternListReportCaption(EnmPatternListEntry Entry, ReportForm Form);
std::string CandidateListReportCaption(EnmCandidateListEntry Entry, ReportForm Form);
std::string ScanListReportCaption(EnmScanListEntry Entry, ReportForm Form, int ScanAxis, int StepAxis);
std::string AnchorListReportCaption(EnmAnchorListEntry Entry, int ScanAxis);
ReportColumnClass PatternListColumnClass(EnmPatternListEntry Entry);
ReportColumnClass CandidateListColumnClass(EnmCandidateListEntry Entry);
ReportColumnClass ScanListColumnClass(EnmScanListEntry Entry);

// The measurement parameters of a scan as label and value lines, in report order; lines whose
// value is empty or whose condition does not hold are left out.
struct ReportLabelValue {
    std::string Label;
    std::string Value;
};
std::vector<ReportLabelValue> MeasurementParameterLines(const TMeasurementParameter& Scan);

// The heights in pixels of the two report pictures (525 pixels wide, 385 high together) for a
// print-graphics set's height ratio in percent: the main picture h / 100 x 385, the additional
// one (100 - h) / 100 x 385, each rounded; 0 where the picture is left out.
inline constexpr int kReportPictureWidth = 525;
inline constexpr int kReportPictureHeight = 385;
int MainReportPictureHeight(int HeightRatio);
int AdditionalReportPictureHeight(int HeightRatio);

struct ReportBuildOptions {
    ReportForm Form = ReportForm::RichText;
    // Put after every header cell of the rich-text lists: two blanks, six for a Shift-JIS
    // (charset 128) editor font.
    std::string HeaderSeparator = "  ";
};

// The sequence of Definition's items over Input. Items with a blank action name are skipped; an
// action name outside the eight logs '"<name>" not executed, <conversion error>' and the run
// goes on with the next item (so does an item whose data raise while it is written).
TReportSequence BuildReportSequence(const TPSReportSettings& Definition, const ReportInput& Input,
                                    const ReportBuildOptions& Options, ReportLog& Log);

}  // namespace qv
