#pragma once
// Where the tests find their data: the small fixtures of tests/data/ and the real instrument
// files of the shared test data (QV_SHARED_DIR, checked when the build is configured).
#include <string>

namespace qv::test {

// The folder of the real instrument files of the shared test data, and one of them.
inline std::string SharedScanFolder() { return std::string(QV_SHARED_TESTDATA_DIR) + "/scans"; }
inline std::string SharedScan(const std::string& name) { return SharedScanFolder() + "/" + name; }

// A fixture of tests/data/ ("<folder>/<name>").
inline std::string TestDataFile(const std::string& path) { return std::string(QV_TEST_DATA_DIR) + "/" + path; }

}  // namespace qv::test
