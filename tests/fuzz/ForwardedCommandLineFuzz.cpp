// The command line a second start forwards to the running program: the text parsed and run
// against a main window that only records. A finding besides a crash: an exception other than
// the one for an unknown switch, more than one end of the program, or actions run after a line
// that did not parse.
#include <algorithm>
#include <set>

#include "FuzzSupport.h"
#include "core/Errors.h"
#include "document/CommandLine.h"
#include "document/ShellRules.h"

namespace {

class RecordingHost : public qv::CommandLineHost {
public:
    // Names ending in ".rd" exist, and so does the batch "Demo".
    bool FileExists(const std::string& FileName) const override {
        return FileName.size() > 3 && FileName.compare(FileName.size() - 3, 3, ".rd") == 0;
    }
    bool UserBatchExists(const std::string& BatchName) const override { return BatchName == "Demo"; }
    void ClearDockLayout() override { ++calls; }
    bool DocumentWindowActive() const override { return windows > 0; }
    void OpenDocument(const std::string&) override { ++windows, ++calls; }
    void CreateNewDocument() override { ++windows, ++calls; }
    bool InsertOrOpenFile(const std::string&) override {
        ++calls;
        return true;
    }
    bool ExecuteUserBatch(const std::string&) override {
        ++calls;
        return true;
    }
    void ClearModifiedFlags() override { ++calls; }
    void EndProgram(int) override { ++ends; }

    int windows = 0;
    int calls = 0;
    int ends = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    fuzz::Prepare();
    // The running program keeps no more of a forwarded text than this (scripts/fuzz makes no
    // longer inputs for this target).
    const std::string text(fuzz::Input(data, std::min(size, kForwardedTextLength)));
    for (const bool waiting : {false, true}) {
        RecordingHost host;
        CommandLineState state;
        try {
            ProcessReceivedCmdLineOptions(state, host, text, "/work", waiting, "quorvanta");
        } catch (const Exception& e) {
            QV_FUZZ_CHECK(std::string(e.what()).rfind("FMain - ProcessReceivedCmdLineOptions: Unknown switch: ", 0) == 0);
            QV_FUZZ_CHECK(host.calls == 0 && host.ends == 0);
            continue;
        }
        QV_FUZZ_CHECK(host.ends <= 1);
        if (waiting) QV_FUZZ_CHECK(host.ends == 0);
        if (state.CmdLineActions.empty()) QV_FUZZ_CHECK(host.calls == 0);
    }
    return 0;
}
