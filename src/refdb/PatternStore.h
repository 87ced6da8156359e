#pragma once
// What a reference pattern asks of the database it came from: its line lists, journal names,
// subfile list, and the checked rewrite of its own record. TReferenceDatabase is the one store;
// the pattern knows only this side of it.
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class TReferencePattern;

class PatternStore {
public:
    virtual ~PatternStore() = default;

    // True when one of the store's files is read-only.
    virtual bool HasReadOnlyFiles() const = 0;
    virtual const std::vector<std::string>& GetSubfileList() = 0;
    virtual std::int32_t GetNoOfSubfiles() = 0;
    virtual std::string GetSubfileName(std::int32_t i) = 0;
    // The store's own current pattern.
    virtual TReferencePattern& GetCurrentPattern() = 0;
    virtual std::vector<std::string> ReadLineList(bool Comments, std::int32_t First, std::int32_t Count) = 0;
    virtual std::int32_t AppendLineList(bool Comments, const std::vector<std::string>& Lines) = 0;
    // Raises unless the store holds Pattern at its record number.
    virtual void CheckHoldsPattern(const TReferencePattern& Pattern) = 0;
    virtual void RewritePattern(const TReferencePattern& Pattern) = 0;
    // The journal name of a coden; empty when absent.
    virtual std::string JournalOfCoden(const std::string& Coden) = 0;
};

}  // namespace qv
