#!/bin/sh
# Runs a command with an XSETTINGS manager on the current display, as every
# desktop session has one. Without it, JUCE's X set-up asks for the dark
# mode and the display scale by starting `gsettings` (and `dconf`, where
# installed) on the message thread and waits up to 200 ms for each, which
# no user with a desktop pays; with it, JUCE reads both from the manager.
#
#   xvfb-run -a bench/with-settings-manager.sh COMMAND [ARGUMENT...]
set -u

if [ -z "${DISPLAY:-}" ]; then
  echo "with-settings-manager.sh: DISPLAY is not set" >&2
  exit 1
fi
if ! command -v xsettingsd >/dev/null 2>&1; then
  echo "with-settings-manager.sh: xsettingsd is not installed (apt install xsettingsd)" >&2
  exit 1
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/settings-manager.XXXXXX")" || exit 1
cat >"$work/conf" <<'CONF'
Net/ThemeName "Adwaita"
Gdk/WindowScalingFactor 1
CONF

xsettingsd -c "$work/conf" >"$work/log" 2>&1 &
manager=$!

# JUCE looks for the owner of _XSETTINGS_S0 when it first connects: start
# the command once the manager says it has taken it.
tries=0
until grep -q 'Took ownership of selection' "$work/log"; do
  tries=$((tries + 1))
  if [ "$tries" -ge 100 ] || ! kill -0 "$manager" 2>/dev/null; then
    echo "with-settings-manager.sh: the settings manager did not start:" >&2
    cat "$work/log" >&2
    kill "$manager" 2>/dev/null
    rm -rf "$work"
    exit 1
  fi
  sleep 0.05
done

"$@"
status=$?
kill "$manager" 2>/dev/null
wait "$manager" 2>/dev/null
rm -rf "$work"
exit "$status"
