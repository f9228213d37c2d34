/*
 * Orders parameter writes and engine changes by stamps from one shared counter, without locks. An
 * engine change is pending while its stamp lies above the floor; taking it or superseding it
 * raises the floor, which retires older records without erasing them. Beside this, a small table
 * remembers thread ids, and a set of bit masks recognises announced values that come back after a
 * restore.
 */
#include "ChangeLedger.h"

#include <chrono>

ChangeLedger::Stamp ChangeLedger::noteWrite (int index) noexcept
{
    const Stamp at = tick();
    if (index >= 0 && index < maxParams)
        lastWrite[(size_t) index].store (at);
    return at;
}

ChangeLedger::Stamp ChangeLedger::noteHostValue (int index, float value) noexcept
{
    if (index < 0 || index >= maxParams)
        return noteWrite (index);
    // The value first: a reader that sees the stamp sees this value or a newer one.
    hostValue[(size_t) index].store (value);
    const Stamp at = noteWrite (index);
    auto& newest = hostWriteAt[(size_t) index];
    auto held = newest.load();
    // Keeps the larger stamp when two threads race: if 8 is already stored, the thread holding 7
    // sees held = 8 and leaves it.
    while (held < at && ! newest.compare_exchange_weak (held, at)) {}
    return at;
}

ChangeLedger::HostValue ChangeLedger::hostValueOf (int index) const noexcept
{
    if (index < 0 || index >= maxParams)
        return {};
    // Braces evaluate left to right, so the stamp is loaded before the value, the reverse of the
    // order in which noteHostValue stores them.
    return { hostWriteAt[(size_t) index].load(), hostValue[(size_t) index].load() };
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
        // With the floor at 5 and a change at 9, a capture at 7 belongs to it, one at 4 is stale,
        // and one at 10 is left for the next take.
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
    const Stamp at = tick();
    restoredAt.store (at);
    floor.store (at);
}

//==============================================================================
void KnownThreads::add (Id id) noexcept
{
    if (id == nullptr || contains (id))
        return;
    // The slots form a ring: once eight ids have been added, the next one replaces the oldest
    // slot.
    ids[(size_t) (next.fetch_add (1) % size)].store (id);
}

void KnownThreads::forget (Id id) noexcept
{
    for (auto& slot : ids)
    {
        // Reloaded for each slot, because a failed exchange overwrites held with that slot's
        // content.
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

//==============================================================================
void AnnouncementEchoes::noteAnnounced (int index, float normalised) noexcept
{
    if (index < 0 || index >= maxParams)
        return;
    sentValue[(size_t) index].store (normalised);
    // The bit follows the value, so watch() finds the value stored once it sees the bit.
    announced.fetch_or (1u << index);
}

std::optional<float> AnnouncementEchoes::takeEcho (int index, float normalised) noexcept
{
    if (index < 0 || index >= maxParams)
        return std::nullopt;
    const auto bit = 1u << index;
    // Clearing the bit comes first, so a late or different value also ends the watch, and only one
    // of several racing callers can get the restored value.
    if ((watched.fetch_and (~bit) & bit) == 0 || nowMs() - watchedSince.load() > watchMs
        || echo[(size_t) index].load() != normalised)
        return std::nullopt;
    return restoredValue[(size_t) index].load();
}

int64_t AnnouncementEchoes::nowMs() noexcept
{
    return std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now().time_since_epoch()).count();
}
