#!/bin/sh
# Runs a command on a virtual display of its own, for a test that clicks at
# screen points and reads the screen's pixels back: on the display every
# other test shares, another test's window can take its click or cover what
# it reads. The server picks a free display number itself (-displayfd) and
# takes its lock atomically, so copies started side by side never race for
# one number as `xvfb-run -a` can.
#
#   own-display.sh COMMAND [ARGUMENT...]
set -u

work="$(mktemp -d "${TMPDIR:-/tmp}/own-display.XXXXXX")" || exit 1
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/number" >"$work/log" 2>&1 &
server=$!

# The server writes its number once it accepts connections.
tries=0
while [ ! -s "$work/number" ]; do
  if ! kill -0 "$server" 2>/dev/null || [ "$tries" -ge 600 ]; then
    echo "own-display.sh: the virtual display did not start:" >&2
    cat "$work/log" >&2
    kill "$server" 2>/dev/null
    rm -rf "$work"
    exit 1
  fi
  tries=$((tries + 1))
  sleep 0.05
done

DISPLAY=":$(head -n 1 "$work/number")" "$@"
status=$?

kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$work"
exit "$status"
