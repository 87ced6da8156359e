#pragma once
// Restriction sets and their application. TPSRestrictions is the parameter set that narrows the
// reference patterns a search or a load may consider (elements, number of elements, quality
// marks, delete marks, subfiles); TColPSRestrictions is its collection (section
// "TColPSRestrictions"). TRestriction applies one set to every Index.PDB record of a database
// and collects the codes of the admitted patterns, sorted.
//
// Value text: time; editor; Description; AllOf; AtLeastOneOf; NoneOf (element numbers joined by
// ","); NoOfElements; PreciseNoOfElements; SkipDeletedByICDD; SkipDeletedByUser; QualityMarks
// (letters joined by ", "); SubfileIntersection; one field per non-empty subfile code (empty
// fields there are passed over on reading). The older layout lacks SkipDeletedByUser: its
// field 10 is neither "0" nor "1".
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/Elements.h"
#include "core/Enums.h"
#include "params/ColParameterSet.h"
#include "params/ParameterSet.h"

namespace qv {

class TReferenceDatabase;

class TPSRestrictions final : public TParameterSet {
public:
    // The set "Default": admits every pattern.
    TPSRestrictions();

    // Reads a stored value text; an element list item that is no integer raises ConvertError.
    static std::unique_ptr<TPSRestrictions> CreateFromString(const std::string& Name, const std::string& ValueText);

    std::string GetInfo() const override;
    std::string GetParameterValues() const override;
    std::unique_ptr<TParameterSet> CopyAs(const std::string& Name) const override;

    int GetSubfileCount() const { return static_cast<int>(Subfiles.size()); }
    void SetSubfileCount(int Count);
    std::string GetSubfile(int Index) const;
    void SetSubfile(int Index, const std::string& Code);

    bool PreciseNoOfElements = false;
    bool SkipDeletedByICDD = false;
    bool SkipDeletedByUser = false;
    bool SubfileIntersection = false;
    std::int32_t NoOfElements = 105;
    std::string Description;
    TElementSet AllOfElements;
    TElementSet NoneOfElements;
    TElementSet AtLeastOneOfElements;
    TQualityMarkSet QualityMarks;
    std::vector<std::string> Subfiles;  // "UP" selects the user patterns
};

class TColPSRestrictions final : public ParameterSetCollection<TColPSRestrictions, TPSRestrictions> {
public:
    using ParameterSetCollection::ParameterSetCollection;
    static constexpr const char* kClassName = "TColPSRestrictions";

    const TPSRestrictions& GetCurrentSet() const { return Current(); }
    std::string GetDescription() const { return Current().Description; }
    TElementSet GetAllOfElements() const { return Current().AllOfElements; }
    TElementSet GetAtLeastOneOfElements() const { return Current().AtLeastOneOfElements; }
    TElementSet GetNoneOfElements() const { return Current().NoneOfElements; }
    std::int32_t GetNoOfElements() const { return Current().NoOfElements; }
    bool GetPreciseNoOfElements() const { return Current().PreciseNoOfElements; }
    bool GetSkipDeletedByICDD() const { return Current().SkipDeletedByICDD; }
    bool GetSkipDeletedByUser() const { return Current().SkipDeletedByUser; }
    TQualityMarkSet GetQualityMarks() const { return Current().QualityMarks; }
    bool GetSubfileIntersection() const { return Current().SubfileIntersection; }
    int GetSubfileCount() const { return Current().GetSubfileCount(); }
    std::string GetSubfile(int Index) const { return Current().GetSubfile(Index); }
};

// Registers TColPSRestrictions under its class name (once).
void RegisterRefDbParameterSetClasses();

// The sorted, duplicate-free code list of subsets and restriction results.
using TRefCodeList = std::vector<std::string>;

class TRestriction {
public:
    // Collection holds the restriction sets; it must outlive the restriction.
    TRestriction(TReferenceDatabase& Database, TColPSRestrictions& Collection);
    ~TRestriction();
    TRestriction(const TRestriction&) = delete;
    TRestriction& operator=(const TRestriction&) = delete;

    // Selects the named set ("Default" for an unknown name), scans Index.PDB and fires
    // OnFinished with the number of codes found.
    void Execute(const std::string& SetName);
    // The filter of one Index.PDB record by the current set; counts the record and reports progress.
    bool CheckPattern(const TElementSet& Elements, std::int32_t Subfiles, std::uint16_t Status, std::uint8_t Quality,
                      const std::string& ReferenceCode);
    void ProcessPattern(std::int32_t RecordNumber, const std::string& ReferenceCode);

    // The admitted codes in ascending order.
    TRefCodeList GetResult() const { return TRefCodeList(result_.begin(), result_.end()); }
    std::int32_t GetProgressStep() const { return progressStep_; }
    std::int32_t GetCounter() const { return counter_; }

    std::function<void(TRestriction& Sender, std::int32_t Counter, float Percent)> OnProgress;
    std::function<void(std::int32_t NoOfCodes, TRestriction& Sender)> OnFinished;

private:
    // Counts a record and reports progress; returns Admitted.
    bool Counted(bool Admitted);

    std::int32_t progressStep_ = 1;
    std::int32_t patternCount_ = 0;
    std::int32_t counter_ = 0;
    std::vector<std::string> databaseSubfiles_;
    std::set<std::string> result_;
    TColPSRestrictions* collection_;
    TReferenceDatabase& database_;
};

}  // namespace qv
