// Start-up of the program against two yardsticks: a bare Qt window (no text, so no fonts: the
// least any Qt program pays) and a window with the program's first paint made of Qt's stock
// widgets (EquivalentWindow.cpp). Each is started in turn, as a new process, until its main
// window is exposed (all write "Main window exposed" on the error output when QT_LOGGING_RULES
// enables "quorvanta.startup.info"), then ended. Reports the minimum and the median of each and
// the program's ratios to both, with the machine's load average before and after the runs (a
// busy machine stretches all alike, but widens the spread).
//
//   quorvanta_startup_bench [runs] [program] [bare window] [equivalent window]
//
// The platform is the caller's (QT_QPA_PLATFORM, DISPLAY); without a display it is offscreen.
// scripts/bench runs it under Xvfb when Xvfb is installed (bench/startup.sh), with -noreset: an
// X server that resets once its last client has gone makes every next start wait for the reset.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdlib.h>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kExposed = "Main window exposed";
constexpr int kTimeoutMs = 60000;

// The environment of every start: this one, with the settings and temporary folder set to Folder
// and the start-up line switched on.
std::vector<std::string> Environment(const fs::path& Folder) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        for (const char* drop : {"QUORVANTA_CONFIG_DIR=", "TMPDIR=", "QT_LOGGING_RULES="})
            if (entry.rfind(drop, 0) == 0) goto skip;
        env.push_back(entry);
    skip:;
    }
    env.push_back("QUORVANTA_CONFIG_DIR=" + (Folder / "config").string() + "/");
    env.push_back("TMPDIR=" + (Folder / "tmp").string());
    env.push_back("QT_LOGGING_RULES=quorvanta.startup.info=true");
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        env.push_back("QT_QPA_PLATFORM=offscreen");
    return env;
}

// Milliseconds from the start of Program to its exposed main window; nothing when it ended or
// timed out first.
std::optional<double> TimeToExposure(const std::string& Program, const std::vector<std::string>& Env) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> envp;
    for (const std::string& e : Env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(Program.c_str()), nullptr};

    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, Program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::optional<double> result;
    if (spawned == 0) {
        std::string output;
        char buffer[4096];
        for (;;) {
            const int left = kTimeoutMs - static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                               Clock::now() - start).count());
            pollfd p{pipeFds[0], POLLIN, 0};
            if (left <= 0 || poll(&p, 1, left) <= 0) break;
            const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            output.append(buffer, static_cast<std::size_t>(n));
            if (output.find(kExposed) != std::string::npos) {
                result = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                break;
            }
        }
        if (!result) std::fprintf(stderr, "%s did not report its window:\n%s\n", Program.c_str(), output.c_str());
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
    } else {
        std::fprintf(stderr, "Cannot start %s: %s\n", Program.c_str(), std::strerror(spawned));
    }
    close(pipeFds[0]);
    return result;
}

// A process ended from outside leaves its local socket behind; the next start would first find
// it stale. Every start finds a clean temporary folder.
void RemoveSockets(const fs::path& Folder) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(Folder, ec))
        if (entry.is_socket(ec)) fs::remove(entry.path(), ec);
}

// The 1-, 5- and 15-minute load averages as text; "unknown" when the system does not tell.
std::string LoadAverage() {
    double load[3];
    if (getloadavg(load, 3) != 3) return "unknown";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
    return text;
}

struct Series {
    std::string Name;
    std::vector<double> Ms;
    double Min() const { return *std::min_element(Ms.begin(), Ms.end()); }
    double Median() const {
        std::vector<double> sorted = Ms;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t n = sorted.size();
        return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const std::string program = argc > 2 ? argv[2] : QV_PROGRAM;
    const std::string bare = argc > 3 ? argv[3] : QV_BARE_WINDOW;
    const std::string equivalent = argc > 4 ? argv[4] : QV_EQUIVALENT_WINDOW;

    char pattern[] = "/tmp/quorvanta-startup-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const fs::path folder(pattern);
    fs::create_directories(folder / "config");
    fs::create_directories(folder / "tmp");
    const std::vector<std::string> env = Environment(folder);
    const std::string loadBefore = LoadAverage();

    Series programTimes{"quorvanta", {}}, bareTimes{"bare Qt window", {}}, equivalentTimes{"stock widgets", {}};
    const auto programOf = [&](const Series* s) -> const std::string& {
        return s == &programTimes ? program : s == &bareTimes ? bare : equivalent;
    };
    // One start of each first: the files the loader reads are in the cache afterwards.
    bool ok = TimeToExposure(program, env) && TimeToExposure(bare, env) && TimeToExposure(equivalent, env);
    RemoveSockets(folder / "tmp");
    for (int i = 0; ok && i < runs; ++i) {
        // Alternating, so that a busy moment of the machine hits all alike.
        for (Series* s : i % 2 ? std::vector<Series*>{&programTimes, &equivalentTimes, &bareTimes}
                               : std::vector<Series*>{&bareTimes, &equivalentTimes, &programTimes}) {
            const std::optional<double> ms = TimeToExposure(programOf(s), env);
            RemoveSockets(folder / "tmp");
            if (!ms) {
                ok = false;
                break;
            }
            s->Ms.push_back(*ms);
        }
    }
    const std::string loadAfter = LoadAverage();
    std::error_code ec;
    fs::remove_all(folder, ec);
    if (!ok) return 1;

    std::printf("Start to exposed main window, %d runs each (%s)\n", runs,
                std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM")
                : std::getenv("DISPLAY")       ? "display"
                                               : "offscreen");
    for (const Series* s : {&bareTimes, &equivalentTimes, &programTimes})
        std::printf("  %-16s min %7.1f ms   median %7.1f ms\n", s->Name.c_str(), s->Min(), s->Median());
    for (const Series* s : {&bareTimes, &equivalentTimes})
        std::printf("  ratio to %-7.7s min %7.2f      median %7.2f\n", s == &bareTimes ? "bare" : "stock",
                    programTimes.Min() / s->Min(), programTimes.Median() / s->Median());
    std::printf("  load average     before %s   after %s   (%ld processors)\n", loadBefore.c_str(), loadAfter.c_str(),
                sysconf(_SC_NPROCESSORS_ONLN));
    return 0;
}
