#pragma once
// Where the tests find their data: the small fixtures of tests/data/ and the real instrument
// files of the shared test data (QV_SHARED_DIR, checked when the build is configured).
#include <fstream>
#include <string>
#include <vector>

namespace qv::test {

// The folder of the real instrument files of the shared test data, and one of them.
inline std::string SharedScanFolder() { return std::string(QV_SHARED_TESTDATA_DIR) + "/scans"; }
inline std::string SharedScan(const std::string& name) { return SharedScanFolder() + "/" + name; }

// The real instrument files the folder's README lists (the first column of its table), in the
// README's order. Only those: a file written beside them by hand (a report of one of the scans) is
// no instrument file and has no reference values.
inline std::vector<std::string> SharedScanNames() {
    std::vector<std::string> names;
    std::ifstream readme(SharedScanFolder() + "/README.md");
    std::string line;
    while (std::getline(readme, line)) {
        if (line.rfind("| ", 0) != 0) continue;
        const std::size_t end = line.find(" |", 2);
        if (end == std::string::npos) continue;
        const std::string name = line.substr(2, end - 2);
        if (name == "file" || name.find_first_not_of("-") == std::string::npos) continue;
        names.push_back(name);
    }
    return names;
}

// A fixture of tests/data/ ("<folder>/<name>").
inline std::string TestDataFile(const std::string& path) { return std::string(QV_TEST_DATA_DIR) + "/" + path; }

}  // namespace qv::test
