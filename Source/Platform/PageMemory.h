#pragma once

#include <cstddef>

namespace marivolute::platform
{
/** A zero-filled block of whole pages straight from the operating system,
    handed back to it when the block goes. For short-lived large scratch
    buffers on worker threads: the allocator would keep such a block in the
    thread's arena after it is freed, resident for the life of the host. */
class PageBlock
{
public:
    explicit PageBlock (size_t bytes);
    ~PageBlock();
    PageBlock (const PageBlock&) = delete;
    PageBlock& operator= (const PageBlock&) = delete;

    /** Null when the system refused the block. */
    unsigned char* data() const noexcept { return bytes; }
    size_t size() const noexcept { return length; }

private:
    unsigned char* bytes = nullptr;
    size_t length = 0;
};
} // namespace marivolute::platform
