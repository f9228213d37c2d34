#!/usr/bin/env bash
# Installs everything the build and the tests need on a fresh Debian machine.
# Safe to run again: apt skips what is present, fonts are fetched only when missing.
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache git ca-certificates
  juce-modules-source
  libsodium-dev libjpeg62-turbo-dev libpng-dev libzstd-dev libcurl4-openssl-dev libfreetype-dev libfontconfig1-dev
  libasound2-dev libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev
  libxext-dev libxcomposite-dev libxrender-dev libgl-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth fonts-jetbrains-mono woff2 locales
  lilv-utils lv2-dev
  jalv jackd2
)
# Node.js may come from elsewhere on the machine; take Debian's only when npm is absent.
if ! command -v npm >/dev/null 2>&1; then PACKAGES+=(nodejs npm); fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# A comma-decimal locale: the canonical JSON test checks that a host's
# locale never changes a signed byte.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

# IBM Plex Sans and IBM Plex Sans Condensed come from npm as WOFF2 only.
# Fetched with `npm pack` (no install scripts run) and turned into TTF.
FONT_DIR="$PWD/.deps/fonts"
mkdir -p "$FONT_DIR"
fetch_plex() {
  local pkg="$1" sub="$2"
  local stamp="$FONT_DIR/.$sub.done"
  [ -f "$stamp" ] && return 0
  local tmp; tmp="$(mktemp -d)"
  (cd "$tmp" && npm pack --silent "$pkg" >/dev/null && tar xzf ./*.tgz)
  find "$tmp/package" -name '*.woff2' | while read -r f; do
    case "$(basename "$f")" in
      *Regular.woff2|*Medium.woff2|*SemiBold.woff2|*Bold.woff2)
        cp "$f" "$FONT_DIR/"
        (cd "$FONT_DIR" && woff2_decompress "$(basename "$f")" >/dev/null)
        rm -f "$FONT_DIR/$(basename "$f")";;
    esac
  done
  rm -rf "$tmp"
  touch "$stamp"
}
fetch_plex "@ibm/plex-sans" plex-sans
fetch_plex "@ibm/plex-sans-condensed" plex-sans-condensed
echo "setup: done"
