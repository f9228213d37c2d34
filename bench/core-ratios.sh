#!/usr/bin/env bash
# Medians of BM_CoreRealtime and BM_StageCost over several processes, as two
# Markdown tables: each core's real-time factor and ratio to the reference
# chorus (juce::dsp::Chorus) at blocks 64, 512 and 4096, then each stage's
# cost per stereo sample at blocks 512 and 64 beside the whole engine's.
#   bench/core-ratios.sh [bench binary] [runs] [cpu]
# Each run is a fresh process pinned to one CPU (taskset); within a run every
# core is timed in slices taking turns with the reference chorus, so each
# slice of the reference lies between two of ours.
set -euo pipefail
bin="${1:-build/bench/marivolute_bench}"
runs="${2:-5}"
cpu="${3:-3}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

for ((r = 0; r < runs; ++r)); do
  taskset -c "$cpu" "$bin" --benchmark_filter='BM_CoreRealtime' --benchmark_format=csv \
    > "$out/run$r.csv" 2> /dev/null
  taskset -c "$cpu" "$bin" --benchmark_filter='BM_StageCost' --benchmark_format=csv \
    > "$out/stage$r.csv" 2> /dev/null
done

echo "load average before and after: $(cut -d' ' -f1-3 /proc/loadavg) (${runs} runs on CPU ${cpu})" >&2

# name,iterations,real_time,cpu_time,time_unit,bytes_per_second,items_per_second,label,error_occurred,error_message,<counters...>
# Faceplate engine of each default core (slot = engine * 2 + HQ).
engines='0 Green NQ|1 Green HQ|2 Blue NQ|3 Blue HQ|4 Red NQ|5 Red HQ|6 Purple NQ|7 Purple HQ|8 Black NQ|9 Black HQ'

cat "$out"/run*.csv | awk -F, -v engines="$engines" '
  /^name,/ { for (i = 1; i <= NF; ++i) col[$i] = i; next }
  /^"BM_CoreRealtime/ {
    split ($1, parts, "/"); core = parts[2]; blk = parts[3]; sub (/"$/, "", blk)
    label = $(col["label"]); gsub (/"/, "", label)
    labels[core] = label
    key = core " " blk
    n[key]++
    ratio[key, n[key]] = $(col["\"ratio_to_ref\""] ? col["\"ratio_to_ref\""] : col["ratio_to_ref"])
    rtf[key, n[key]] = $(col["\"rtf\""] ? col["\"rtf\""] : col["rtf"])
    ref[key, n[key]] = $(col["\"ref_rtf\""] ? col["\"ref_rtf\""] : col["ref_rtf"])
    worst[key, n[key]] = $(col["\"worst_block_us\""] ? col["\"worst_block_us\""] : col["worst_block_us"])
  }
  function median (arr, key, count,    i, j, t, v) {
    for (i = 1; i <= count; ++i) v[i] = arr[key, i] + 0
    for (i = 1; i <= count; ++i) for (j = i + 1; j <= count; ++j) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
    return count % 2 ? v[(count + 1) / 2] : (v[count / 2] + v[count / 2 + 1]) / 2
  }
  END {
    ne = split (engines, pairs, "|")
    for (i = 1; i <= ne; ++i) { sp = index (pairs[i], " "); engine[substr (pairs[i], 1, sp - 1)] = " (" substr (pairs[i], sp + 1) ")" }
    print "| Core | rtf 64 | rtf 512 | rtf 4096 | ratio 64 | ratio 512 | ratio 4096 | worst 64 |"
    print "|---|---|---|---|---|---|---|---|"
    printf "| reference |"
    for (b = 0; b < 3; ++b) { blk = b == 0 ? 64 : (b == 1 ? 512 : 4096); printf " %dx |", median (ref, "0 " blk, n["0 " blk]) }
    print " 1 | 1 | 1 | |"
    for (c = 0; c < 17; ++c) {
      if (! ((c " 64") in n)) continue
      printf "| %d %s%s |", c, labels[c], engine[c]
      for (b = 0; b < 3; ++b) { blk = b == 0 ? 64 : (b == 1 ? 512 : 4096); printf " %dx |", median (rtf, c " " blk, n[c " " blk]) }
      for (b = 0; b < 3; ++b) { blk = b == 0 ? 64 : (b == 1 ? 512 : 4096); printf " %.2f |", median (ratio, c " " blk, n[c " " blk]) }
      printf " %d |\n", median (worst, c " 64", n[c " 64"])
    }
  }'

echo
cat "$out"/stage*.csv | awk -F, -v engines="$engines" '
  /^name,/ { for (i = 1; i <= NF; ++i) { h = $i; gsub (/"/, "", h); col[h] = i }; next }
  /^"BM_StageCost/ {
    split ($1, parts, "/"); core = parts[2]; blk = parts[3]; sub (/"$/, "", blk)
    label = $(col["label"]); gsub (/"/, "", label)
    labels[core] = label
    key = core " " blk
    k = ++n[key]
    for (f = 1; f <= nf; ++f) v[key, fields[f], k] = $(col[fields[f]])
  }
  BEGIN { nf = split ("input_ns lfo_ns core_ns colour_ns output_ns whole_ns ref_ns", fields, " ") }
  function median (key, field, count,    i, j, t, a) {
    for (i = 1; i <= count; ++i) a[i] = v[key, field, i] + 0
    for (i = 1; i <= count; ++i) for (j = i + 1; j <= count; ++j) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return count % 2 ? a[(count + 1) / 2] : (a[count / 2] + a[count / 2 + 1]) / 2
  }
  END {
    ne = split (engines, pairs, "|")
    for (i = 1; i <= ne; ++i) { sp = index (pairs[i], " "); engine[substr (pairs[i], 1, sp - 1)] = " (" substr (pairs[i], sp + 1) ")" }
    print "| Core | block | input ns | lfo ns | core ns | colour ns | output ns | whole ns | reference ns | ratio |"
    print "|---|---|---|---|---|---|---|---|---|---|"
    for (b = 0; b < 2; ++b) {
      blk = b == 0 ? 512 : 64
      for (c = 0; c < 17; ++c) {
        key = c " " blk
        if (! (key in n)) continue
        printf "| %d %s%s | %d |", c, labels[c], engine[c], blk
        for (f = 1; f <= nf; ++f) printf " %.1f |", median (key, fields[f], n[key])
        printf " %.2f |\n", median (key, "ref_ns", n[key]) / median (key, "whole_ns", n[key])
      }
    }
  }'
