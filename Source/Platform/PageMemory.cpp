#include "PageMemory.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace marivolute::platform
{
namespace
{
/** Blocks this large are laid on 2 MiB boundaries and offered to the
    kernel's transparent huge pages: a few faults for the whole block
    instead of one per 4 KiB page, which under virtualisation is what
    filling a large fresh picture mostly costs. */
constexpr size_t hugePage = (size_t) 2 * 1024 * 1024;
} // namespace

PageBlock::PageBlock (size_t size)
{
    if (size == 0)
        return;

    const bool large = size >= hugePage;
    const size_t mapped = large ? size + hugePage : size;
    void* p = mmap (nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return;

    auto* start = static_cast<unsigned char*> (p);
    if (large)
    {
        // Keep the whole pages of [aligned, aligned + size): the rest goes
        // back at once. munmap takes only page-aligned addresses, so the
        // tail starts at the next page boundary; cut anywhere else it would
        // stay mapped for the life of the process.
        const auto page = (size_t) sysconf (_SC_PAGESIZE);
        const size_t kept = (size + page - 1) / page * page;
        auto* aligned = reinterpret_cast<unsigned char*> ((reinterpret_cast<std::uintptr_t> (start) + hugePage - 1) & ~(std::uintptr_t) (hugePage - 1));
        if (aligned > start)
            munmap (start, (size_t) (aligned - start));
        if (auto* end = aligned + kept; end < start + mapped)
            munmap (end, (size_t) (start + mapped - end));
        start = aligned;
        // Only advice: without huge pages the block works the same.
        madvise (start, size, MADV_HUGEPAGE);
    }
    bytes = start;
    length = size;
}

PageBlock::~PageBlock()
{
    if (bytes != nullptr)
        munmap (bytes, length);
}
} // namespace marivolute::platform
