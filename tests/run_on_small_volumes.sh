#!/bin/sh
# Runs the unit tests that need a nearly full volume and a read-only one.
# Both are small tmpfs mounts in a private mount namespace, so nothing is
# mounted outside this process. Exits 77 (skipped) where the machine does
# not allow a private mount namespace.
set -eu
exe="$1"

if [ "${MARIVOLUTE_IN_SMALL_VOLUMES:-}" != 1 ]; then
    if ! unshare -m --propagation private true 2>/dev/null; then
        echo "no private mount namespace on this machine: skipped"
        exit 77
    fi
    MARIVOLUTE_IN_SMALL_VOLUMES=1 exec unshare -m --propagation private sh "$0" "$@"
fi

base=$(mktemp -d)
trap 'umount "$base/full" "$base/ro" 2>/dev/null || true; rm -rf "$base"' EXIT
mkdir "$base/full" "$base/ro"
mount -t tmpfs -o size=1m,mode=0755 marivolute-full "$base/full" || exit 77
mount -t tmpfs -o size=256k,mode=0755 marivolute-ro "$base/ro" || exit 77
printf '{"prepared": true}' > "$base/ro/present.json"
mkdir -p "$base/ro/config/Marivolute"
printf '{"prepared": "user"}' > "$base/ro/config/Marivolute/defaults_user.json"
mount -o remount,ro "$base/ro" || exit 77

MARIVOLUTE_TEST_FULL_VOLUME="$base/full" MARIVOLUTE_TEST_READONLY_VOLUME="$base/ro" \
    "$exe" --gtest_filter='*OnSmallVolumes*'
