#pragma once
// Expectations on the errors of the system: an Exception with an exact message, and an
// AssertionFailure with an exact text.
#include <string>

#include <gtest/gtest.h>

#include "core/Errors.h"

namespace qv::test {

// Expects `call` to raise Exception (not an AssertionFailure) with exactly `message`.
template <typename F>
void ExpectRaises(F call, const std::string& message) {
    try {
        call();
        ADD_FAILURE() << "no exception, expected: " << message;
    } catch (const AssertionFailure& e) {
        ADD_FAILURE() << "assertion " << e.what() << ", expected: " << message;
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), message);
    }
}

// Expects `call` to raise AssertionFailure with exactly `text`.
template <typename F>
void ExpectAssertion(F call, const std::string& text) {
    try {
        call();
        ADD_FAILURE() << "no assertion, expected: " << text;
    } catch (const AssertionFailure& e) {
        EXPECT_EQ(e.text(), text);
    }
}

}  // namespace qv::test
