// The fuzz target as a plain program (GCC builds and CI): feeds LLVMFuzzerTestOneInput every
// file of its corpus once. Without arguments the corpus is the target's own folder
// tests/fuzz/corpus/<target> (the target's name is the program's, quorvanta_fuzz_<target>),
// tests/data and the shared instrument files; arguments name other files or folders (to replay
// a finding). Compiled once for every target. A finding aborts (the sanitizers report it); an
// exception that escapes the target fails with the file's name. Each file's name is printed
// before it runs, so the last line names the culprit.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kProgramPrefix = "quorvanta_fuzz_";

// The target's name from the program's: quorvanta_fuzz_udf -> udf.
std::string TargetName(const char* program) {
    std::string name = fs::path(program).filename().string();
    if (name.rfind(kProgramPrefix, 0) == 0) name.erase(0, kProgramPrefix.size());
    return name;
}

std::vector<fs::path> Files(const fs::path& path) {
    std::vector<fs::path> files;
    if (fs::is_directory(path)) {
        for (const auto& entry : fs::recursive_directory_iterator(path))
            if (entry.is_regular_file()) files.push_back(entry.path());
    } else if (fs::is_regular_file(path)) {
        files.push_back(path);
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> roots;
    for (int i = 1; i < argc; ++i) roots.emplace_back(argv[i]);
    if (roots.empty()) {
        roots = {fs::path(QV_FUZZ_CORPUS_DIR) / TargetName(argv[0]), fs::path(QV_TEST_DATA_DIR),
                 fs::path(QV_SHARED_TESTDATA_DIR) / "scans"};
    }
    // The empty input first: every target must take it. As with libFuzzer, the data pointer of
    // an empty input is valid, never null.
    static const std::uint8_t kNoByte = 0;
    LLVMFuzzerTestOneInput(&kNoByte, 0);
    std::size_t count = 0;
    for (const fs::path& root : roots) {
        const std::vector<fs::path> files = Files(root);
        if (files.empty()) {
            std::fprintf(stderr, "replay: no input in %s\n", root.string().c_str());
            return 1;
        }
        for (const fs::path& file : files) {
            std::printf("%s\n", file.string().c_str());
            std::fflush(stdout);
            std::ifstream in(file, std::ios::binary);
            const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            try {
                LLVMFuzzerTestOneInput(bytes.empty() ? &kNoByte : bytes.data(), bytes.size());
            } catch (const std::exception& e) {
                std::fprintf(stderr, "replay: exception escaped on %s: %s\n", file.string().c_str(), e.what());
                return 1;
            } catch (...) {
                std::fprintf(stderr, "replay: unknown exception escaped on %s\n", file.string().c_str());
                return 1;
            }
            ++count;
        }
    }
    std::printf("replay: %zu inputs, no finding\n", count);
    return 0;
}
