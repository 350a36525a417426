#!/usr/bin/env bash
# Installs everything the build and the tests need, idempotently: the cross
# compilers, Wine (64- and 32-bit), qemu for the 32-bit loader, Xvfb, the test
# libraries, and the pinned lunasvg and HarfBuzz sources. A second run changes
# nothing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")

packages=(
  gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix
  gcc-mingw-w64-i686-posix g++-mingw-w64-i686-posix mingw-w64-tools
  cmake ninja-build g++ clang libclang-rt-14-dev
  wine wine64 wine32:i386 qemu-user-static xvfb xauth
  libz-mingw-w64-dev googletest libgtest-dev libbenchmark-dev
  fonts-dejavu-core fonts-liberation fonts-noto-core fonts-noto-mono librsvg2-bin python3 python3-pip python3-matplotlib zip unzip
)

missing_packages() {
  local p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}

sudo_() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  sudo_ dpkg --add-architecture i386
fi
todo=$(missing_packages)
if [ -n "$todo" ]; then
  sudo_ apt-get update
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive sudo_ apt-get install -y --no-install-recommends $todo
fi

# The mingw compilers must be the posix-thread variants (std::thread, std::mutex).
for arch in x86_64 i686; do
  for tool in gcc g++; do
    want=/usr/bin/$arch-w64-mingw32-$tool-posix
    if [ "$(readlink -f /usr/bin/$arch-w64-mingw32-$tool)" != "$(readlink -f $want)" ]; then
      sudo_ update-alternatives --set $arch-w64-mingw32-$tool $want
    fi
  done
done

"$here/binfmt-i386.sh"
"$here/fetch-lunasvg.sh"
"$here/fetch-harfbuzz.sh"
