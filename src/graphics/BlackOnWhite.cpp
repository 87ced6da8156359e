#include "graphics/BlackOnWhite.h"

#include "graphics/SceneColours.h"

namespace qv {

ScopedBlackOnWhite::ScopedBlackOnWhite(Document& doc, bool On) : doc_(doc), on_(On) {
    if (!on_) return;
    options_ = doc.Options;
    for (TMeasurementParameter& scan : doc.Scans) {
        scanColors_.push_back(scan.MPLINECOLOR);
        scan.MPLINECOLOR = kBlack;
    }
    for (TAcceptedPattern& p : doc.SearchParameter.Patterns) {
        patternColors_.push_back(p.LINECOLOR);
        p.LINECOLOR = kBlack;
    }
    TOptional& o = doc.Options;
    o.BACKCOLOR = kWhite;
    o.BORDERCOLOR = o.BFONTCOLOR = o.ICALCCOLOR = o.DIFFCOLOR = o.INPEAKSCOLOR = o.EXPEAKSCOLOR = kBlack;
}

ScopedBlackOnWhite::~ScopedBlackOnWhite() {
    if (!on_) return;
    doc_.Options = options_;
    for (std::size_t i = 0; i < scanColors_.size() && i < doc_.Scans.size(); ++i)
        doc_.Scans[i].MPLINECOLOR = scanColors_[i];
    for (std::size_t i = 0; i < patternColors_.size() && i < doc_.SearchParameter.Patterns.size(); ++i)
        doc_.SearchParameter.Patterns[i].LINECOLOR = patternColors_[i];
}

}  // namespace qv
