#!/usr/bin/env bash
# The CPU an idle editor costs: the built plug-in's editor opened on a
# display, no audio, nothing touched. After WARM seconds the host process's
# ticks (from /proc) are read over SPAN seconds, for the whole process and
# thread by thread, with how often each thread woke; the X server's own ticks
# are given beside them, since drawing a repaint costs there too.
#
# In marivolute-host (VST3) the process holds two copies of JUCE: the host's
# and the plug-in's. Each runs a "JUCE Timer" thread that posts rounds of
# timers to the one message thread they share. JUCE 7.0.5 gives every window
# (ComponentPeer) a repaint timer at the display's refresh rate, or at 100 Hz
# when the display reports none (Xvfb reports none), so each copy's timer
# thread posts about 100 rounds a second for its window (and wakes three or
# four times a round: JUCE's timer thread waits in steps of a millisecond
# and for the message thread); the host's also runs its VST3 parameter
# dispatcher at 60 Hz, mostly in the same rounds. The plug-in's copy starts its
# timer thread first (while loading), so it is the first of the two.
# Columns: whole process, message thread, the plug-in's timer thread, the
# host's timer thread, every other thread (ticks as % of a core, wakes a
# second, and for the timer threads the rounds of timers they posted a
# second), the plug-in's own share ("ours": its timer thread and its part of
# the message thread, split by rounds), the X server, and the refresh rate
# the host's JUCE was told.
#
# With CPU given, the host runs pinned to that one CPU (taskset): on this
# virtual machine a wake that crosses CPUs costs more than one that does not,
# so an unpinned figure follows the machine's load more than the host's work.
#
#   bench/idle-editor.sh [BUILD_DIR] [WARM=20] [SPAN=10] [CPU]
#
# Environment:
#   IDLE_SCALES  scales to run (default "1.0 1.5")
#   IDLE_HQ      HQ states to run (default "0 1")
#   IDLE_X       xvfb (default): Xvfb, which reports no refresh rate;
#                dummy60: Xorg's dummy driver with a 59.94 Hz mode, and the
#                work area a window manager would publish, so JUCE reads the
#                rate through RandR (needs xserver-xorg-video-dummy, root)
#   IDLE_HOST    vst3 (default): marivolute-host with the VST3;
#                jalv: jalv.gtk3 with the LV2 and its UI, playing silence
#                through a JACK server on its dummy driver (one copy of
#                JUCE; jalv's GTK loop drives its messages)
#   IDLE_POINTER away (default): the pointer rests in the screen's far corner;
#                over: it rests over the editor, where JUCE's tooltip window
#                looks for it eight times a second
set -euo pipefail
build=${1:-build}
warm=${2:-20}
span=${3:-10}
cpu=${4:-}
scales=${IDLE_SCALES:-1.0 1.5}
hqs=${IDLE_HQ:-0 1}
xkind=${IDLE_X:-xvfb}
hostkind=${IDLE_HOST:-vst3}
pointer=${IDLE_POINTER:-away}
host="$build/tools/host/marivolute-host"
bundle="$build/Marivolute_artefacts/Release/VST3/Marivolute.vst3"
lv2dir="$(cd "$build" && pwd)/Marivolute_artefacts/Release/LV2"
hz=$(getconf CLK_TCK)

# "ticks wakes writes" of one thread so far: wakes are the times it slept and
# was woken; a timer thread writes once for each round of timers it posts.
thread_sample() {
  local stat
  stat=$(sed 's/^.*) //' "$1/stat" 2>/dev/null) || { echo "0 0 0"; return; }
  echo "$(echo "$stat" | awk '{ print $12 + $13 }')" \
    "$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$1/status" 2>/dev/null || echo 0)" \
    "$(awk '/^syscw/ { print $2 }' "$1/io" 2>/dev/null || echo 0)"
}

# One line per thread: "tid role ticks wakes writes"; role is main,
# plugin-timer, host-timer, or other.
sample() {
  local pid=$1 t tid comm role timers=0
  for t in $(ls -d /proc/"$pid"/task/* | sort -t/ -k5 -n); do
    tid=${t##*/}
    comm=$(cat "$t/comm" 2>/dev/null) || continue
    if [ "$tid" = "$pid" ]; then role=main
    elif [ "$comm" = "JUCE Timer" ]; then
      timers=$((timers + 1))
      if [ "$hostkind" = jalv ] || [ $timers = 1 ]; then role=plugin-timer; else role=host-timer; fi
    else role=other; fi
    echo "$tid $role $(thread_sample "$t")"
  done
}

# Per role between two samples (a thread keeps the role it had in the first;
# threads that came in between count from zero): % of a core and wakes a second; for the timer threads also the
# rounds they posted a second.
delta() {
  awk -v hz="$hz" -v s="$span" '
    FNR == NR { role[$1] = $2; t[$1] = $3; w[$1] = $4; c[$1] = $5; next }
    {
      k = ($1 in role) ? role[$1] : $2
      dt[k] += $3 - t[$1]; dw[k] += $4 - w[$1]; dc[k] += $5 - c[$1]; all += $3 - t[$1]
    }
    END {
      printf "%6.1f", 100 * all / (hz * s)
      n = split("main plugin-timer host-timer other", r, " ")
      for (i = 1; i <= n; ++i)
      {
        printf " %5.1f%% %4.0fw", 100 * dt[r[i]] / (hz * s), dw[r[i]] / s
        if (r[i] ~ /timer/) printf " %3.0fr", dc[r[i]] / s
      }
      # Ours: the plug-in copy of the timer thread, plus the message thread
      # in the ratio of the rounds the two copies posted to it (a round costs
      # the message thread about the same in either copy: a timer call and,
      # for a repaint tick, a look for pending paints). Under jalv no second
      # copy runs and the main thread also runs the loop of jalv: not split.
      pr = dc["plugin-timer"]; hr = dc["host-timer"]
      if (hr > 0) printf " %5.1f", 100 * (dt["plugin-timer"] + dt["main"] * pr / (pr + hr)) / (hz * s)
      else printf " %5s", "-"
    }' "$1" "$2"
}

work=$(mktemp -d)
xpid=
jackpid=
cleanup() {
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  [ -n "$jackpid" ] && kill "$jackpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME="$work/config" HOME="$work/home" TMPDIR="$work/tmp"
mkdir -p "$XDG_CONFIG_HOME" "$HOME" "$TMPDIR"

start_display() {
  display=":$((90 + RANDOM % 500))"
  if [ "$xkind" = dummy60 ]; then
    cat > "$work/dummy.conf" <<'EOF'
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 256000
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0 - 1000.0
    VertRefresh 5.0 - 200.0
    Modeline "1600x1000_60" 132.50 1600 1704 1872 2144 1000 1003 1009 1031 -hsync +vsync
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Modes "1600x1000_60"
        Virtual 1600 1000
    EndSubSection
EndSection
Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "DontVTSwitch" "true"
EndSection
EOF
    mkdir -p "$work/xconf.d"
    Xorg "$display" -noreset -nolisten tcp -config "$work/dummy.conf" -configdir "$work/xconf.d" \
      -logfile "$work/xorg.log" >/dev/null 2>&1 &
    xpid=$!
    sleep 2
    # What a window manager publishes; JUCE asks RandR for the rate only when it is there.
    DISPLAY=$display xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0, 0, 1600, 1000"
  else
    # -noreset: Xvfb otherwise resets when its last client leaves, and the
    # reset puts the pointer back in the screen's middle, over a large editor.
    Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    xpid=$!
    sleep 1
  fi
}

start_host() {
  local scale=$1 hq=$2 ms=$(( (warm + span + 5) * 1000 ))
  if [ "$hostkind" = jalv ]; then
    DISPLAY=$display MARIVOLUTE_QA_SCALE=$scale ${cpu:+taskset -c "$cpu"} \
      jalv.gtk3 -n idle -c "hq=$hq" "$uri" >"$work/host.out" 2>&1 </dev/null &
  else
    DISPLAY=$display MARIVOLUTE_QA_SCALE=$scale ${cpu:+taskset -c "$cpu"} "$host" editor "$bundle" --png "$work/e.png" \
      --ms "$ms" --set "hq=$hq" >"$work/host.out" 2>&1 &
  fi
  pid=$!
}

if [ "$hostkind" = jalv ]; then
  # jalv plays through JACK: a server of our own on its dummy driver, whose
  # process is not counted (jalv's audio thread is, under "other").
  export LV2_PATH="$lv2dir" JACK_DEFAULT_SERVER="marivolute-idle-$$"
  uri=$(lv2ls | grep -m1 -i marivolute)
  jackd --no-realtime -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
  jackpid=$!
  jack_wait -w -t 20 >/dev/null 2>&1
fi
echo "host $hostkind, display $xkind, pointer $pointer, warm ${warm}s, span ${span}s${cpu:+, pinned to CPU $cpu}; $(uptime | sed 's/.*load/load/')"
echo "per thread: % of a core, w = wakes/s, r = rounds of timers posted/s"
printf '%-5s %-3s %6s %-13s %-18s %-18s %-13s %5s %5s  %s\n' scale hq "all %" " message" " plug-in timer" " host timer" " other" "ours" "X %" "display"
for scale in $scales; do
  for hq in $hqs; do
    start_display
    if [ "$pointer" = over ]; then px=200 py=150; else px=1599 py=999; fi
    DISPLAY=$display xdotool mousemove $px $py
    where=$(DISPLAY=$display xdotool getmouselocation --shell | awk -F= '/^[XY]=/ { printf "%s ", $2 }')
    [ "$where" = "$px $py " ] || { echo "the pointer is at $where, not at $px $py" >&2; exit 1; }
    start_host "$scale" "$hq"
    sleep "$warm"
    sample "$pid" >"$work/a"; xa=$(thread_sample "/proc/$xpid" | cut -d' ' -f1)
    sleep "$span"
    sample "$pid" >"$work/b"; xb=$(thread_sample "/proc/$xpid" | cut -d' ' -f1)
    [ -n "${IDLE_DEBUG:-}" ] && paste "$work/a" "$work/b" >&2
    [ "$hostkind" = jalv ] && kill "$pid"
    wait "$pid" || [ "$hostkind" = jalv ] || echo "host exited with $?: $(tail -3 "$work/host.out")" >&2
    kill "$xpid" 2>/dev/null; wait "$xpid" 2>/dev/null || true
    xpid=
    printf '%-5s %-3s %s %5.1f  %s\n' "$scale" "$hq" "$(delta "$work/a" "$work/b")" \
      "$(awk -v d=$((xb - xa)) -v hz="$hz" -v s="$span" 'BEGIN { print 100 * d / (hz * s) }')" \
      "$(grep -m1 '^display:' "$work/host.out" | sed 's/^display: *//' || true)"
  done
done
