#pragma once
// The start touches a few megabytes of fresh heap and much of the program's code for the first
// time. Every first touch of a page is a page fault, and on a virtual machine each costs many
// microseconds: several milliseconds of the start together. The warm-up takes those faults on a
// thread of its own while the application object is being made:
// - the program's own code (its pages come from the file cache; this only fills in the page
//   tables, it takes no memory of its own);
// - a reserve of heap that the start then allocates from: a few blocks taken from the heap and
//   given back at once but for the last, which keeps the heap from handing the freed space back to
//   the system until the start is over.
// Neither changes what the program computes; on systems without the means (other than Linux with
// the GNU C library, or a kernel older than 5.14) it does nothing.
#include <cstddef>
#include <thread>
#include <utility>
#include <vector>

namespace qv {

class MemoryWarmUp {
public:
    // Takes the reserve and starts faulting in.
    MemoryWarmUp();
    // Waits for the thread and releases the reserve.
    ~MemoryWarmUp();
    MemoryWarmUp(const MemoryWarmUp&) = delete;
    MemoryWarmUp& operator=(const MemoryWarmUp&) = delete;

    // Once the start is over: the heap may trim what is left of the reserve again.
    void ReleaseReserve();

private:
    std::thread thread_;
    void* guard_ = nullptr;
};

}  // namespace qv
