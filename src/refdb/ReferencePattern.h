#pragma once
// One reference powder pattern of the reference database. For now the pattern carries its
// reference code, quality mark, status flags, RIR and the text properties that lists and
// reports show; the database reader fills them.
//
// Patterns are created with NewReferencePattern, which gives the owning pointer that the
// accepted-pattern entries of a document (core/DocumentRecords.h) hold.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/DocumentRecords.h"

namespace qv {

class TReferencePattern {
public:
    // An empty pattern.
    TReferencePattern() = default;
    TReferencePattern(const TReferencePattern&) = delete;
    TReferencePattern& operator=(const TReferencePattern&) = delete;

    // Copies every field of the source into this pattern.
    void Assign(const TReferencePattern& source);

    // The text properties; empty when the pattern has none.
    std::string GetAuthor() const { return author_; }
    std::string GetChemicalFormula() const { return chemicalFormula_; }
    std::string GetChemicalName() const { return chemicalName_; }
    std::string GetColor() const { return color_; }
    std::string GetCommonName() const { return commonName_; }
    std::string GetCompoundName() const { return compoundName_; }
    std::string GetCrystalDataName() const { return crystalDataName_; }
    std::string GetEmpiricalFormula() const { return empiricalFormula_; }
    std::string GetICSDName() const { return icsdName_; }
    std::string GetJournal() const { return journal_; }
    std::string GetMineralName() const { return mineralName_; }
    std::string GetPDFIndexName() const { return pdfIndexName_; }
    std::string GetSpaceGroup() const { return spaceGroup_; }

    // The reference code; a nine-digit code is given as xx-xxx-xxxx.
    std::string GetReferenceCode() const;
    // Sets the reference code; "00-002-0318" is kept as its nine digits.
    void SetReferenceCode(std::string_view code);
    // Quality-mark code 0..9.
    std::uint8_t GetQualityMark() const { return qualityMark_; }
    // Bit 0 deleted by the database maker, 1 deleted by a user, 2 user edited, 3 user pattern.
    std::uint16_t GetStatusFlags() const { return statusFlags_; }
    // Reference intensity ratio.
    float GetRIR() const { return rir_; }

private:
    std::string referenceCode_;  // stored without hyphens
    std::string author_;
    std::string chemicalFormula_;
    std::string chemicalName_;
    std::string color_;
    std::string commonName_;
    std::string compoundName_;
    std::string crystalDataName_;
    std::string empiricalFormula_;
    std::string icsdName_;
    std::string journal_;
    std::string mineralName_;
    std::string pdfIndexName_;
    std::string spaceGroup_;
    std::uint8_t qualityMark_ = 0;
    std::uint16_t statusFlags_ = 0;
    float rir_ = 0;
};

// A new empty pattern, owned by the returned pointer.
ReferencePatternPtr NewReferencePattern();

}  // namespace qv
