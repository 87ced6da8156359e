#include "core/RefCode.h"

#include <algorithm>

#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"

namespace qv {

std::string PDFNoToRefCode(std::int32_t number) {
    std::string digits = IntToStr(number);
    QV_ASSERT(number >= 0 && digits.size() <= 9, "PDFNoToRefCode: Length of Reference Code <> 9!");
    digits.insert(0, 9 - digits.size(), '0');
    return digits.substr(0, 2) + "-" + digits.substr(2, 3) + "-" + digits.substr(5, 4);
}

bool IsNineDigits(std::string_view text) {
    return text.size() == 9 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::int32_t RefCodeToPDFNo(std::string_view code) {
    std::string digits;
    if (code.size() == 9) {
        digits = code;
    } else {
        QV_ASSERT(code.size() == 11 && code[2] == '-' && code[6] == '-',
                  "RefCodeToPDFNo: Length of Reference Code <> 9 or 11 (with 2 \"-\")!");
        digits = std::string(code.substr(0, 2)) + std::string(code.substr(3, 3)) + std::string(code.substr(7, 4));
    }
    // StrToInt would also take a leading blank or sign; a code holds digits only.
    const bool allDigits = std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!allDigits) throw ConvertError("'" + digits + "' is not a valid integer value");
    return StrToInt(digits);
}

namespace {
bool IsDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}
}  // namespace

std::string ConvertOldReferenceCode(std::string_view Old) {
    QV_ASSERT(Old.size() == 6 || Old.size() == 7, ResText(Res::DbOldReferenceCodeLength));
    std::string code(Old);
    if (code.size() == 7) code.erase(2, 1);
    std::int32_t number = 0;
    if (!IsDigits(code) || !TryStrToInt(code, number)) throw DataError(ResText(Res::ReferenceCodeNotCorrect));
    if (number > 699999) return "010" + code;
    if (number > 9999) return "000" + code;
    return "990" + code;
}

}  // namespace qv
