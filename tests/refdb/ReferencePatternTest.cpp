#include <utility>

#include <gtest/gtest.h>

#include "core/DocumentRecords.h"
#include "refdb/ReferencePattern.h"

namespace qv {
namespace {

int g_freed = 0;
void (*g_destroy)(TReferencePattern*) = nullptr;

// A pattern whose release is counted (and then done by the library's own deleter).
ReferencePatternPtr CountedPattern() {
    ReferencePatternPtr p = NewReferencePattern();
    g_destroy = p.get_deleter().destroy;
    p.get_deleter().destroy = [](TReferencePattern* pattern) {
        ++g_freed;
        g_destroy(pattern);
    };
    return p;
}

TEST(AcceptedPatternOwnership, EntriesFreeTheirPatternsWhenRemoved) {
    g_freed = 0;
    {
        TSearchParameter list;
        for (int n = 0; n < 3; ++n) {
            TAcceptedPattern entry;
            entry.OrderNumber = NextPatternOrderNumber(list);
            entry.Pattern = CountedPattern();
            list.Patterns.push_back(std::move(entry));  // moving hands the pattern on
        }
        EXPECT_EQ(g_freed, 0);
        list.Patterns.erase(list.Patterns.begin() + 1);
        EXPECT_EQ(g_freed, 1);
        ASSERT_NE(list.Patterns[1].Pattern, nullptr);
        EXPECT_EQ(list.Patterns[1].OrderNumber, 2);

        TSearchParameter moved = std::move(list);
        EXPECT_EQ(g_freed, 1);
        EXPECT_EQ(moved.Patterns.size(), 2u);
    }
    EXPECT_EQ(g_freed, 3);
}

}  // namespace
}  // namespace qv
