#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

/** The order of the parameter writes and engine changes that threads make
    while another thread may settle them later.

    Every write and every engine change takes a stamp from one counter, so
    that the thread settling an engine change can tell which values came
    after it (they stay: the host set them for the new engine) from those
    that came before it (the incoming engine's profile replaces them), as if
    the profile had been written at the change itself. A restore (host
    state, program, preset) voids what was recorded before it: nothing
    recorded earlier may be settled over the values it wrote.

    Lock-free throughout: the audio thread records here. */
class ChangeLedger
{
public:
    using Stamp = uint64_t;
    static constexpr int maxParams = 16;

    /** Any thread: the parameter at index was written. */
    Stamp noteWrite (int index) noexcept;

    /** A thread without the control: the host set the parameter at index to
        value (in the parameter's own units). Stamped like noteWrite; the
        value is kept so that the settling thread can put it back when an
        engine's profile, decided before the value arrived, landed over it. */
    Stamp noteHostValue (int index, float value) noexcept;

    struct HostValue
    {
        Stamp at = 0; // 0: the host has set none
        float value = 0.0f;
    };
    /** The newest value the host set for the parameter. */
    HostValue hostValueOf (int index) const noexcept;

    /** Stamp of the last restore (0: none). */
    Stamp lastRestore() const noexcept { return restoredAt.load(); }

    /** Any thread: an engine change was asked for. read (index) gives the
        value a parameter has now; the values are kept as the outgoing
        engine's only for the first change since the last settle or restore
        (a second change leaves from the same engine). */
    template <typename ReadValue>
    Stamp noteEngineChange (int numParams, ReadValue&& read) noexcept
    {
        const Stamp at = tick();
        captureOutgoing (at, numParams, read);
        // The newest change names the moment the incoming profile belongs to.
        auto pending = engineAt.load();
        while (pending < at && ! engineAt.compare_exchange_weak (pending, at)) {}
        return at;
    }

    /** An engine change taken for settling. */
    struct EngineChange
    {
        Stamp at = 0; // 0: none was pending
        bool hasOutgoing = false;
        std::array<float, maxParams> outgoing {};
    };

    /** The settling thread: takes the engine change recorded since the last
        settle or restore, with the outgoing values it captured. */
    EngineChange takeEngineChange() noexcept;
    bool isEngineChangePending() const noexcept { return engineAt.load() > floor.load(); }

    /** True when the parameter was written after the stamp. */
    bool writtenAfter (int index, Stamp since) const noexcept;

    /** The settling thread, at the start of a restore: what was recorded
        until now is void. */
    void supersede() noexcept;

    Stamp now() const noexcept { return clock.load(); }

private:
    Stamp tick() noexcept { return clock.fetch_add (1) + 1; }

    template <typename ReadValue>
    void captureOutgoing (Stamp at, int numParams, ReadValue& read) noexcept
    {
        // Only one recording thread writes the values at a time; a capture
        // older than the last settle or restore is stale and taken over.
        auto state = captureState.load();
        for (;;)
        {
            if (state == capturing)
                return;
            if (state == captured && captureAt.load() > floor.load())
                return;
            if (captureState.compare_exchange_weak (state, capturing))
                break;
        }
        for (int i = 0; i < numParams && i < maxParams; ++i)
            outgoing[(size_t) i].store (read (i));
        captureAt.store (at);
        captureState.store (captured);
    }

    static constexpr int empty = 0, capturing = 1, captured = 2;

    std::atomic<Stamp> clock { 0 };
    /** Stamp of the last settle or restore: anything older is done with. */
    std::atomic<Stamp> floor { 0 };
    std::atomic<Stamp> engineAt { 0 };
    std::atomic<Stamp> restoredAt { 0 };
    std::array<std::atomic<Stamp>, maxParams> lastWrite {};
    std::array<std::atomic<Stamp>, maxParams> hostWriteAt {};
    std::array<std::atomic<float>, maxParams> hostValue {};
    std::atomic<int> captureState { empty };
    std::atomic<Stamp> captureAt { 0 };
    std::array<std::atomic<float>, maxParams> outgoing {};
};

/** A few thread ids, lock-free: the threads that have held the processor's
    control. One of them may take the control again when it changes a
    parameter and settle the change at once, where any other thread (the
    audio thread first of all) only records it. */
class KnownThreads
{
public:
    using Id = void*;
    void add (Id id) noexcept;
    /** Lock-free and cheap enough for every audio block. */
    void forget (Id id) noexcept;
    bool contains (Id id) const noexcept;

private:
    static constexpr int size = 8;
    std::array<std::atomic<Id>, size> ids {};
    std::atomic<unsigned> next { 0 };
};

/** Parameters written without telling the host, waiting for the message
    thread to announce them (bit = parameter index). Lock-free.

    Values the processor moves itself off the message thread (a program, a
    preset, a recalled profile) are announced at the next follow-up. A value
    the host sets meanwhile is not announced at all: the host knows it. */
class PendingAnnouncements
{
public:
    void addNow (uint32_t bits) noexcept { now.fetch_or (bits); }
    /** The host set these itself. */
    void cancel (uint32_t bits) noexcept { now.fetch_and (~bits); }

    /** The message thread: what to announce now. */
    uint32_t take() noexcept { return now.exchange (0); }

    bool any() const noexcept { return now.load() != 0; }

    /** Set by the announcing thread around its announcements, so that a
        thread waiting for them knows when the host has heard them. */
    std::atomic<bool> inFlight { false };

    /** Whether the message thread can be expected to announce: it can until
        a wait for it runs out, and again once it has announced. A host with
        no message loop then pays for one wait, not for every state read. */
    bool messageLoopAnswers() const noexcept { return answers.load(); }
    void noteMessageLoopAnswered() noexcept { answers.store (true); }
    void noteMessageLoopSilent() noexcept { answers.store (false); }

private:
    std::atomic<uint32_t> now { 0 };
    std::atomic<bool> answers { true };
};

/** What the host may still hand back of this plug-in's announcements after
    a restore (bit = parameter index). Lock-free.

    A host may hold an announcement made off its own message thread and hand
    the value back to the plug-in at its next flush (JUCE 7.0.5's VST3
    hosting does, on its timer and when it saves or restores a state). A
    value announced before a restore then comes back after it as if the host
    had set it, over the restored one: it is an echo, not the host's choice.
    The watch on a parameter ends at its first change after the restore, at
    the next restore or state read (the host flushes before either), or
    after watchMs. */
class AnnouncementEchoes
{
public:
    static constexpr int maxParams = 16;
    static constexpr int64_t watchMs = 1000;

    /** The announcing thread: the host was told the parameter holds normalised. */
    void noteAnnounced (int index, float normalised) noexcept;

    /** The end of a restore: what was announced since the last one is
        watched for; restored (index) gives each parameter's normalised
        value now. */
    template <typename ReadValue>
    void watch (int numParams, ReadValue&& restored) noexcept
    {
        const auto bits = announced.exchange (0);
        for (int i = 0; i < numParams && i < maxParams; ++i)
            if ((bits & (1u << i)) != 0)
            {
                echo[(size_t) i].store (sentValue[(size_t) i].load());
                restoredValue[(size_t) i].store (restored (i));
            }
        watchedSince.store (nowMs());
        watched.store (bits);
    }

    /** Any thread, when the parameter at index changed to normalised: the
        value the restore gave it when this is a watched echo. Ends the watch
        on the parameter either way. */
    std::optional<float> takeEcho (int index, float normalised) noexcept;

    void endWatch() noexcept { watched.store (0); }

private:
    static int64_t nowMs() noexcept;

    std::atomic<uint32_t> announced { 0 }, watched { 0 };
    std::atomic<int64_t> watchedSince { 0 };
    std::array<std::atomic<float>, maxParams> sentValue {}, echo {}, restoredValue {};
};
