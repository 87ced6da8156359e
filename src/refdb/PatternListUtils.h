#pragma once
// The routines on a document's accepted-pattern list (TSearchParameter): clearing and deep
// copying, counting visible patterns, sorting and shifting items, the label text of one column
// of an item, and rebuilding the list from a sorted list of reference codes, which is how
// subsets, restriction results and typed codes reach the pattern list. Each item owns its
// pattern; moving an item hands its pattern on.
#include <cstdint>
#include <string>
#include <vector>

#include "core/DocumentRecords.h"
#include "core/Enums.h"
#include "core/UserSettings.h"
#include "refdb/Restrictions.h"

namespace qv {

class TReferenceDatabase;

// ClearPatternList: core/DocumentRecords.h (the opener needs it too).
// Frees every item's pattern; the items stay.
void FreePatternListPatterns(TSearchParameter& List);
// Target becomes a copy of Source: ranges, every item field and a clone of every pattern.
void CopyPatternList(const TSearchParameter& Source, TSearchParameter& Target);
std::int32_t GetNoOfVisiblePatterns(const TSearchParameter& List);
// Orders the items by their number (OrderNumber), ascending.
void SortPatternListByNumber(TSearchParameter& List);
// Moves items I+1..High one place down (item I is replaced); the last slot is left without
// pattern, its other fields as they were.
void ShiftPatternItemsDown(std::vector<TAcceptedPattern>& Items, std::int32_t High, std::int32_t I);
// Moves items I..High-1 one place up (item High is replaced); item I is left as a gap without
// pattern, its other fields as they were.
void ShiftPatternItemsUp(std::vector<TAcceptedPattern>& Items, std::int32_t High, std::int32_t I);
// The label text of one column of an item ("83 [%]", "ML: 12", "Q: \"S\"", ...).
std::string GetPatternLabelText(const TAcceptedPattern& Item, EnmPatternListEntry Column);
// Rebuilds List from the sorted codes: items of codes the list held keep their pattern, number,
// visibility, colour and scale factor; the others are read from Database, the first of them
// visible up to the "Visible matches" setting, coloured from the colour wheel. The ranges follow
// the visible patterns at Wavelength. Codes the database lacks are left out and listed once in
// a warning; every pattern the list held or that could be read stays. A database that cannot
// be opened shows its error and leaves the list with the patterns it held of the codes.
// "Visible matches" and the colour wheel are those of Settings.
void LoadPatternsIntoPatternList(TReferenceDatabase& Database, const TRefCodeList& Codes, TSearchParameter& List,
                                 float Wavelength, const TUserSettings& Settings);

}  // namespace qv
