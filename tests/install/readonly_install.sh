#!/bin/sh
# A system-wide install that users cannot write to: installed into a temporary prefix made
# read-only, the tool and the program run as an unprivileged user with a home of their own
# must keep their configuration and database in that user's folders, and they must work.
#   readonly_install.sh BUILD_DIR
# Exit 77 (skipped) when not root: switching to another user needs it.
set -eu
build=$1
if [ "$(id -u)" -ne 0 ] || ! command -v runuser >/dev/null; then
  echo "skipped: needs root and runuser to run as an unprivileged user"
  exit 77
fi
user=nobody

tmp=$(mktemp -d)
cleanup() { chmod -R u+w "$tmp" 2>/dev/null; rm -rf "$tmp"; }
trap cleanup EXIT
chmod 755 "$tmp"
prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
program=$prefix/lib/tesorin

fail() { echo "FAIL: $*" >&2; exit 1; }

# Runs as the user with nothing of this session's environment but a home.
as_user() {
  home=$1; shift
  runuser -u "$user" -- env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen "$@"
}

new_home() {
  mkdir -p "$tmp/$1"
  chown "$user" "$tmp/$1"
  echo "$tmp/$1"
}

check_home() { # home: the database and configuration where a user's files belong
  home=$1
  [ -f "$home/.local/share/Tesorin/TESORINDB.FDB" ] || fail "no database in $home/.local/share/Tesorin"
  owner=$(stat -c %U "$home/.local/share/Tesorin/TESORINDB.FDB")
  [ "$owner" = "$user" ] || fail "the database belongs to $owner"
}

chmod -R a-w "$prefix"
before=$(find "$prefix" | sort | md5sum)

echo "== the tool on a first start"
home=$(new_home plain)
as_user "$home" "$prefix/bin/tesorin-cli" init --sample || fail "init"
check_home "$home"
version=$(as_user "$home" "$prefix/bin/tesorin-cli" version) || fail "version"
echo "version: $version"
[ -n "$version" ] || fail "no version"
as_user "$home" "$prefix/bin/tesorin-cli" report --company 1 --number 1 --year 2024 >"$tmp/report.txt" \
  || fail "report"
[ -s "$tmp/report.txt" ] || fail "empty report"

echo "== the program on a first start (another user's home)"
home=$(new_home program)
# It offers to create the database; pressing its button must create it in this user's folder.
# Started in its own folder, as the menu entry does.
(cd "$program" && as_user "$home" "$program/tesorin" --screenshot "$home/shot.png" --screenshot-click DBCreate_Button) \
  || fail "the program did not start"
[ -s "$home/shot.png" ] || fail "no screenshot"
check_home "$home"
version=$(as_user "$home" "$prefix/bin/tesorin-cli" version) || fail "the program's database cannot be read"
[ "$version" = "$(as_user "$tmp/plain" "$prefix/bin/tesorin-cli" version)" ] || fail "version $version"

[ "$before" = "$(find "$prefix" | sort | md5sum)" ] || fail "files appeared in the program folder"

echo "== the administrator's Tesorin.ini is each user's first configuration"
chmod u+w "$program"
printf '[Config]\nDatabaseName=shared-name.fdb\n' >"$program/Tesorin.ini"
chmod a-w "$program" "$program/Tesorin.ini"
before=$(find "$prefix" | sort | md5sum)
home=$(new_home seeded)
as_user "$home" "$prefix/bin/tesorin-cli" init || fail "init with the administrator's configuration"
[ -f "$home/.local/share/Tesorin/shared-name.fdb" ] || fail "the configured name was not used in the user's folder"
grep -q "shared-name.fdb" "$home/.config/Tesorin/Tesorin.ini" || fail "no user configuration"

after=$(find "$prefix" | sort | md5sum)
[ "$before" = "$after" ] || fail "files appeared in the program folder"
echo "ok"
