#pragma once
// The runner of refused-file cases: each case is a file that a reader must refuse with its
// status (99, or 999 for a read failure) and exactly one message, leaving the records it was
// given as they were.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempConfig.h"
#include "core/Notifier.h"
#include "core/ResourceTexts.h"

namespace qv::test {

// The first line of each message: a refusal's own words follow its first line.
inline std::vector<std::string> FirstLines(std::vector<std::string> texts) {
    for (std::string& text : texts) text = text.substr(0, text.find(kCR));
    return texts;
}

struct RefusedFile {
    std::string what{};     // names the case in a failure
    std::string bytes{};    // the file
    std::string message{};  // the one message shown; empty: "Error, while reading file <path>."
    std::optional<MsgKind> kind = std::nullopt;  // the kind of that message, where it matters
};

// Writes each case to Path, calls Read(Path) (which resets the records, reads and returns the
// status) and expects Status (99 unless said), the case's message as the only message, and
// IsUnchanged() true.
template <typename ReadFile, typename Unchanged>
void ExpectRefused(RecordingNotifier& Notifier, const std::string& Path, const std::vector<RefusedFile>& Cases,
                   ReadFile Read, Unchanged IsUnchanged, std::int32_t Status = 99) {
    for (const RefusedFile& c : Cases) {
        SCOPED_TRACE(c.what);
        Notifier.Clear();
        WriteFileBytes(Path, c.bytes);
        const std::int32_t status = Read(Path);
        EXPECT_EQ(status, Status);
        const std::string message =
            c.message.empty() ? ResText(Res::ErrorWhileReadingFile) + " " + Path + "." : c.message;
        EXPECT_EQ(FirstLines(Notifier.MessageTexts()), std::vector<std::string>{message});

        if (c.kind) {
            EXPECT_EQ(Notifier.Messages(*c.kind).size(), 1u);
        }
        EXPECT_TRUE(IsUnchanged());
    }
}

// The same for readers whose records are not checked.
template <typename ReadFile>
void ExpectRefused(RecordingNotifier& Notifier, const std::string& Path, const std::vector<RefusedFile>& Cases,
                   ReadFile Read, std::int32_t Status = 99) {
    ExpectRefused(Notifier, Path, Cases, Read, [] { return true; }, Status);
}

}  // namespace qv::test
