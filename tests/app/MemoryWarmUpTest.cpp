// The start's memory warm-up faults pages in beside the program: it must never change what the
// program has written there, and its reserve goes back once.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/MemoryWarmUp.h"

namespace qv {
namespace {

TEST(MemoryWarmUp, ThePagesItFaultsInKeepWhatTheProgramWroteThere) {
    std::vector<std::unique_ptr<std::vector<unsigned char>>> blocks;
    {
        MemoryWarmUp warmUp;
        // Allocated and filled while the warm-up runs: they come from its reserve.
        for (int i = 0; i < 400; ++i)
            blocks.push_back(std::make_unique<std::vector<unsigned char>>(4000 + i * 37, static_cast<unsigned char>(i)));
        warmUp.ReleaseReserve();  // waits for the thread first
        warmUp.ReleaseReserve();  // a second time does nothing
        blocks.push_back(std::make_unique<std::vector<unsigned char>>(100000, static_cast<unsigned char>(400)));
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const auto value = static_cast<unsigned char>(i);
        EXPECT_TRUE(std::all_of(blocks[i]->begin(), blocks[i]->end(), [&](unsigned char c) { return c == value; })) << i;
    }
}

}  // namespace
}  // namespace qv
