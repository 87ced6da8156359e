#include "app/MemoryWarmUp.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <system_error>

#if defined(__linux__) && defined(__GLIBC__)
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>
#define QV_MEMORY_WARM_UP 1
#ifndef MADV_POPULATE_READ
#define MADV_POPULATE_READ 22
#endif
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
#endif

namespace qv {

#ifdef QV_MEMORY_WARM_UP
namespace {

using Range = std::pair<std::uintptr_t, std::size_t>;

// The heap the start allocates: some 4 MB, in blocks below the size the allocator serves from
// separate mappings (128 KB), so that they come from the heap the later allocations use.
constexpr std::size_t kReserveBlock = 120 * 1024;
constexpr int kReserveBlocks = 32;

std::uintptr_t PageSize() {
    const long size = ::sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<std::uintptr_t>(size) : 4096;
}

// The whole pages inside [Begin, Begin + Length).
Range InnerPages(std::uintptr_t Begin, std::size_t Length, std::uintptr_t Page) {
    const std::uintptr_t first = (Begin + Page - 1) & ~(Page - 1);
    const std::uintptr_t last = (Begin + Length) & ~(Page - 1);
    return last > first ? Range{first, last - first} : Range{0, 0};
}

// The executable segments of the program itself (the libraries it shares with every other Qt
// program are mostly in use already), in pieces: each request holds the address space's lock, which
// the start's own mappings (the plug-ins Qt loads) must not wait for long.
std::vector<Range> CodeSegments(std::uintptr_t Page) {
    struct Collect {
        std::vector<Range> Ranges;
        std::uintptr_t Page;
    } collect{{}, Page};
    ::dl_iterate_phdr(
        [](dl_phdr_info* Info, std::size_t, void* Data) {
            auto& c = *static_cast<Collect*>(Data);
            // The program comes first, without a name.
            if (Info->dlpi_name != nullptr && Info->dlpi_name[0] != '\0') return 1;
            constexpr std::uintptr_t kPiece = 256 * 1024;
            for (int i = 0; i < Info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& ph = Info->dlpi_phdr[i];
                if (ph.p_type != PT_LOAD || (ph.p_flags & PF_X) == 0 || ph.p_memsz == 0) continue;
                const std::uintptr_t begin = (Info->dlpi_addr + ph.p_vaddr) & ~(c.Page - 1);
                const std::uintptr_t end = (Info->dlpi_addr + ph.p_vaddr + ph.p_memsz + c.Page - 1) & ~(c.Page - 1);
                for (std::uintptr_t at = begin; at < end; at += kPiece)
                    c.Ranges.emplace_back(at, std::min<std::uintptr_t>(kPiece, end - at));
            }
            return 0;
        },
        &collect);
    return collect.Ranges;
}

}  // namespace
#endif

MemoryWarmUp::MemoryWarmUp() {
#ifdef QV_MEMORY_WARM_UP
    const std::uintptr_t page = PageSize();
    std::vector<Range> heap;
    std::vector<void*> blocks;
    for (int i = 0; i < kReserveBlocks; ++i) {
        void* block = std::malloc(kReserveBlock);
        if (block == nullptr) break;
        blocks.push_back(block);
        if (const Range r = InnerPages(reinterpret_cast<std::uintptr_t>(block), kReserveBlock, page); r.second > 0)
            heap.push_back(r);
    }
    // All but the last go back at once: the start's allocations are served from them. The last
    // one, above them, keeps them from being trimmed away.
    if (!blocks.empty()) {
        guard_ = blocks.back();
        blocks.pop_back();
        for (void* block : blocks) std::free(block);
    }
    std::vector<Range> code = CodeSegments(page);
    try {
        thread_ = std::thread([heap = std::move(heap), code = std::move(code)] {
            // Faulting in writes nothing: a page the start has already written is left as it is.
            // A kernel without these requests refuses them, and nothing happens.
            for (const Range& r : heap) ::madvise(reinterpret_cast<void*>(r.first), r.second, MADV_POPULATE_WRITE);
            for (const Range& r : code) ::madvise(reinterpret_cast<void*>(r.first), r.second, MADV_POPULATE_READ);
        });
    } catch (const std::system_error&) {
        // No thread to be had: the start takes its faults itself.
    }
#endif
}

MemoryWarmUp::~MemoryWarmUp() { ReleaseReserve(); }

void MemoryWarmUp::ReleaseReserve() {
    if (thread_.joinable()) thread_.join();
    std::free(guard_);
    guard_ = nullptr;
}

}  // namespace qv
