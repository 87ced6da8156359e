#pragma once
// The staging document: the content a file is read into before a document window takes it over
// or inserts its working scan (OpenFile.h); also the form in which undo snapshots are read back.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/DocumentOptions.h"
#include "core/ReferenceResolver.h"
#include "formats/DocumentContent.h"

namespace qv {

// The options of the template "Normal.CLT" as last read, with the file's size and time, so that
// an unchanged template is not read again at every open.
struct TemplateCache {
    std::string FileName;
    std::uintmax_t Size = 0;
    std::int64_t WriteTime = 0;
    TOptional Defaults;                // the options the template was applied to
    std::optional<TOptional> Options;  // the result; empty: nothing cached
    // When the file was last found unchanged (the installed clock's day number), and how many
    // templates the program had written by then (ApplyNormalTemplate).
    double CheckedAt = 0;
    std::uint64_t WrittenBefore = 0;
};

// The content a file is read into, with what the reading needs besides: whether the peak table
// was used, the template cache and the reference lookup. The peak table is only cleared again
// after a read that used it.
struct StagingDocument : DocumentContent {
    // A content whose defaults are the ones of Settings (the factory's without them).
    StagingDocument() = default;
    explicit StagingDocument(const TUserSettings& Settings) : DocumentContent(Settings) {}

    // Whether the peak table may hold more than a cleared table: set by every read of a file
    // that brings peaks, cleared by the reset that clears the table. Whoever else changes the
    // table (a window adopting the staged peaks) sets it, so that the next open clears it.
    bool PeaksUsed = false;
    TemplateCache Template;
    // Where the reference codes of a document are looked up (not owned); null: no database, so
    // documents open without their accepted patterns and candidates, with a warning.
    ReferenceResolver* Resolver = nullptr;
};

}  // namespace qv
