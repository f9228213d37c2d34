// Blocks of whole pages: zero-filled, large ones on huge-page boundaries,
// and every byte of address space they took given back when they go.

#include "Platform/PageMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{
/** Bytes of the process's mappings that lie within [from, to). */
size_t mappedWithin (std::uintptr_t from, std::uintptr_t to)
{
    std::ifstream maps ("/proc/self/maps");
    std::string line;
    size_t total = 0;
    while (std::getline (maps, line))
    {
        std::uintptr_t start = 0, end = 0;
        char dash = 0;
        std::istringstream in (line);
        in >> std::hex >> start >> dash >> end;
        if (end > from && start < to)
            total += (size_t) (std::min (end, to) - std::max (start, from));
    }
    return total;
}
} // namespace

TEST (PageBlock, ABlockIsZeroedAndGivesBackAllItsAddressSpace)
{
    constexpr size_t hugePage = (size_t) 2 * 1024 * 1024;
    const auto page = (size_t) sysconf (_SC_PAGESIZE);
    // Small, a whole huge page, and large sizes that end inside a page (a
    // picture's rows rarely fill their last page).
    const size_t sizes[] = { 100, hugePage, 3 * hugePage / 2 + 4, 5 * hugePage + 4092 };
    for (const size_t size : sizes)
    {
        std::uintptr_t at = 0;
        {
            marivolute::platform::PageBlock block (size);
            ASSERT_NE (block.data(), nullptr) << size;
            EXPECT_EQ (block.size(), size);
            EXPECT_EQ (block.data()[0], 0);
            EXPECT_EQ (block.data()[size - 1], 0);
            block.data()[size - 1] = 1;
            at = reinterpret_cast<std::uintptr_t> (block.data());
            if (size >= hugePage)
                EXPECT_EQ (at % hugePage, 0u) << size;
        }
        // A small block's mapping is its own pages; a large one's also held
        // the page after its bytes (it was mapped a huge page longer, to be
        // laid on a boundary): none of it may stay.
        const size_t ours = size < hugePage ? (size + page - 1) / page * page : size + page;
        EXPECT_EQ (mappedWithin (at, at + ours), 0u) << "left mapped after a block of " << size;
    }
}

TEST (PageBlock, NothingIsMappedForAnEmptyBlock)
{
    marivolute::platform::PageBlock block (0);
    EXPECT_EQ (block.data(), nullptr);
    EXPECT_EQ (block.size(), 0u);
}
