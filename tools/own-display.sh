#!/bin/sh
# Runs a command on a virtual display of its own, for a test that clicks at
# screen points and reads the screen's pixels back: on the display every
# other test shares, another test's window can take its click or cover what
# it reads. The server takes its number's lock atomically and says when it
# is ready (-displayfd), so copies started side by side never race for one
# number as `xvfb-run -a` can.
#
#   own-display.sh COMMAND [ARGUMENT...]
set -u

work="$(mktemp -d "${TMPDIR:-/tmp}/own-display.XXXXXX")" || exit 1

# The number is picked at random far above the ones desktops use: a JUCE
# program run without DISPLAY falls back to :0, and must never find this
# short-lived server there (it would die with it). A number another server
# holds makes this one exit at once, and the next try takes another.
server=""
attempt=0
while [ -z "$server" ]; do
  attempt=$((attempt + 1))
  number=$((1000 + $(od -An -N2 -tu2 /dev/urandom) % 28000))
  : >"$work/number"
  Xvfb ":$number" -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/number" >"$work/log" 2>&1 &
  candidate=$!

  # The server writes its number once it accepts connections.
  tries=0
  while [ ! -s "$work/number" ] && kill -0 "$candidate" 2>/dev/null && [ "$tries" -lt 600 ]; do
    tries=$((tries + 1))
    sleep 0.05
  done
  if [ -s "$work/number" ]; then
    server=$candidate
  else
    kill "$candidate" 2>/dev/null
    wait "$candidate" 2>/dev/null
    if [ "$attempt" -ge 20 ]; then
      echo "own-display.sh: the virtual display did not start:" >&2
      cat "$work/log" >&2
      rm -rf "$work"
      exit 1
    fi
  fi
done

DISPLAY=":$(head -n 1 "$work/number")" "$@"
status=$?

kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$work"
exit "$status"
