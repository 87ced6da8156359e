// Fuzz target: .SUB and .SEA subset files read from arbitrary bytes, and the combination of the
// codes read with a fixed list. Reading either succeeds or is refused with a message.
//
// Built and run by tests/fuzz/CMakeLists.txt and scripts/fuzz (README: Fuzzing).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "refdb/Subsets.h"

namespace {

class QuietUi : public qv::SubsetUi {
public:
    std::string file;
    std::optional<std::string> SaveFileName(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> OpenFileName(const std::string&, const std::string&) override { return file; }
    std::optional<std::string> InputText(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<qv::TCombineOperator> CombineSubsets(qv::TCombineSubsetsModel& Model) override {
        Model.Click(qv::TCombineOperator::Add);
        return Model.GetOperator();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::Prepare();  // silent notifier, private temporary folder
    static qv::RecordingNotifier notifier;
    static qv::ScopedThreadNotifier install(notifier);
    notifier.Clear();
    const std::string folder = std::filesystem::temp_directory_path().string() + "/";
    QuietUi ui;
    for (const char* name : {"qv-fuzz.SUB", "qv-fuzz.SEA"}) {
        ui.file = folder + name;
        {
            std::ofstream out(ui.file, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        }
        qv::TRefCodeList list;
        std::string lastFolder = folder;
        try {
            if (qv::ImportSubset(ui, lastFolder, list)) {
                qv::TRefCodeList target = {"00-002-0318", "01-075-0001"};
                qv::CombineSubsetsToTarget(ui, 500, list, target);
            }
        } catch (const qv::Exception&) {
            // an unreadable count line of a .SEA file
        }
    }
    return 0;
}
