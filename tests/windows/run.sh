#!/usr/bin/env bash
# Runs the Windows build's tests under Wine:   tests/windows/run.sh SOURCE_DIR WINDOWS_BUILD_DIR
# (tools/windows.sh test calls it after the build). The database cases use a private Firebird
# server on 127.0.0.1 started from the Linux build (fbserver_run), as the Linux suite does.
# Prints "N passed, N failed" and exits 1 when a case failed.
set -uo pipefail
# One X display for the whole run: Wine's desktop process, started by the first program, serves
# every later one, and the windows and the console need a display.
if [ -z "${TESORIN_UNDER_XVFB:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" env TESORIN_UNDER_XVFB=1 "$0" "$@"
fi
src=$1
win=$2
linux=${TESORIN_LINUX_BUILD:-$src/build}
bin=$win/bin
art=$win/test-artefacts
work=$win/test-work
rm -rf "$art" "$work"; mkdir -p "$art" "$work"

export WINEPREFIX=$win/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver -k 2>/dev/null # one left from a run on another display
passed=0; failed=0; failures=()
pass() { passed=$((passed + 1)); echo "PASS $1"; }
fail() { failed=$((failed + 1)); failures+=("$1"); echo "FAIL $1${2:+: $2}"; }
# Linux path -> the Windows name Wine gives it (drive Z: is the root).
winpath() { echo "Z:${1//\//\\}"; }

# What cannot run on Windows here, counted with the reason (the Linux suite runs them).
skipped=(
  "embedded-database tests (fb_test, data, works, reports, print, forms on TestDb): no embedded Firebird engine for Windows here"
  "server stop/hold cases (server_test, serverforms_test's outages): the Linux side's server cannot be stopped from Windows"
  "tests/install/readonly_install.sh: Linux file permissions"
  "Ctrl+Break, a closed console, log-off: Wine raises none of them (GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT) fails with error 6); ctrlevent.exe break does it on Windows"
)

# The Linux side: the server helper and the Linux tool for the comparison of the PDFs.
if [ ! -f "$linux/CMakeCache.txt" ]; then
  cmake -S "$src" -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$linux" -j"${TESORIN_JOBS:-2}" --target fbserver_run tesorin-cli >/dev/null || { echo "the Linux build failed" >&2; exit 1; }

if [ ! -d "$WINEPREFIX" ]; then
  echo "making the Wine prefix $WINEPREFIX"
  wineboot -i >/dev/null 2>&1
fi

coproc SERVER { exec "$linux/bin/fbserver_run"; }
while read -r line <&"${SERVER[0]}"; do
  [ "$line" = READY ] && break
  export "${line?}"
done
[ -n "${TESORIN_TEST_FB_PORT:-}" ] || { echo "the private Firebird server did not start" >&2; exit 1; }
stop_server() { exec {SERVER[1]}>&- 2>/dev/null; wait "$SERVER_PID" 2>/dev/null; }
trap stop_server EXIT
server_db() { echo "127.0.0.1/$TESORIN_TEST_FB_PORT:$TESORIN_TEST_FB_DATA/$1"; }

wine_run() { # program [args...]: in $work, output to $work/last.out
  (cd "$work" && timeout 600 wine "$@" >"$work/last.out" 2>&1)
}

# GoogleTest programs: each case counts.
gtest_program() { # name [env...]
  local name=$1
  (cd "$work" && QT_QPA_PLATFORM=offscreen timeout 900 wine "$bin/$name.exe" >"$art/$name.log" 2>&1)
  local rc=$?
  local ok bad
  ok=$(grep -c '^\[       OK \]' "$art/$name.log")
  bad=$(grep '^\[  FAILED  \] [A-Za-z].*\.' "$art/$name.log" | grep -v 'listed below' | sort -u | wc -l)
  passed=$((passed + ok))
  grep '^\[       OK \]' "$art/$name.log" | sed 's/^\[       OK \]/PASS/'
  if [ "$bad" -gt 0 ] || [ "$rc" -ne 0 ] || [ "$ok" -eq 0 ]; then
    failed=$((failed + (bad > 0 ? bad : 1)))
    failures+=("$name (see $art/$name.log)")
    grep -B5 '^\[  FAILED  \]' "$art/$name.log" | head -60
  fi
}

echo "== windows_test"
gtest_program windows_test

echo "== windowsforms_test (windows platform plugin on Xvfb)"
if (cd "$work" && TESORIN_TEST_ARTEFACTS=$(winpath "$art") QT_QPA_PLATFORM=windows timeout 900 \
      wine "$bin/windowsforms_test.exe" -o "$(winpath "$art/windowsforms_test.log"),txt" >"$art/windowsforms_test.out" 2>&1) \
   && [ -f "$art/works-window.png" ]; then
  pass windowsforms_test
else
  fail windowsforms_test "see $art/windowsforms_test.log"; tail -20 "$art/windowsforms_test.log"
fi

# The tool against the server: a database with the sample, made by the Windows client.
export TESORIN_DB_USER=SYSDBA TESORIN_DB_PASSWORD=$TESORIN_TEST_FB_PASSWORD
db=$(server_db cli.fdb)
echo "== tesorin-cli.exe init --sample"
if wine_run "$bin/tesorin-cli.exe" --db "$db" init --sample && grep -q 'データベースを作成しました' "$work/last.out"; then
  pass "tesorin-cli.exe init --sample"
else
  fail "tesorin-cli.exe init --sample" "$(cat "$work/last.out")"
fi

# The same PDFs from the Windows tool and the Linux one on that database.
compare_pdf() { # name args...
  local name=$1; shift
  rm -f "$work/$name-win.pdf" "$work/$name-linux.pdf"
  wine_run "$bin/tesorin-cli.exe" --db "$db" "$@" --pdf "$(winpath "$work/$name-win.pdf")"
  local wrc=$?
  cp "$work/last.out" "$art/$name-win.out"
  (cd "$work" && QT_QPA_PLATFORM=offscreen "$linux/bin/tesorin-cli" --db "$db" "$@" --pdf "$work/$name-linux.pdf" \
     >"$art/$name-linux.out" 2>&1)
  local lrc=$?
  if [ $wrc -ne 0 ] || [ $lrc -ne 0 ]; then
    fail "$name PDF" "Windows exit $wrc, Linux exit $lrc: $(cat "$art/$name-win.out" "$art/$name-linux.out")"
    return
  fi
  cp "$work/$name-win.pdf" "$work/$name-linux.pdf" "$art/"
  if python3 "$src/tests/windows/comparepdf.py" "$work/$name-win.pdf" "$work/$name-linux.pdf" 0.1 >"$art/$name-compare.txt"; then
    pass "$name PDF as on Linux ($(head -1 "$art/$name-compare.txt"))"
  else
    fail "$name PDF as on Linux" "$(cat "$art/$name-compare.txt")"
  fi
}
echo "== report and kaishi PDFs, Windows against Linux"
compare_pdf report report --company 1 --number 1 --year 2024 --copies 3 --prefecture 東京
compare_pdf kaishi kaishi --company 1 --number 1 --month 2025-10 --copies 2 --office 世田谷 --date 2025-10-01 --creation-date 2025-10-01

# Ctrl+C at the password prompt: the control handler ends the tool (128 + SIGINT), the console's
# echo is back on, and nothing was added.
echo "== Ctrl+C to tesorin-cli.exe"
for event in c; do
  if wine_run "$bin/ctrlevent.exe" "$event" "のパスワード" "$bin/tesorin-cli.exe" --db "$db" user add clerk$event; then
    out=$(cat "$work/last.out"); cp "$work/last.out" "$art/ctrl-$event.out"
    if grep -q '^exit 130' <<<"$out" && grep -q '^echo at prompt off' <<<"$out" && grep -q '^echo after on' <<<"$out" \
       && grep -q '中断しました' <<<"$out"; then
      if wine_run "$bin/tesorin-cli.exe" --db "$db" user list && ! grep -qi "clerk$event" "$work/last.out"; then
        pass "Ctrl+$event at the password prompt ends tesorin-cli.exe with 130, echo restored, nothing added"
      else
        fail "Ctrl+$event: the user was added" "$(cat "$work/last.out")"
      fi
    else
      fail "Ctrl+$event at the password prompt" "$out"
    fi
  else
    fail "Ctrl+$event at the password prompt" "$(cat "$work/last.out")"
  fi
done

# The installer, when it was made (tools/windows.sh package).
if [ -f "$win/Tesorin-setup.exe" ]; then
  source "$src/tests/windows/installer.sh"
fi

echo
for s in "${skipped[@]}"; do echo "left out: $s"; done
for f in "${failures[@]+"${failures[@]}"}"; do echo "failed: $f"; done
echo "artefacts: $art"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
