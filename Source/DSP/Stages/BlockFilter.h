#pragma once

#include <array>

/** A linear filter of order one to four in state-space form,

        s[n + 1] = A s[n] + B u[n],    y[n] = C s[n] + D u[n],

    run a group of samples at a time: each group's outputs, and the state a
    group on, come from the state and the group's inputs through matrices
    worked out once per design. The recursion then takes one step per group
    instead of one per sample, so a filter that was bound by the latency of
    its own feedback runs at the speed of its arithmetic. Groups are eight
    samples where the processor has AVX2 and fused multiply-adds (two
    channels in one 512-bit register with AVX-512), four otherwise. Its
    rounding differs from a sample-by-sample form's by a few float steps,
    so it serves the fast forms of filters that sit after the cores.

    The groups follow the channel's own sample count, never the calls: a
    group a call ends inside gives its first outputs at once (an output
    depends on no later input) and is finished by the next call, so any
    cutting of a signal into calls gives the same bits. */
class BlockFilter
{
public:
    static constexpr int maxOrder = 4;
    static constexpr int maxGroup = 8;
    using Matrix = std::array<std::array<double, maxOrder>, maxOrder>;
    using Vector = std::array<double, maxOrder>;

    /** The widest group this processor runs: 8 with AVX2 and fused
        multiply-adds, 4 otherwise. */
    static int widestGroup() noexcept;

    /** Takes a design (rows of A, B, C and D; entries past order are
        ignored). Worked out in double; a few hundred operations at order
        two, so callers keep a design while its coefficients stay. groupSize
        (4 or 8; 0 for the widest this processor runs) stays with the
        filter: the carries it runs must not pass to a filter of another. */
    void setDesign (int order, const Matrix& a, const Vector& b, const Vector& c, double d, int groupSize = 0) noexcept;
    int getOrder() const noexcept { return order; }
    int getGroupSize() const noexcept { return groupSize; }

    /** What a channel carries from call to call beside its state: where it
        stands in its groups, and the group a call ended inside. A group of
        four reads the count modulo four, so the count runs modulo eight. */
    struct Carry
    {
        float start[maxOrder] {};  // the state where the open group began
        float inputs[maxGroup] {}; // the open group's inputs so far
        float left[maxOrder] {};   // the state this filter left after them
        int filled = 0;            // samples into the current group (0: on the grid)
        bool open = false;         // the group can be finished from start and inputs

        void reset() noexcept
        {
            filled = 0;
            open = false;
        }
        /** Samples another form ran: the grid moves on with them, and the
            group they cut into is finished one sample at a time. */
        void skip (int n) noexcept
        {
            filled = (filled + n) & (maxGroup - 1);
            open = false;
        }
    };

    /** One channel in place over n samples; state holds order floats, and
        may be read or changed by another form between calls (a change ends
        the open group: it is then finished one sample at a time). */
    void run (float* x, float* state, Carry& carry, int n) const noexcept;
    /** Two channels side by side, so their recursions overlap. */
    void run (float* xa, float* xb, float* stateA, float* stateB, Carry& carryA, Carry& carryB, int n) const noexcept;

private:
    template <int Order, int Channels, int Group>
    void runOrder (float* const* x, float* const* state, Carry* const* carry, int n) const noexcept;
    template <int Channels>
    void runChannels (float* const* x, float* const* state, Carry* const* carry, int n) const noexcept;
    template <int Order, int Channels>
    int runGroups8 (float* const* x, float* const* state, int n) const noexcept;
    template <int Order, int Channels>
    int runGroups (float* const* x, float* const* state, int n) const noexcept;
    template <int Order>
    void runSingles (float* x, float* state, int n) const noexcept;
    template <int Order, int Group>
    void finishGroup (float* x, float* state, Carry& carry, int n) const noexcept;
    template <int Order, int Group>
    void openGroup (float* x, float* state, Carry& carry, int n) const noexcept;
    template <int Order, int Group>
    void group (const float* s, const float* u, float* y, float* sOn) const noexcept;

    int order = 0;
    int groupSize = 4;
    // One sample at a time, for the samples past the last whole group.
    float stepA[maxOrder][maxOrder] {}, stepB[maxOrder] {}, stepC[maxOrder] {}, stepD = 0.0f;
    // Four samples at a time; each row holds four lanes.
    alignas (16) float observe[maxOrder][4] {};  // [j][k]: output k from state j, (C A^k)_j
    alignas (16) float impulse[4][4] {};         // [m][k]: output k from input m, h[k - m] (0 for k < m)
    alignas (16) float advance[maxOrder][4] {};  // [j][i]: state i four samples on from state j, (A^4)_ij
    alignas (16) float feed[4][4] {};            // [m][i]: state i four samples on from input m, (A^(3 - m) B)_i
    // Eight samples at a time, as above with eight lanes a row.
    alignas (32) float observe8[maxOrder][8] {};
    alignas (32) float impulse8[8][8] {};
    alignas (32) float advance8[maxOrder][8] {};
    alignas (32) float feed8[8][8] {};
};
