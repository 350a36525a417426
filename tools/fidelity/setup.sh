#!/usr/bin/env bash
# Installs what the fidelity report needs beyond the build and the tests
# (cmake/setup.sh), idempotently: headless Chromium, the reference for real
# files; fontTools, which makes the report prefix's Windows-named fonts;
# librsvg's rsvg-convert, a second opinion. Only the report needs them, so
# the continuous build does not install them. A second run changes nothing.
set -euo pipefail
packages=(chromium python3-fonttools librsvg2-bin fonts-liberation)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} = 0 ] && exit 0
sudo_() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }
sudo_ apt-get update
DEBIAN_FRONTEND=noninteractive sudo_ apt-get install -y --no-install-recommends "${missing[@]}"
