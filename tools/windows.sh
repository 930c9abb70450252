#!/usr/bin/env bash
# The Windows build, made on Debian with mingw-w64 and tested under Wine (doc/windows.md).
#   tools/windows.sh build     install what is missing, unpack Qt and the Firebird client for
#                              Windows, build tesorin.exe, tesorin-cli.exe and the test programs
#   tools/windows.sh test      build and package, then run every Windows test under Wine against a
#                              private Firebird server on 127.0.0.1 started by the Linux build
#   tools/windows.sh package   build, lay out the program folder and make the installer
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cmd=${1:-build}; shift || true
build=${TESORIN_WINDOWS_BUILD:-$here/build-windows}
deps="$build/deps"
shared="$here/../shared/windows"
qt_version=6.4.2
fb_version=3.0.11

packages=(cmake ninja-build g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 nsis xvfb xauth
  qt6-base-dev-tools qt6-translations-l10n libgtest-dev fonts-ipafont poppler-utils)
# The tests' Linux side: the private server and the Linux tool the PDFs are compared with.
if [ "$cmd" = test ]; then
  packages+=(build-essential pkg-config firebird3.0-server-core firebird3.0-server firebird3.0-utils libfbclient2
    firebird-dev qt6-base-dev qtkeychain-qt6-dev qt6-qpa-plugins)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Qt and the Firebird client for Windows: the shared archives, or built here from Debian's
# sources by the recipes in tools/windows/ (an hour and a half for Qt).
unpack() { # name archive recipe
  local name=$1 archive=$2 recipe=$3
  [ -d "$deps/$name" ] && return
  mkdir -p "$deps"
  if [ ! -f "$archive" ]; then
    echo "$archive is missing: building it with $recipe"
    local work="$build/recipe-$name"
    mkdir -p "$work"
    "$recipe" "$work"
    archive=$(ls "$work"/"$name".tar.xz)
  fi
  tar -C "$deps" -xJf "$archive"
}
unpack qt$qt_version-mingw64 "$shared/qt$qt_version-mingw64.tar.xz" "$here/tools/windows/build-qt.sh"
unpack fbclient-$fb_version-mingw64 "$shared/fbclient-$fb_version-mingw64.tar.xz" "$here/tools/windows/fbclient/build-fbclient.sh"
qt="$deps/qt$qt_version-mingw64"
fb="$deps/fbclient-$fb_version-mingw64"

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
font() { for d in /usr/share/fonts/opentype/ipafont-* /usr/share/fonts/truetype/ipafont-*; do
  [ -f "$d/$1" ] && { echo "$d/$1"; return; }; done; }
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64.cmake" \
    -DCMAKE_PREFIX_PATH="$qt" -DQT_HOST_PATH=/usr \
    -DFBCLIENT_LIBRARY="$fb/lib/libfbclient.dll.a" -DFIREBIRD_INCLUDE_DIR="$fb/include" \
    -DTESORIN_FBCLIENT_DIR="$fb" \
    -DTESORIN_FONT_ipamp.ttf="$(font ipamp.ttf)" -DTESORIN_FONT_ipag.ttf="$(font ipag.ttf)" \
    -DTESORIN_FONT_ipagp.ttf="$(font ipagp.ttf)" \
    "${launcher[@]}" >/dev/null
fi

jobs=${TESORIN_JOBS:-2}
case "$cmd" in
  build)
    cmake --build "$build" -j"$jobs"
    ;;
  test)
    cmake --build "$build" -j"$jobs"
    "$here/tools/windows/package.sh" "$here" "$build" >/dev/null
    exec "$here/tests/windows/run.sh" "$here" "$build"
    ;;
  package)
    cmake --build "$build" -j"$jobs" --target tesorin tesorin-cli
    exec "$here/tools/windows/package.sh" "$here" "$build"
    ;;
  *)
    echo "usage: tools/windows.sh build|test|package" >&2; exit 2 ;;
esac
