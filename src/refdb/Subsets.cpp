/*
 * Reads, merges and writes lists of reference codes kept as text files. An import parses the
 * chosen file, brings old numbers into hyphenated form and hands over a sorted list. An export
 * takes a sorted list, merges it with the file of the chosen name if there is one, asks for a
 * description and writes the result. The merge needs both lists sorted because it uses the
 * standard set algorithms; the user picks the operation through SubsetUi, and TCombineSubsetsModel
 * decides which operations fit the maximum. Cancelling returns false and leaves the target list or
 * file as it was.
 */
#include "refdb/Subsets.h"

#include <algorithm>
#include <filesystem>

#include "core/AtomicFile.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "core/SystemUtil.h"
#include "core/UserSettings.h"
#include "refdb/DatabaseFiles.h"
#include "refdb/ReferencePattern.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Captions and patterns alternate, separated by "|". ImportSubset builds a longer filter of its
// own, since only reading knows the .SEA format.
std::string SubFilter() { return ResText(Res::SubPatternSubset) + " (*.SUB)|*" + ".SUB" + "|" + ResText(Res::SubAllFiles) + " (*.*)|*.*"; }

std::string TooManyText(std::size_t count, std::int64_t maximum) {
    return ResText(Res::SubTooMany1) + " " + std::to_string(count) + ". " + ResText(Res::SubTooMany2) + "\r" +
           ResText(Res::SubTooMany3) + " " + std::to_string(maximum) + " " + ResText(Res::SubTooMany4) + "?";
}

// The warning with OK and Cancel about a list longer than the maximum; true on OK.
bool AcceptFirstOfTooMany(std::size_t count, std::int64_t maximum) {
    Message m;
    m.kind = MsgKind::Warning;
    m.text = TooManyText(count, maximum);
    m.buttons = mbOK | mbCancel;
    m.defaultButton = mbOK;
    // An answer other than OK counts as a refusal, and the caller then drops the whole operation.
    return GetNotifier().Ask(m) == mbOK;
}

// Equal neighbours pass this test, so a sorted list may still contain repeated codes.
bool IsSorted(const TRefCodeList& list) { return std::is_sorted(list.begin(), list.end()); }

// An old PDF number (6 characters, or 7 with a "-") as its hyphenated code; a line of another
// length among old numbers is a damaged file, refused like a number that is not one.
std::string OldNumberToCode(std::string_view old) {
    // The DataError thrown here is caught by ImportSUB and ImportSEA, which turn it into a shown
    // message and a false result.
    if (old.size() != 6 && old.size() != 7) throw DataError(ResText(Res::ReferenceCodeNotCorrect));
    return HyphenatedCode(ConvertOldReferenceCode(old));
}

void WriteSubFile(const std::string& fileName, const std::string& description, const TRefCodeList& codes) {
    // The description takes the first line and each code a line of its own; the readers therefore
    // start at the second line.
    std::string text = ResText(Res::SubDescription) + ": " + description + "\r\n";
    for (const std::string& code : codes) text += code + "\r\n";
    // A result other than 0 is an errno value, translated to a Windows code so that the exception
    // carries the same kind of number as the other file errors.
    if (const int err = ReplaceFileContents(fileName, text))
        throw IOError(WindowsErrorFromErrno(err), FileErrorMessage(WindowsErrorFromErrno(err), fileName));
}

// The lines of a subset file; false, with the I/O error shown, when it cannot be read.
bool ReadSubsetLines(const std::string& fileName, std::vector<std::string>& lines) {
    int code = 0;
    if (ReadTextFileLines(fileName, lines, code)) return true;
    ShowError(FileErrorMessage(code, fileName));
    return false;
}

}  // namespace

// ---- Combine window rules --------------------------------------------------------------------

TCombineSubsetsModel::TCombineSubsetsModel(std::int64_t Maximum, std::int64_t AddCount, std::int64_t IntersectCount,
                                           std::int64_t SubtractCount, std::int64_t ReplaceCount)
    : maximum_(Maximum), counts_{AddCount, IntersectCount, SubtractCount, ReplaceCount} {}

// The operator's integer value is the index, so the constructor's order Add, Intersect, Subtract,
// Replace has to match the order of the enumerators.
std::int64_t TCombineSubsetsModel::Count(TCombineOperator Op) const { return counts_[static_cast<int>(Op)]; }

bool TCombineSubsetsModel::IsEnabled(TCombineOperator Op) const {
    // Replace stays available above the maximum because CombineSubsetsToTarget then offers to take
    // only the first codes. The other results are not shortened, so they must fit.
    return Op == TCombineOperator::Replace || Count(Op) <= maximum_;
}

void TCombineSubsetsModel::Click(TCombineOperator Op) {
    // A click on a disabled operator changes nothing; an earlier valid choice and the OK state
    // remain.
    if (!IsEnabled(Op)) return;
    operator_ = Op;
    okEnabled_ = true;
}

// ---- Codes and merges ------------------------------------------------------------------------

std::string HyphenatedCode(const std::string& Code) {
    // Nine digits are split 2-3-4: "001234567" becomes "00-123-4567". Other text, including a code
    // that already has its hyphens, is returned unchanged.
    const bool nine = Code.size() == 9 && std::all_of(Code.begin(), Code.end(), [](char c) { return c >= '0' && c <= '9'; });
    return nine ? Code.substr(0, 2) + "-" + Code.substr(2, 3) + "-" + Code.substr(5) : Code;
}

bool IsOldPDFNumber(std::string_view Text) {
    const auto dashes = std::count(Text.begin(), Text.end(), '-');
    if (dashes > 1) return false;
    if (!std::all_of(Text.begin(), Text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '-'; })) return false;
    if (dashes == 0) return Text.size() == 6;
    const std::size_t at = Text.find('-');
    // With a hyphen, one or two digits stand before it and at least one after it, with at most 7
    // characters in all: "12-3456" and "1-234" pass, "123-456" and "12-" do not.
    return Text.size() < 8 && at != 0 && at != Text.size() - 1 && (at == 1 || at == 2);
}

TRefCodeList AddSubsets(const TRefCodeList& New, const TRefCodeList& Target) {
    QV_ASSERT(!Target.empty(), "CombineSubsetsToTarget; AddSubsets: The length of parameter \"objTargetRefCodeList\" must be > 0!");
    TRefCodeList result;
    // set_union keeps a code as often as the list holding it more often does, so repeats within
    // one list survive until the unique step. Target {a, a, b} and New {a, c} give {a, a, b, c},
    // then {a, b, c}.
    std::set_union(Target.begin(), Target.end(), New.begin(), New.end(), std::back_inserter(result));
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

TRefCodeList IntersectSubsets(const TRefCodeList& New, const TRefCodeList& Target) {
    QV_ASSERT(!Target.empty(),
              "CombineSubsetsToTarget; IntersectSubsets: The length of parameter \"objTargetRefCodeList\" must be > 0!");
    TRefCodeList result;
    // A code repeated in both lists comes out repeated as well, hence the unique step below.
    std::set_intersection(Target.begin(), Target.end(), New.begin(), New.end(), std::back_inserter(result));
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

TRefCodeList SubtractSubsets(const TRefCodeList& New, const TRefCodeList& Target) {
    QV_ASSERT(!Target.empty(), "CombineSubsetsToTarget; AddSubsets: The length of parameter \"objTargetRefCodeList\" must be > 0!");
    TRefCodeList result;
    // The order of the arguments matters here: the codes of New are taken out of Target. Target
    // {a, b, c} and New {b, d} give {a, c}.
    std::set_difference(Target.begin(), Target.end(), New.begin(), New.end(), std::back_inserter(result));
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

// Target is assigned only on the paths that return true, so a cancelled question leaves it
// unchanged.
bool CombineSubsetsToTarget(SubsetUi& Ui, std::int64_t Maximum, const TRefCodeList& New, TRefCodeList& Target) {
    QV_ASSERT(IsSorted(Target), "RefillTargetSubset: The procedure parameter \"objTargetRefCodeList\" must be sorted!");
    QV_ASSERT(IsSorted(New), "RefillTargetSubset: The procedure parameter \"objNewRefCodeList\" must be sorted!");
    // Gives the list itself when it fits, its first Maximum codes when the user agrees to that,
    // and nothing when the user declines. With a Maximum of 3, a list of 5 codes keeps the 3
    // lowest, as the list is sorted.
    auto firstOf = [&](const TRefCodeList& list) -> std::optional<TRefCodeList> {
        if (static_cast<std::int64_t>(list.size()) <= Maximum) return list;
        if (!AcceptFirstOfTooMany(list.size(), Maximum)) return std::nullopt;
        return TRefCodeList(list.begin(), list.begin() + Maximum);
    };
    // Nothing can be combined with an empty target, and the three merge functions require a
    // non-empty one, so New is taken over without the combine question.
    if (Target.empty()) {
        auto result = firstOf(New);
        if (!result) return false;
        Target = std::move(*result);
        return true;
    }
    const TRefCodeList added = AddSubsets(New, Target);
    const TRefCodeList intersected = IntersectSubsets(New, Target);
    const TRefCodeList subtracted = SubtractSubsets(New, Target);
    // All results are computed before the question, because the model needs their sizes to decide
    // what is enabled. Replace is given the full size of New, before any shortening.
    TCombineSubsetsModel model(Maximum, static_cast<std::int64_t>(added.size()),
                               static_cast<std::int64_t>(intersected.size()),
                               static_cast<std::int64_t>(subtracted.size()), static_cast<std::int64_t>(New.size()));
    const std::optional<TCombineOperator> op = Ui.CombineSubsets(model);
    if (!op) return false;
    switch (*op) {
        // The first three results are stored without another size check; the limit rests on the
        // model, whose Click ignores an operator with too many codes.
        case TCombineOperator::Add: Target = added; return true;
        case TCombineOperator::Intersect: Target = intersected; return true;
        case TCombineOperator::Subtract: Target = subtracted; return true;
        case TCombineOperator::Replace: {
            auto result = firstOf(New);
            if (!result) return false;
            Target = std::move(*result);
            return true;
        }
    }
    // Reached only when the user interface returns a value outside the four operators.
    throw Exception(ResText(Res::SubOperatorUnknown));
}

// ---- Files -----------------------------------------------------------------------------------

bool ExportSubset(SubsetUi& Ui, std::string& LastDirectory, const std::string& DefaultFileName,
                  const TRefCodeList& Codes) {
    QV_ASSERT(IsSorted(Codes), "ExportSubset: The procedure parameter \"objRefCodeList\" must be sorted!");
    const std::string proposal = DefaultFileName.empty() ? ResText(Res::SubUntitled) + ".SUB"
                                                         : ChangeExtension(DefaultFileName, ".SUB");
    const std::optional<std::string> chosen = Ui.SaveFileName(SubFilter(), proposal, LastDirectory);
    if (!chosen) return false;
    // Remembered as soon as a file is chosen, even if a later question is cancelled.
    LastDirectory = FolderOf(*chosen);
    // Only a name without an extension gets one: "list" becomes "list.SUB", while "list.txt" is
    // kept.
    const std::string fileName = !ExtensionOf(*chosen).empty() ? *chosen : *chosen + ".SUB";

    const std::string head = ResText(Res::SubDescription) + ": ";
    // The file written is the one combined with: a name typed without ".SUB" names the same
    // subset file as with it, and its codes are kept through the combine question.
    std::error_code ec;
    if (fs::exists(fileName, ec)) {
        std::vector<std::string> lines;
        int code = 0;
        // Throwing here keeps an existing file that cannot be read from being overwritten.
        if (!ReadTextFileLines(fileName, lines, code)) throw IOError(code, FileErrorMessage(code, fileName));
        // The caption is removed by its length, without comparing its text; a shorter first line
        // gives an empty description.
        std::string description = lines.empty() || lines[0].size() < head.size() ? std::string() : lines[0].substr(head.size());
        TRefCodeList target;
        for (std::size_t i = 1; i < lines.size(); ++i)
            if (!Trim(lines[i]).empty()) target.push_back(Trim(lines[i]));
        // The file may list its codes in any order, but the merge requires a sorted target.
        std::sort(target.begin(), target.end());
        // The maximum is the largest 32-bit signed integer, so in practice the question about too
        // many codes does not come up for a file.
        if (!CombineSubsetsToTarget(Ui, 2147483647, Codes, target)) return false;
        // Asked after the merge, with the old description as the proposal. The file is written
        // only after this answer, so cancelling still leaves it as it was.
        const auto typed = Ui.InputText(ResText(Res::SubTypeDescriptionCaption), ResText(Res::SubTypeDescriptionPrompt),
                                        description);
        if (!typed) return false;
        WriteSubFile(fileName, *typed, target);
        return true;
    }
    const auto typed = Ui.InputText(ResText(Res::SubTypeDescriptionCaption), ResText(Res::SubTypeDescriptionPrompt), "");
    if (!typed) return false;
    WriteSubFile(fileName, *typed, Codes);
    return true;
}

bool ExportPatternListAsSubset(SubsetUi& Ui, std::string& LastDirectory, const std::string& DefaultFileName,
                               const TSearchParameter& List) {
    TRefCodeList codes;
    // Entries without a pattern have no code to give and are passed over.
    for (const TAcceptedPattern& entry : List.Patterns)
        if (entry.Pattern) codes.push_back(entry.Pattern->GetReferenceCode());
    // ExportSubset requires sorted codes, while the pattern list has an order of its own.
    std::sort(codes.begin(), codes.end());
    return ExportSubset(Ui, LastDirectory, DefaultFileName, codes);
}

bool ImportSubset(SubsetUi& Ui, std::string& LastDirectory, TRefCodeList& List) {
    const std::string filter = ResText(Res::SubPatternSubset) + " (*.SUB)|*" + ".SUB" + "|" +
                               ResText(Res::SubPdfWinSubset) + " (*.SEA)|*" + ".SEA" + "|" + ResText(Res::SubAllFiles) +
                               " (*.*)|*.*";
    const std::optional<std::string> chosen = Ui.OpenFileName(filter, LastDirectory);
    if (!chosen) return false;
    LastDirectory = FolderOf(*chosen);
    // Compared in upper case, so that "list.sub" is recognised too.
    const std::string extension = UpperExtensionOf(*chosen);
    if (extension == ".SUB" || extension == ".SEA") return ReadSubsetFile(*chosen, List);
    ShowMessage(ResText(Res::SubFileFormatUnknown));
    return false;
}

bool ImportSUB(TRefCodeList& List, const std::string& FileName) {
    std::vector<std::string> lines;
    if (!ReadSubsetLines(FileName, lines)) return false;
    TRefCodeList codes;
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (!Trim(lines[i]).empty()) codes.push_back(Trim(lines[i]));
    // The first code decides for the whole file. After "12-3456" each line must be an old number,
    // and a line of 11 characters then makes the import fail.
    const bool oldNumbers = !codes.empty() && (codes[0].size() == 6 || codes[0].size() == 7);
    try {
        for (std::string& c : codes) c = oldNumbers ? OldNumberToCode(c) : HyphenatedCode(c);
    } catch (const DataError& e) {
        ShowError(e.what());
        return false;
    }
    // Conversion works on a local list, so the caller's list is replaced only when each line was
    // accepted.
    List = std::move(codes);
    return true;
}

bool ReadSubsetFile(const std::string& FileName, TRefCodeList& List) {
    const bool sea = UpperExtensionOf(FileName) == ".SEA";
    const bool ok = sea ? ImportSEA(List, FileName) : ImportSUB(List, FileName);
    // Sorting here gives callers the order that the merge and export functions demand. It also
    // runs after a failed import, where it merely orders what List already held.
    std::sort(List.begin(), List.end());
    return ok;
}

bool ImportSEA(TRefCodeList& List, const std::string& FileName) {
    std::vector<std::string> lines;
    if (!ReadSubsetLines(FileName, lines)) return false;
    // The number of codes stands in the first 10 characters of the first line.
    const std::int32_t count = StrToInt(Trim(lines.empty() ? std::string() : lines[0].substr(0, 10)));
    TRefCodeList codes;
    // Reading stops at the announced count, so later lines are ignored: a count of 3 with 5 code
    // lines takes the first 3. Eleven characters hold a full code such as "00-123-4567"; the rest
    // of the line is dropped.
    for (std::size_t i = 1; i < lines.size() && static_cast<std::int64_t>(codes.size()) < count; ++i)
        codes.push_back(TrimRight(lines[i].substr(0, 11)));
    // Fewer lines than announced refuse the file. A count of 0 passes and gives an empty list.
    if (static_cast<std::int64_t>(codes.size()) < count) {
        ShowError(ResText(Res::SubSeaCountWrong));
        return false;
    }
    try {
        for (std::string& c : codes) {
            // The order of the tests matters. "00-123-4567" also has a hyphen at index 2, so it
            // must be recognised as complete before the branch that cuts to 7 characters for old
            // numbers like "12-3456". Text that fits no branch is kept as it is.
            if (c.size() == 6)
                c = OldNumberToCode(c);
            else if (c.size() >= 3 && c[2] == '-' && c.size() >= 7 && c[6] == '-')
                ;  // already a code
            else if (c.size() >= 7 && c[2] == '-')
                c = OldNumberToCode(std::string_view(c).substr(0, 7));
            else if (c.size() == 9)
                c = HyphenatedCode(c);
        }
    } catch (const DataError&) {
        // One number that cannot be converted rejects the whole file, and List keeps its former
        // codes.
        ShowError(ResText(Res::SubSeaNoCodes));
        return false;
    }
    List = std::move(codes);
    return true;
}

}  // namespace qv
