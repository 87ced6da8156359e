#pragma once
// The exception types of the system. Nothing below the GUI line aborts the process: failed
// consistency checks throw AssertionFailure, which reaches the application's error handler.
#include <stdexcept>
#include <string>

namespace qv {

// The general error of the system; what() is the exact message the user sees.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// Data that cannot be worked with: the common base of a parse failure and an invalid
// floating-point operation, the two failures a reader reports as a damaged file. An assertion
// failure is not one of them and is never caught as one.
class DataError : public Exception {
public:
    using Exception::Exception;
};

// Content of a file that a reader cannot parse; what() says what was wrong.
class ParseError : public DataError {
public:
    using DataError::DataError;
};

// A text that does not convert to a number ("'abc' is not a valid integer value"). A reader
// that meets one in a file has met a parse failure.
class ConvertError : public ParseError {
public:
    using ParseError::ParseError;
};

// "Invalid floating point operation": a division by zero, an invalid operation or an overflow
// of the float range that must reach the caller as an error.
class FloatError : public DataError {
public:
    FloatError() : DataError("Invalid floating point operation") {}
};

// A failed internal consistency check: a defect, not a refusal. It stands outside the hierarchy
// of Exception and std::exception on purpose, so that no ordinary catch (of Exception, DataError,
// std::exception, ...) can take it for a damaged file or a refused command; only the boundaries
// (the event loop, a thread's end, the error handler) see it. text() is the bare assertion text;
// what() adds the source position the way the error report shows it.
class AssertionFailure {
public:
    AssertionFailure(const std::string& text, const char* file, int line);
    const char* what() const noexcept { return message_.c_str(); }
    const std::string& text() const { return text_; }
    const std::string& file() const { return file_; }
    int line() const { return line_; }

private:
    std::string message_;
    std::string text_;
    std::string file_;
    int line_;
};

// A failed file operation; osCode() is the Windows-style code the readers report as status.
class IOError : public Exception {
public:
    IOError(int osCode, const std::string& message) : Exception(message), osCode_(osCode) {}
    int osCode() const { return osCode_; }

private:
    int osCode_;
};

[[noreturn]] void Fail(const std::string& message);

// Maps an errno value to the Windows error code that status variables and messages use:
// ENOENT 2, ENOTDIR 3, EMFILE 4, EACCES/EPERM/EISDIR 5; other values as listed in Errors.cpp.
int WindowsErrorFromErrno(int err);

// Throws the IOError of the errno value `err` for the file `fileName`: "<reason>: <file>".
[[noreturn]] void FailFileIO(int err, const std::string& fileName);

}  // namespace qv

// Throws qv::AssertionFailure with the given text when the condition does not hold.
#define QV_ASSERT(condition, text)                                              \
    do {                                                                        \
        if (!(condition)) throw ::qv::AssertionFailure((text), __FILE__, __LINE__); \
    } while (0)
