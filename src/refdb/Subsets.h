#pragma once
// Reference-code subsets: sorted lists of reference codes kept in .SUB files (written and read)
// or read from the .SEA files of another search program, and the combination of a new code list
// with an existing one (add, intersect, subtract, replace).
//
// .SUB: line 1 "Description: <text>", then one code per line in ascending order (CR LF).
// .SEA: line 1 the number of codes in its first 10 characters, then one code per line (only the
// first 11 characters count).
//
// Old six- or seven-character PDF numbers read from either file are converted to the nine
// digits of their code and written with hyphens ("00-005-0490"), the form of every other code
// of the system, and so are codes of nine digits without hyphens, so they match the database's
// codes in every look-up and combination. The pattern list and the subset search read subset
// files through the same readers.
//
// The file choosers, the description box and the combine window are reached through SubsetUi,
// which the Qt layer implements and tests fake; messages go through the Notifier.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/DocumentRecords.h"
#include "refdb/Restrictions.h"

namespace qv {

enum class TCombineOperator { Add, Intersect, Subtract, Replace };

// The rules of the combine-subsets window: the four result sizes, which choices are enabled and
// the chosen one. On show Replace is chosen and OK enabled; Add, Intersect and Subtract are
// enabled only when their result does not exceed the maximum; Replace always is.
class TCombineSubsetsModel {
public:
    TCombineSubsetsModel(std::int64_t Maximum, std::int64_t AddCount, std::int64_t IntersectCount,
                         std::int64_t SubtractCount, std::int64_t ReplaceCount);
    std::int64_t Count(TCombineOperator Op) const;
    bool IsEnabled(TCombineOperator Op) const;
    // A click on an enabled choice chooses it and enables OK; a disabled one changes nothing.
    void Click(TCombineOperator Op);
    TCombineOperator GetOperator() const { return operator_; }
    bool OkEnabled() const { return okEnabled_; }
    std::int64_t Maximum() const { return maximum_; }

private:
    std::int64_t maximum_;
    std::int64_t counts_[4];
    TCombineOperator operator_ = TCombineOperator::Replace;
    bool okEnabled_ = true;
};

// The windows of the subset routines.
class SubsetUi {
public:
    virtual ~SubsetUi() = default;
    // A save dialog (the file may exist); Filter is "Caption (*.EXT)|*.EXT|..."; nullopt on Cancel.
    virtual std::optional<std::string> SaveFileName(const std::string& Filter, const std::string& FileName,
                                                    const std::string& Folder) = 0;
    // An open dialog (the file must exist); nullopt on Cancel.
    virtual std::optional<std::string> OpenFileName(const std::string& Filter, const std::string& Folder) = 0;
    // An input box; nullopt on Cancel.
    virtual std::optional<std::string> InputText(const std::string& Caption, const std::string& Prompt,
                                                 const std::string& Proposal) = 0;
    // The combine window, modal, on Model (which it may change through Click); the chosen
    // operator on OK, nullopt on Cancel.
    virtual std::optional<TCombineOperator> CombineSubsets(TCombineSubsetsModel& Model) = 0;
};

// "xx-xxx-xxxx" for nine digits; any other text unchanged.
std::string HyphenatedCode(const std::string& Code);

// True for an old PDF number: only digits and at most one "-"; without "-" exactly 6
// characters; with one "-" fewer than 8 characters and the "-" at position 2 or 3.
bool IsOldPDFNumber(std::string_view Text);

// The merges of two sorted lists (ordinal comparison). The target must not be empty.
TRefCodeList AddSubsets(const TRefCodeList& New, const TRefCodeList& Target);
TRefCodeList IntersectSubsets(const TRefCodeList& New, const TRefCodeList& Target);
TRefCodeList SubtractSubsets(const TRefCodeList& New, const TRefCodeList& Target);  // target minus new

// Combines New into Target (both sorted) after asking the user; true when Target was changed.
// At most Maximum codes are loaded: more are offered as their first Maximum. Cancel leaves
// Target unchanged.
bool CombineSubsetsToTarget(SubsetUi& Ui, std::int64_t Maximum, const TRefCodeList& New, TRefCodeList& Target);

// Asks for a .SUB file and writes the sorted codes, combined with the file's codes when it
// exists, under a description the user types. True when the file was written.
// The file dialog starts in LastDirectory, which then takes the chosen file's folder.
bool ExportSubset(SubsetUi& Ui, std::string& LastDirectory, const std::string& DefaultFileName, const TRefCodeList& Codes);
// The codes of the list's patterns, sorted, through ExportSubset.
bool ExportPatternListAsSubset(SubsetUi& Ui, std::string& LastDirectory, const std::string& DefaultFileName,
                               const TSearchParameter& List);
// Asks for a .SUB or .SEA file (starting in LastDirectory, which then takes the file's folder)
// and reads its codes into List, sorted; true when codes were read.
bool ImportSubset(SubsetUi& Ui, std::string& LastDirectory, TRefCodeList& List);
// Reads the codes of a subset file into List, sorted: a .SEA file (by its extension, any case)
// through ImportSEA, any other through ImportSUB. List is sorted also when the read failed.
bool ReadSubsetFile(const std::string& FileName, TRefCodeList& List);
// Reads a .SUB file into List (replaced on success, unchanged on failure, unsorted): old numbers
// converted, nine-digit codes hyphenated; the failures are shown in error boxes.
bool ImportSUB(TRefCodeList& List, const std::string& FileName);
// Reads a .SEA file into List (replaced on success, unchanged on failure); the failures are
// shown in error boxes. A count line that is no integer raises ConvertError.
bool ImportSEA(TRefCodeList& List, const std::string& FileName);

}  // namespace qv
