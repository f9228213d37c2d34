#include "PageMemory.h"

#include <sys/mman.h>

namespace marivolute::platform
{
PageBlock::PageBlock (size_t size)
{
    if (size == 0)
        return;
    void* p = mmap (nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return;
    bytes = static_cast<unsigned char*> (p);
    length = size;
}

PageBlock::~PageBlock()
{
    if (bytes != nullptr)
        munmap (bytes, length);
}
} // namespace marivolute::platform
