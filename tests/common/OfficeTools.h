#pragma once
// The word-processor checks convert a written document with LibreOffice (soffice) and read the
// PDF back with pdftotext. Without either program they skip, unless QV_REQUIRE_OFFICE=1 (set by
// scripts/test, which installs both), where they fail.
#include <cstdlib>
#include <string>

namespace qv::test {

inline bool OfficeToolsAvailable() {
    return std::system("command -v soffice >/dev/null 2>&1 && command -v pdftotext >/dev/null 2>&1") == 0;
}

inline bool OfficeToolsRequired() {
    const char* r = std::getenv("QV_REQUIRE_OFFICE");
    return r && std::string(r) == "1";
}

}  // namespace qv::test

#define QV_REQUIRE_OFFICE_OR_SKIP()                                                                          \
    do {                                                                                                    \
        if (!::qv::test::OfficeToolsAvailable()) {                                                          \
            if (::qv::test::OfficeToolsRequired())                                                          \
                FAIL() << "QV_REQUIRE_OFFICE=1 but LibreOffice (soffice) or pdftotext is not installed";    \
            GTEST_SKIP() << "LibreOffice (soffice) or pdftotext is not installed "                          \
                            "(scripts/install-deps --test installs both)";                                  \
        }                                                                                                   \
    } while (0)
