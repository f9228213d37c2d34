#include "ChangeLedger.h"

ChangeLedger::Stamp ChangeLedger::noteWrite (int index) noexcept
{
    const Stamp at = tick();
    if (index >= 0 && index < maxParams)
        lastWrite[(size_t) index].store (at);
    return at;
}

ChangeLedger::EngineChange ChangeLedger::takeEngineChange() noexcept
{
    EngineChange change;
    const Stamp previousFloor = floor.load();
    if (const Stamp at = engineAt.load(); at > previousFloor)
        change.at = at;

    auto state = captured;
    if (captureState.compare_exchange_strong (state, capturing))
    {
        const Stamp capturedAt = captureAt.load();
        const bool stale = capturedAt <= previousFloor;
        const bool belongs = ! stale && change.at != 0 && capturedAt <= change.at;
        if (belongs)
        {
            change.hasOutgoing = true;
            for (size_t i = 0; i < (size_t) maxParams; ++i)
                change.outgoing[i] = outgoing[i].load();
        }
        // A capture made for a change recorded after the one taken stays for it.
        captureState.store (belongs || stale ? empty : captured);
    }
    // Changes recorded after the one taken stay pending.
    if (change.at != 0)
        floor.store (change.at);
    return change;
}

bool ChangeLedger::writtenAfter (int index, Stamp since) const noexcept
{
    return index >= 0 && index < maxParams && lastWrite[(size_t) index].load() > since;
}

void ChangeLedger::supersede() noexcept
{
    floor.store (tick());
}

//==============================================================================
void KnownThreads::add (Id id) noexcept
{
    if (id == nullptr || contains (id))
        return;
    ids[(size_t) (next.fetch_add (1) % size)].store (id);
}

void KnownThreads::forget (Id id) noexcept
{
    for (auto& slot : ids)
    {
        auto held = id;
        slot.compare_exchange_strong (held, nullptr);
    }
}

bool KnownThreads::contains (Id id) const noexcept
{
    if (id == nullptr)
        return false;
    for (const auto& slot : ids)
        if (slot.load() == id)
            return true;
    return false;
}
