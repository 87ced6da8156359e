#pragma once
// The text of the error a call raises: the bare text of a failed assertion, the message of any
// other error, "<no error>" when it raises none.
#include <functional>
#include <string>

#include "core/Errors.h"

namespace qv::test {

inline std::string ErrorText(const std::function<void()>& f) {
    try {
        f();
    } catch (const AssertionFailure& e) {
        return e.text();
    } catch (const Exception& e) {
        return e.what();
    }
    return "<no error>";
}

}  // namespace qv::test
