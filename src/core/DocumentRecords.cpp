#include "core/DocumentRecords.h"

#include "core/Errors.h"

namespace qv {

void InitFileInfo(TFileInfo& info) {
    info.TITLE.clear();
    info.TOPIC.clear();
    info.AUTHOR.clear();
    info.MANAGER.clear();
    info.COMPANY.clear();
    info.CATEGORY.clear();
    info.KEYWORDS.clear();
    info.COMMENT.clear();
    info.FILEOPENTIME.clear();
    info.PRINTTIME.clear();
    info.LASTSAVEDNAME.clear();
    info.VERSION = 1.0f;
    info.EDITINGTIME = 0;
    info.PROCESSHISTORY.clear();
    info.PROCESSLOG.clear();
}

void CopyFileInfo(const TFileInfo& source, TFileInfo& dest) {
    if (&source == &dest) return;
    dest = source;
}

std::string ReferenceCodeOf(const ReferencePatternPtr& Pattern) {
    QV_ASSERT(Pattern != nullptr && Pattern.get_deleter().code != nullptr, "ReferenceCodeOf: no reference pattern");
    return Pattern.get_deleter().code(Pattern.get());
}

void ClearPatternList(TSearchParameter& List) {
    List.Patterns.clear();
    List.TMIN = 0;
    List.TMAX = 90;
    List.TMAXORG = 90;
    List.TMINORG = 0;
}

std::int32_t NextPatternOrderNumber(const TSearchParameter& list) {
    return list.Patterns.empty() ? 0 : list.Patterns.back().OrderNumber + 1;
}

void InitSearchMatchScoreParameters(TSearchMatchScoreParameters& params) {
    params.ALLOWPATTERNSHIFT = false;
    params.AUTORESIDUE = true;
    params.DATASOURCE = 2;
    params.DEMOTEUNMATCHEDSTRONG = true;
    params.FOMMULTIPHASE = true;
    params.MATCHINTENSITY = true;
    params.TWOTHETASHIFT = 0;
    params.TRACKRANGE = false;
}

void CopyLettering(const TLettering& source, TLettering& dest) {
    if (&source == &dest) return;
    dest.Lines = source.Lines;
}

void DeleteTextLine(std::int32_t index, TLettering& lettering) {
    if (index < 1 || static_cast<std::size_t>(index) > lettering.Lines.size()) return;
    lettering.Lines.erase(lettering.Lines.begin() + (index - 1));
}

void InitViewModes(ViewModes& modes) {
    modes.MainView = 1;
    modes.SecondaryView = 5;
}

}  // namespace qv
