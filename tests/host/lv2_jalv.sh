#!/usr/bin/env bash
# jalv, the reference JACK host, in its console, on a JACK server of the
# test's own (the dummy driver): it lists the nine controls at their
# defaults and sets each by its symbol; and saved states it is told to load
# (-l) that are
# damaged or hostile are refused at once: jalv runs on, takes a control, and
# needs no more memory than without a state.
# A state the previous bundle saved (tests/host/fixtures) loads the same way
# and reaches the processor, as its load trace tells; the hostile ones never
# do.
# usage: tests/host/lv2_jalv.sh <Marivolute.lv2>
# Exits 77 (a skip for CTest) where jalv or jackd (Debian's jalv, jackd2) is missing.
# Each check counts on its own: no set -e.
set -uo pipefail
bundle="$(cd "$1" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
for tool in jalv jackd jack_wait; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool not installed (jalv, jackd2): skipped"; exit 77; }
done
uri="https://dorvan-dsp.example/plugins/marivolute"

work="$(mktemp -d)"
jack_pid=""
cleanup() {
  [ -n "$jack_pid" ] && kill "$jack_pid" 2>/dev/null && wait "$jack_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" TMPDIR="$work"
mkdir -p "$HOME"
export LV2_PATH="$(dirname "$bundle")"
# A server of this test's own, whatever else runs on the machine.
export JACK_DEFAULT_SERVER="marivolute-lv2-test-$$"
jackd --no-realtime -d dummy -r 48000 -p 512 > "$work/jackd.log" 2>&1 &
jack_pid=$!
jack_wait -w -t 20 >/dev/null || { echo "the JACK server did not start"; cat "$work/jackd.log"; exit 2; }

failures=0
check() { # check <what> <condition result 0/1>
  if [ "$2" = 0 ]; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}

# run_jalv <output file> <commands> [jalv arguments...]: the commands typed
# into the console once it runs, a moment apart; the largest memory jalv held
# (kB) goes into <output file>.rss.
run_jalv() {
  local out="$1" commands="$2"
  shift 2
  { sleep 3; while IFS= read -r line; do echo "$line"; sleep 0.3; done <<< "$commands"; sleep 1; } \
    | /usr/bin/time -f "%M" -o "$out.rss" timeout 60 jalv "$@" > "$out" 2>&1
}

# The last listing of the controls: "symbol = value" lines after the last "controls".
last_listing() { awk '/^> [a-z_]+ = / { sub(/^> /, "") } /^[a-z_]+ = [-0-9.]+$/ { v[$1] = $3 } END { for (k in v) print k, v[k] }' "$1"; }
value_of() { last_listing "$1" | awk -v k="$2" '$1 == k { print $2 }'; }

# The console at its defaults, then each control set.
settings=(rate=2.500000 depth=80.000000 offset=45.000000 width=150.000000 color=30.000000 engine_color=2.000000
          hq=1.000000 mix=70.000000 output_trim=-3.000000)
commands="controls"
for s in "${settings[@]}"; do commands+=$'\n'"${s%%=*} = ${s#*=}"; done
commands+=$'\n'"controls"
run_jalv "$work/console.txt" "$commands" "$uri"
ran=$?
check "jalv runs the plug-in and ends when its input does" $ran
grep -q "^depth = 50.000000" "$work/console.txt"; check "jalv lists the controls at their defaults (depth 50 %)" $?
for s in "${settings[@]}"; do
  shows="$(value_of "$work/console.txt" "${s%%=*}")"
  [ "$shows" = "${s#*=}" ]; check "jalv sets ${s%%=*} to ${s#*=} (shows $shows)" $?
done
baseline="$(cat "$work/console.txt.rss")"
echo "jalv without a state: ${baseline} kB at most"

# How often the processor took a state, as its load trace records.
trace="$XDG_CONFIG_HOME/Marivolute/load_trace.ndjson"
restores() { grep -c '"event": "processor_set_state_information_ms"' "$trace" 2>/dev/null || true; }

# A state the previous bundle saved, as jalv loads a saved folder.
before="$(restores)"
run_jalv "$work/earlier.txt" $'depth = 33\ncontrols' -l "$here/fixtures/earlier-lv2-session/plugins/197/state1" "$uri"
status=$?
after="$(restores)"
[ "$status" = 0 ] && [ "$after" -gt "$before" ] && grep -q '"notes": "bytes=[0-9]*,applied=1"' "$trace"
check "jalv loads a state the previous bundle saved, and the processor takes it ($before then $after restores)" $?

# Saved states as jalv loads them: a folder with a state of the earlier
# bundles' form (JUCE's MemoryBlock text), damaged or hostile.
random_text="$(head -c 3000 /dev/urandom | base64 -w0 | tr -d '"\\')"
hostile=("-1.AAAA" "2147483647.AAAA" "99999999999.AAAA" "2048.${random_text}" "${random_text}")
names=("-1.AAAA" "2147483647.AAAA" "99999999999.AAAA" "a count and random text" "random text")
for i in "${!hostile[@]}"; do
  dir="$work/state$i"
  mkdir -p "$dir"
  cat > "$dir/manifest.ttl" <<EOF
@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
@prefix pset: <http://lv2plug.in/ns/ext/presets#> .
@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .
<state.ttl> a pset:Preset ; lv2:appliesTo <$uri> ; rdfs:seeAlso <state.ttl> .
EOF
  cat > "$dir/state.ttl" <<EOF
@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
@prefix pset: <http://lv2plug.in/ns/ext/presets#> .
@prefix state: <http://lv2plug.in/ns/ext/state#> .
<> a pset:Preset ; lv2:appliesTo <$uri> ;
  state:state [ <$uri:StateString> "${hostile[$i]}" ] .
EOF
  before="$(restores)"
  start=$(date +%s%N)
  run_jalv "$work/hostile$i.txt" $'depth = 33\ncontrols' -l "$dir" "$uri"
  status=$?
  seconds="$(( ($(date +%s%N) - start) / 1000000 )) ms"
  rss="$(cat "$work/hostile$i.txt.rss" 2>/dev/null || echo 0)"
  depth="$(value_of "$work/hostile$i.txt" depth)"
  [ "$status" = 0 ] && [ "$depth" = "33.000000" ]
  check "${names[$i]}: jalv runs on and takes a control ($seconds in all, with the console's pauses)" $?
  [ "$rss" -le $((baseline + 65536)) ]; check "${names[$i]}: jalv holds ${rss} kB at most (without a state ${baseline} kB)" $?
  [ "$(restores)" = "$before" ]; check "${names[$i]}: refused before the processor sees a byte" $?
done

# A failure with the server gone is the server's, not the plug-in's: jalv
# cannot start without it (and may crash before it loads any plug-in).
if [ "$failures" != 0 ]; then
  if kill -0 "$jack_pid" 2>/dev/null; then echo "the JACK server still runs"; else echo "the JACK server has gone; its log:"; cat "$work/jackd.log"; fi
fi
echo "$failures failed"
[ "$failures" = 0 ]
