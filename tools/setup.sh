#!/usr/bin/env bash
# Installs what is missing, builds, then runs the program or the tests.
#   tools/setup.sh run [args...]   build and start the program
#   tools/setup.sh test            build and run every test (the tests also need the Firebird
#                                  server binary: they start a private server on 127.0.0.1)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cmd=${1:-run}; shift || true

packages=(build-essential cmake ninja-build pkg-config
  firebird3.0-server-core firebird3.0-utils libfbclient2 firebird-dev
  qt6-base-dev qtkeychain-qt6-dev qt6-qpa-plugins qt6-translations-l10n libgtest-dev
  fonts-noto-cjk fonts-ipaexfont fonts-ipafont xvfb xauth poppler-utils
  ca-certificates)
# The tests run a server of their own (the package's service is never started by them) and a
# window manager under Xvfb for the window placement test.
if [ "$cmd" = test ]; then packages+=(firebird3.0-server openbox x11-utils); fi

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

build="$here/build"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

case "$cmd" in
  run)
    # Only what is started, and what it reads beside it: the tests take far longer to build.
    cmake --build "$build" --target tesorin tesorin-cli
    if [ -x "$build/bin/tesorin" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
      exec "$build/bin/tesorin" "$@"
    fi
    # No window system (or no GUI yet): create the database and show its version.
    "$build/bin/tesorin-cli" init --sample 2>/dev/null || true
    exec "$build/bin/tesorin-cli" version
    ;;
  test)
    cmake --build "$build"
    export QT_QPA_PLATFORM=offscreen
    cd "$build"
    exec ctest --output-on-failure -j2
    ;;
  *)
    echo "usage: tools/setup.sh run|test" >&2; exit 2 ;;
esac
