# Host values in their normalised form, for the scripts that give the VST3 the
# same values another host gives as plain ones.
# norm VALUE LOW HIGH SKEW: a value on a range with a power skew.
norm() { awk -v v="$1" -v lo="$2" -v hi="$3" -v skew="$4" 'BEGIN { printf "norm:%.8f", ((v - lo) / (hi - lo)) ^ skew }'; }
# rate_norm VALUE: Rate's host value travels in octaves of the rate it plays;
# the stored value (0.01 to 10) becomes hertz through the factory rate curve
# (0.005 to 20 Hz, power 4.35), and the knob's position is that rate's octave
# above 0.005 Hz.
rate_norm() { awk -v v="$1" 'BEGIN { hz = 0.005 + 19.995 * ((v - 0.01) / 9.99) ^ 4.35; printf "norm:%.8f", log(hz / 0.005) / log(4000) }'; }
