#include "ReleaseLater.h"

#include <atomic>
#include <new>
#include <utility>

namespace marivolute::releaselater
{
namespace
{
struct Node
{
    std::shared_ptr<const void> object;
    Node* next = nullptr;
};

// A stack pushed without a lock and taken whole: nothing here ever waits.
std::atomic<Node*> handed { nullptr };
std::atomic<int> numHanded { 0 };
} // namespace

void hand (std::shared_ptr<const void> object) noexcept
{
    if (object == nullptr)
        return;
    auto* node = new (std::nothrow) Node { std::move (object), nullptr };
    if (node == nullptr)
        return; // no memory for a node: freed here after all
    ++numHanded;
    node->next = handed.load();
    while (! handed.compare_exchange_weak (node->next, node))
    {
    }
}

void releaseHanded() noexcept
{
    for (auto* node = handed.exchange (nullptr); node != nullptr;)
    {
        auto* next = node->next;
        delete node;
        --numHanded;
        node = next;
    }
}

int getNumHanded() noexcept
{
    return numHanded.load();
}
} // namespace marivolute::releaselater
