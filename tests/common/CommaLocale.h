#pragma once
// Switches the C and C++ locales to a comma-decimal locale for the lifetime of the object, so
// that tests can show that stored numbers ignore the user's locale.
#include <clocale>
#include <locale>
#include <string>

namespace qv::test {

class CommaLocale {
public:
    CommaLocale() : previousC_(std::setlocale(LC_ALL, nullptr)) {
        active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        previousCpp_ = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    }
    ~CommaLocale() {
        std::setlocale(LC_ALL, previousC_.c_str());
        std::locale::global(previousCpp_);
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    // False when the de_DE.UTF-8 C locale is not installed (scripts/install-deps makes it).
    bool cLocaleActive() const { return active_; }

private:
    struct CommaPunct : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    std::string previousC_;
    std::locale previousCpp_;
    bool active_ = false;
};

}  // namespace qv::test
