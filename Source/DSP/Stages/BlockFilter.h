#pragma once

#include <array>

/** A linear filter of order one to four in state-space form,

        s[n + 1] = A s[n] + B u[n],    y[n] = C s[n] + D u[n],

    run four samples at a time: each group of four outputs, and the state
    four samples on, come from the state and the group's four inputs through
    matrices worked out once per design. The recursion then takes one step
    per four samples instead of one per sample, so a filter that was bound by
    the latency of its own feedback runs at the speed of its arithmetic.
    Its rounding differs from a sample-by-sample form's by a few float steps,
    so it serves the fast forms of filters that sit after the cores. */
class BlockFilter
{
public:
    static constexpr int maxOrder = 4;
    using Matrix = std::array<std::array<double, maxOrder>, maxOrder>;
    using Vector = std::array<double, maxOrder>;

    /** Takes a design (rows of A, B, C and D; entries past order are
        ignored). Worked out in double; about a hundred operations at order
        two, so callers keep a design while its coefficients stay. */
    void setDesign (int order, const Matrix& a, const Vector& b, const Vector& c, double d) noexcept;
    int getOrder() const noexcept { return order; }

    /** One channel in place over n samples; state holds order floats. */
    void run (float* x, float* state, int n) const noexcept;
    /** Two channels side by side, so their recursions overlap. */
    void run (float* xa, float* xb, float* stateA, float* stateB, int n) const noexcept;

private:
    template <int Order, int Channels>
    void runOrder (float* const* x, float* const* state, int n) const noexcept;
    template <int Channels>
    void runChannels (float* const* x, float* const* state, int n) const noexcept;

    int order = 0;
    // One sample at a time, for the samples past the last whole group.
    float stepA[maxOrder][maxOrder] {}, stepB[maxOrder] {}, stepC[maxOrder] {}, stepD = 0.0f;
    // Four samples at a time; each row holds four lanes.
    alignas (16) float observe[maxOrder][4] {};  // [j][k]: output k from state j, (C A^k)_j
    alignas (16) float impulse[4][4] {};         // [m][k]: output k from input m, h[k - m] (0 for k < m)
    alignas (16) float advance[maxOrder][4] {};  // [j][i]: state i four samples on from state j, (A^4)_ij
    alignas (16) float feed[4][4] {};            // [m][i]: state i four samples on from input m, (A^(3 - m) B)_i
};
