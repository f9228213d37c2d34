#pragma once

/** A filter cutoff held inside (lo, 0.999 x Nyquist), lo being 20 Hz or the
    top when that is lower; NaN gives the low end. The engine's fixed filters
    and the tuning's cutoff fields share it, so both keep one rule. */
float clampCutoffHz (double sampleRate, float hz) noexcept;
