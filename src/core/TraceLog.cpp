/*
 * Turns typed values into text and appends them as tab-separated lines to a log file of this
 * process. Both line writers go through WriteLine, which opens the file, writes one line and
 * closes it. The flag openedBefore_ decides between creating and appending; ownLines_ decides
 * whether the file may be removed.
 */
#include "core/TraceLog.h"

#include <unistd.h>

#include <charconv>
#include <cstdlib>

#include "core/Clock.h"
#include "core/UserStamps.h"

namespace qv {

LogValue::LogValue(long double value) {
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    // to_chars writes no terminating zero, so result.ptr marks the end of the text.
    text_.assign(buf, result.ptr);
}

TraceLog::TraceLog(const std::string& folder) {
    // The process number in the name tells a later start whose log it is (RunFiles.h).
    std::string name = WithTrailingSeparator(folder) + "LOG" + std::to_string(::getpid()) + "-XXXXXX.TMP";
    // The 4 is the length of ".TMP"; mkstemps replaces the six X before that suffix in name
    // itself.
    const int fd = folder.empty() ? -1 : ::mkstemps(name.data(), 4);
    if (fd >= 0) {
        ::close(fd);
        fileName_ = name;
    } else {
        fileName_ = WithTrailingSeparator(folder.empty() ? TempFolder() : folder) + "LOG.TXT";
    }
    // The log file is made by its first line; the name alone leaves nothing behind.
    ::unlink(fileName_.c_str());
}

TraceLog::~TraceLog() {
    if (IsOpen()) {
        CloseLogFile();
        // openedBefore_ is still true here, so the line is appended to the earlier ones.
        WriteLogLine({"End Time Logging:", DateTimeToText(GetClock().Now())});
    }
    openedBefore_ = false;
}

bool TraceLog::OpenLogFile() {
    if (IsOpen()) return true;
    if (openedBefore_) file_ = std::fopen(fileName_.c_str(), "ab");
    if (!file_) file_ = std::fopen(fileName_.c_str(), "wb");
    if (!file_) return false;
    openedBefore_ = true;
    return true;
}

void TraceLog::CloseLogFile() {
    if (!IsOpen()) return;
    std::fclose(file_);
    file_ = nullptr;
}

bool TraceLog::WriteLogLine(std::initializer_list<LogValue> values) {
    // Nothing resets this flag, so one call keeps the log from RemoveIfOnlyPlatformLines for good.
    ownLines_.store(true, std::memory_order_relaxed);
    return WriteLine(values);
}

bool TraceLog::WritePlatformLine(std::initializer_list<LogValue> values) { return WriteLine(values); }

void TraceLog::RemoveIfOnlyPlatformLines() {
    if (IsOpen() || HoldsOwnLines()) return;
    ::unlink(fileName_.c_str());
}

bool TraceLog::WriteLine(std::initializer_list<LogValue> values) {
    if (!OpenLogFile()) return false;
    std::string line;
    for (const LogValue& value : values) {
        // Comparing addresses finds the first value, so {"a", 5} becomes "a", tab, "5".
        if (&value != values.begin()) line += separator_;
        line += value.Text();
    }
    line += "\r\n";
    std::fwrite(line.data(), 1, line.size(), file_);
    CloseLogFile();
    return true;
}

TraceLog& GetTraceLog() {
    static TraceLog log;
    return log;
}

bool OpenLogFile() { return GetTraceLog().OpenLogFile(); }
void CloseLogFile() { GetTraceLog().CloseLogFile(); }
bool WriteLogLine(std::initializer_list<LogValue> values) { return GetTraceLog().WriteLogLine(values); }

}  // namespace qv
