/*
 * Keeps the accepted patterns of a TSearchParameter in order and builds the label text of a single
 * entry. Loading merges a list of reference codes with the entries already held: known ones hand
 * over their pattern and display state, the others are read from the database, and FinishList
 * sorts, renumbers and stores the result together with the angular range. The other functions copy
 * a list, release its patterns, count, sort or shift its items. An entry's Pattern may be null,
 * and the copy and label code allow for that.
 */
#include "refdb/PatternListUtils.h"

#include <algorithm>

#include "core/Anodes.h"
#include "core/Conversion.h"
#include "core/EnumTables.h"
#include "core/Errors.h"
#include "core/ListCells.h"
#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "core/Rounding.h"
#include "core/SetTexts.h"
#include "core/UserSettings.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/ReferencePattern.h"

namespace qv {
namespace {

// Sorted by number, numbered 1, 2, 3 ..., ranges widened by 1 degree and copied.
void FinishList(std::vector<TAcceptedPattern>& items, TSearchParameter& list) {
    // Stable, so items with equal numbers keep the order in which they were passed in.
    std::stable_sort(items.begin(), items.end(),
                     [](const TAcceptedPattern& a, const TAcceptedPattern& b) { return a.OrderNumber < b.OrderNumber; });
    // Closes the gaps left by removed items: numbers 2, 5, 9 become 1, 2, 3.
    for (std::size_t i = 0; i < items.size(); ++i) items[i].OrderNumber = static_cast<std::int32_t>(i + 1);
    // The limits keep the widened range inside 0.1 to 179 degrees: a maximum of 90 becomes 91 but
    // 178.5 becomes 179, and a minimum of 20 becomes 19 but 0.5 becomes 0.1.
    list.TMAXORG = std::min(list.TMAXORG + 1.0f, 179.0f);
    list.TMINORG = std::max(list.TMINORG - 1.0f, 0.1f);
    // Copied only after the widening, so the current range equals the full range just computed.
    list.TMIN = list.TMINORG;
    list.TMAX = list.TMAXORG;
    list.Patterns = std::move(items);
}

void MoveItem(TAcceptedPattern& to, TAcceptedPattern& from) { to = std::move(from); }

}  // namespace


// Releases the patterns but keeps the items with their numbers and figures; their Pattern is null
// afterwards, so code that reads it must test for that.
void FreePatternListPatterns(TSearchParameter& List) {
    for (TAcceptedPattern& item : List.Patterns) item.Pattern.reset();
}

// Makes a deep copy: each pattern is assigned into a new object, so the two lists can be changed
// or released independently.
void CopyPatternList(const TSearchParameter& Source, TSearchParameter& Target) {
    // Without this return, clearing Target would also destroy the source when both are the same
    // list.
    if (&Source == &Target) return;
    ClearPatternList(Target);
    Target.TMIN = Source.TMIN;
    Target.TMAX = Source.TMAX;
    Target.TMINORG = Source.TMINORG;
    Target.TMAXORG = Source.TMAXORG;
    for (const TAcceptedPattern& item : Source.Patterns) {
        TAcceptedPattern copy;
        // The fields are copied one by one, so a field added to TAcceptedPattern must be added
        // here too or it keeps its default in the copy.
        copy.OrderNumber = item.OrderNumber;
        copy.FromSearch = item.FromSearch;
        copy.Score = item.Score;
        copy.TotalLines = item.TotalLines;
        copy.MatchedLines = item.MatchedLines;
        copy.NewMatchedLines = item.NewMatchedLines;
        copy.StrongUnmatchedLines = item.StrongUnmatchedLines;
        copy.Displacement = item.Displacement;
        copy.ScaleFactor = item.ScaleFactor;
        copy.UserScaleFactor = item.UserScaleFactor;
        copy.DeltaDOverD = item.DeltaDOverD;
        copy.SpecimenDisplacement = item.SpecimenDisplacement;
        copy.VISIBLE = item.VISIBLE;
        copy.LINECOLOR = item.LINECOLOR;
        copy.SemiQuant = item.SemiQuant;
        // An item without a pattern stays without one in the copy.
        if (item.Pattern) {
            copy.Pattern = NewReferencePattern();
            copy.Pattern->Assign(*item.Pattern);
        }
        Target.Patterns.push_back(std::move(copy));
    }
}

std::int32_t GetNoOfVisiblePatterns(const TSearchParameter& List) {
    return static_cast<std::int32_t>(
        std::count_if(List.Patterns.begin(), List.Patterns.end(), [](const TAcceptedPattern& p) { return p.VISIBLE; }));
}

// Reorders only; unlike FinishList it leaves the numbers themselves and the angular range
// untouched.
void SortPatternListByNumber(TSearchParameter& List) {
    std::stable_sort(List.Patterns.begin(), List.Patterns.end(),
                     [](const TAcceptedPattern& a, const TAcceptedPattern& b) { return a.OrderNumber < b.OrderNumber; });
}

void ShiftPatternItemsDown(std::vector<TAcceptedPattern>& Items, std::int32_t High, std::int32_t I) {
    QV_ASSERT(I >= 0 && High < static_cast<std::int32_t>(Items.size()), "ShiftPatternItemsDown: Index out of range");
    // Must run upwards, so that each item is moved on before its own slot is overwritten.
    for (std::int32_t k = I; k < High; ++k)
        MoveItem(Items[static_cast<std::size_t>(k)], Items[static_cast<std::size_t>(k + 1)]);
}

void ShiftPatternItemsUp(std::vector<TAcceptedPattern>& Items, std::int32_t High, std::int32_t I) {
    QV_ASSERT(I >= 0 && High < static_cast<std::int32_t>(Items.size()), "ShiftPatternItemsUp: Index out of range");
    // Runs downwards for the same reason that the other shift runs upwards.
    for (std::int32_t k = High; k > I; --k)
        MoveItem(Items[static_cast<std::size_t>(k)], Items[static_cast<std::size_t>(k - 1)]);
}

// Labels carry units or short prefixes and round in their own way, so they differ from the list
// cells: displacement has 2 decimals here.
std::string GetPatternLabelText(const TAcceptedPattern& Item, EnmPatternListEntry Column) {
    const TReferencePattern* p = Item.Pattern.get();
    // Calls the given getter on the pattern, or gives an empty text when the item has none.
    auto text = [&](std::string (TReferencePattern::*get)() const) { return p ? (p->*get)() : std::string(); };
    switch (Column) {
        case leAuthor: return text(&TReferencePattern::GetAuthor);
        case leChemFormula: return text(&TReferencePattern::GetChemicalFormula);
        case leChemName: return text(&TReferencePattern::GetChemicalName);
        case leColor: return text(&TReferencePattern::GetColor);
        case leCommonName: return text(&TReferencePattern::GetCommonName);
        case leCompoundName: return text(&TReferencePattern::GetCompoundName);
        case leCrystalDataName: return text(&TReferencePattern::GetCrystalDataName);
        case leDeltad_d: return FormatFixedWidth(Item.DeltaDOverD, 7, 3) + " " + ResText(Res::PlPerMille);
        case leDisplacement: return FormatFixedWidth(Item.Displacement, 7, 2) + " " + ResText(Res::PlDegree2Theta);
        case leEmpFormula: return text(&TReferencePattern::GetEmpiricalFormula);
        case leICSDName: return text(&TReferencePattern::GetICSDName);
        case leJournal: return text(&TReferencePattern::GetJournal);
        case leMatchedPeaks: return "ML: " + IntToStr(Item.MatchedLines);
        case leMineralName: return text(&TReferencePattern::GetMineralName);
        case lePDFIndexName: return text(&TReferencePattern::GetPDFIndexName);
        case leQualityMark: {
            if (!p) return {};
            std::string quality;
            try {
                quality = "Q: " + QualityMarkToQuotedLetter(p->GetQualityMark());
            } catch (const DataError&) {
                quality.clear();  // a mark outside the table shows no quality text
            }
            const std::string flags = PatternFlagsToStr(p->GetStatusFlags());
            // Joins the two parts with ";" only when both exist; after a failed lookup the flags
            // stand alone, without a leading separator.
            if (flags.empty()) return quality;
            return Trim(quality).empty() ? flags : quality + ";" + flags;
        }
        case leRefCode: return text(&TReferencePattern::GetReferenceCode);
        case leRIR: return p ? PatternListEntryName(leRIR) + ": " + FormatFixedWidth(p->GetRIR(), 7, 2) : std::string();
        case leScaleFactor: return "x" + FormatFixedWidth(Item.ScaleFactor, 7, 2);
        case leScore:
            // From 0 upwards the score is a fraction shown as a rounded percentage, so 0.456 gives
            // 46; a negative score stands for a search-match status and is shown as its text.
            if (Item.Score >= 0) return IntToStr(RoundToInt64(Item.Score * 100.0)) + " " + ResText(Res::PlPercent);
            try {
                return SearchMatchStatusText(FomValueToStatus(Item.Score));
            } catch (const DataError&) {
                return {};  // not a known status: no text rather than an error while drawing
            }
        case leSemiQuant: return "SQ: " + FormatFixedWidth(Item.SemiQuant, 7, 2) + " " + ResText(Res::PlPercent);
        case leSpaceGroup: return text(&TReferencePattern::GetSpaceGroup);
        case leSpecDispl: return FormatFixedWidth(Item.SpecimenDisplacement, 7, 3) + " " + ResText(Res::PlMicrometre);
        case leStrongUnmatchedPeaks: return "SUL: " + IntToStr(Item.StrongUnmatchedLines);
        case leTotalPeaks: return "TL: " + IntToStr(Item.TotalLines);
        case leVisible: return PatternListEntryName(leVisible) + ": " + (Item.VISIBLE ? "True" : "False");
    }
    return {};
}

// Makes List hold the patterns of Codes. Codes must be sorted ascending, because old entries are
// looked up by binary search; an old entry whose code is not listed is gone afterwards.
void LoadPatternsIntoPatternList(TReferenceDatabase& Database, const TRefCodeList& Codes, TSearchParameter& List,
                                 float Wavelength, const TUserSettings& Settings) {
    std::int32_t oldCount = static_cast<std::int32_t>(List.Patterns.size());
    // Taken from the last item, so the list should be in number order on entry; new items are
    // numbered on from here.
    const std::int32_t lastOldNumber = List.Patterns.empty() ? 0 : List.Patterns.back().OrderNumber;

    // One new item per code, in code order, each with a placeholder pattern of its code.
    std::vector<TAcceptedPattern> items(Codes.size());
    for (std::size_t i = 0; i < Codes.size(); ++i) {
        items[i].Pattern = NewReferencePattern();
        // Only a code of a code's length is set; any other text is no code, and the read below
        // reports it.
        if (Codes[i].size() == 9 || Codes[i].size() == 11) items[i].Pattern->SetReferenceCode(Codes[i]);
        // Marks the item as new until the loop below gives it a number.
        items[i].OrderNumber = -1;
        items[i].ScaleFactor = 1.0;
    }
    // The old items of listed codes hand over their pattern and display state.
    std::int32_t visible = 0;
    for (TAcceptedPattern& old : List.Patterns) {
        if (!old.Pattern) continue;
        const std::string code = old.Pattern->GetReferenceCode();
        // The position found in Codes is also the index in items, since both have the same length
        // and order.
        const auto it = std::lower_bound(Codes.begin(), Codes.end(), code);
        if (it == Codes.end() || *it != code) continue;
        TAcceptedPattern& item = items[static_cast<std::size_t>(it - Codes.begin())];
        // The old entry loses its pattern here; the old items are replaced as a whole in
        // FinishList.
        item.Pattern = std::move(old.Pattern);
        item.OrderNumber = old.OrderNumber;
        item.VISIBLE = old.VISIBLE;
        item.LINECOLOR = old.LINECOLOR;
        item.ScaleFactor = old.ScaleFactor;
        item.UserScaleFactor = old.UserScaleFactor;
        if (item.VISIBLE) ++visible;
    }
    TSearchParameter fresh;
    fresh.TMIN = List.TMIN;
    fresh.TMAX = List.TMAX;
    fresh.TMINORG = List.TMINORG;
    fresh.TMAXORG = List.TMAXORG;

    // A code the database lacks is left out and listed; every other code is still loaded, and
    // the patterns the list held are kept. A database that cannot be opened stops the reading:
    // its error is shown once and only the patterns already held stay.
    const TUserSettings& settings = Settings;
    std::vector<std::string> missing;
    // Items are flagged and not erased at once, because index i must keep matching Codes[i] during
    // the loop.
    std::vector<bool> dropped(items.size(), false);
    bool databaseFailed = false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        TAcceptedPattern& item = items[i];
        // A pattern without lines counts as not loaded yet; one taken over with its lines needs no
        // database access.
        if (item.Pattern->GetNoOfLines() == 0) {
            if (databaseFailed) {
                dropped[i] = true;
                continue;
            }
            try {
                item.Pattern->Assign(Database.GetPatternByCode(Codes[i]));
            } catch (const Exception& e) {
                dropped[i] = true;
                // Tells the two failures apart: if the database is open, only this code is
                // lacking; if not, further reads are pointless.
                if (Database.IsOpen()) {
                    missing.push_back(Codes[i]);
                } else {
                    databaseFailed = true;
                    ShowError(e.what());
                }
                continue;
            }
            // New patterns are shown only until the limit is reached: with VisibleMatches 5 and 3
            // visible old ones, the first two new patterns are visible and the rest hidden.
            item.VISIBLE = visible < settings.VisibleMatches;
            if (item.VISIBLE) ++visible;
            // Continues the cycle of 8 colours after the old entries: with 10 of them the first
            // new pattern gets colour 2, the next 3. Codes that failed to load use up no colour.
            item.LINECOLOR = settings.GetWheelColor(oldCount % 8);
            ++oldCount;
            item.ScaleFactor = 1.0;
        }
        if (item.VISIBLE) {
            // The smallest spacing lies at the largest angle, hence the minimum D for the upper
            // limit and the maximum D for the lower. Hidden patterns do not extend the range.
            fresh.TMAXORG = std::max(fresh.TMAXORG, DToTwoTheta(item.Pattern->GetMinDValue(), Wavelength));
            fresh.TMINORG = std::min(fresh.TMINORG, DToTwoTheta(item.Pattern->GetMaxDValue(), Wavelength));
        }
        // Places new items behind the old ones in code order. Gaps from dropped codes do not
        // matter, as FinishList renumbers.
        if (item.OrderNumber == -1) item.OrderNumber = lastOldNumber + static_cast<std::int32_t>(i + 1);
    }
    std::vector<TAcceptedPattern> kept;
    kept.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!dropped[i]) kept.push_back(std::move(items[i]));
    // The range must be stored before FinishList, which widens these two values in place.
    List.TMINORG = fresh.TMINORG;
    List.TMAXORG = fresh.TMAXORG;
    FinishList(kept, List);
    // Comes after the list is complete and names all lacking codes in one message.
    if (!missing.empty())
        GetNotifier().ShowWarnings(ResText(Res::DocAcceptedPatternsMissing) + ": \r" + Database.GetDatabaseName(),
                                   missing);
}

}  // namespace qv
