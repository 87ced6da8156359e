#pragma once
// A trace log for diagnostics: lines of typed values written to a text file in the temporary
// folder, one line per call, the values separated by a tab, each line ended by CR LF. The file
// is opened and closed around every line, so it is complete whenever the program stops.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/Paths.h"

namespace qv {

// One value of a log line and its text: integers up to 32 bits in decimal digits, Booleans as
// "True" or "False", a character as itself, reals in the general form with up to 15 significant
// digits ("0.1", "1e+20"), texts as they are. Any other kind (pointers, wide characters and
// texts, 64-bit and unsigned 32-bit integers, enumerations) gives "<invalid const type>".
class LogValue {
public:
    LogValue(bool value) : text_(value ? "True" : "False") {}  // NOLINT(google-explicit-constructor)
    LogValue(char value) : text_(1, value) {}                  // NOLINT(google-explicit-constructor)
    LogValue(signed char value) : LogValue(static_cast<std::int32_t>(value)) {}     // NOLINT
    LogValue(unsigned char value) : LogValue(static_cast<std::int32_t>(value)) {}   // NOLINT
    LogValue(short value) : LogValue(static_cast<std::int32_t>(value)) {}           // NOLINT
    LogValue(unsigned short value) : LogValue(static_cast<std::int32_t>(value)) {}  // NOLINT
    LogValue(std::int32_t value) : text_(std::to_string(value)) {}                  // NOLINT
    LogValue(float value) : LogValue(static_cast<long double>(value)) {}            // NOLINT
    LogValue(double value) : LogValue(static_cast<long double>(value)) {}           // NOLINT
    LogValue(long double value);                                                    // NOLINT
    LogValue(const char* value) : text_(value ? value : "") {}                      // NOLINT
    LogValue(const std::string& value) : text_(value) {}                            // NOLINT
    LogValue(std::string_view value) : text_(value) {}                              // NOLINT
    template <class T>
    LogValue(const T&) : text_("<invalid const type>") {}  // NOLINT(google-explicit-constructor)

    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

class TraceLog {
public:
    // Start of the program: the log file becomes a new unique name "LOG<process number>-....TMP"
    // in `folder` (no file is left there), or folder + "LOG.TXT" when no unique name can be made.
    explicit TraceLog(const std::string& folder = TempFolder());
    // End of the program: when the log is open at that moment, it is closed and the line
    // "End Time Logging:", tab, the current date and time is written.
    ~TraceLog();
    TraceLog(const TraceLog&) = delete;
    TraceLog& operator=(const TraceLog&) = delete;

    // Opens the log unless it is open: the first time creating the file anew, later appending
    // (creating it anew when appending fails). False when the file cannot be opened.
    bool OpenLogFile();
    void CloseLogFile();
    // Opens the log, writes the values with a tab between two of them and CR LF after the last,
    // and closes it again; false when the log cannot be opened.
    bool WriteLogLine(std::initializer_list<LogValue> values);
    // The same for a line of the platform below the program (the GUI toolkit's own warnings):
    // such lines alone do not keep the log (RemoveIfOnlyPlatformLines).
    bool WritePlatformLine(std::initializer_list<LogValue> values);
    // Deletes the log file when it holds no line but the platform's (or nothing) and is not
    // open: a run whose own work wrote nothing leaves no log behind.
    void RemoveIfOnlyPlatformLines();
    // Whether a line of the program's own (WriteLogLine) was written. Safe to read from a
    // signal handler.
    bool HoldsOwnLines() const { return ownLines_.load(std::memory_order_relaxed); }

    const std::string& FileName() const { return fileName_; }
    bool IsOpen() const { return file_ != nullptr; }

private:
    bool WriteLine(std::initializer_list<LogValue> values);

    std::string fileName_;
    char separator_ = '\t';
    bool openedBefore_ = false;
    std::atomic<bool> ownLines_{false};
    std::FILE* file_ = nullptr;
};

// The program's one trace log (created on first use, in the temporary folder) and its routines.
TraceLog& GetTraceLog();
bool OpenLogFile();
void CloseLogFile();
bool WriteLogLine(std::initializer_list<LogValue> values);

}  // namespace qv
