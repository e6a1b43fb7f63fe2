#!/usr/bin/env bash
# scripts/setup and the Windows library cache for a user without root, on a
# machine that already has every package: setup asks for root only when it
# has something to install or write, says in one line what to run as root
# when there is no sudo, and writes nothing outside the checkout and the
# user's cache. apt reads a copy of the machine's configuration in the
# scratch folder, so the source entries can be taken away.
source "$(dirname "$0")/scratch_user.sh"

apt_etc="$scratch/etc/apt"
mkdir -p "$apt_etc/sources.list.d" "$apt_etc/apt.conf.d" "$apt_etc/preferences.d"
# Its entries and settings; not its keys or credentials.
for d in sources.list.d apt.conf.d preferences.d; do
  cp -r "/etc/apt/$d/." "$apt_etc/$d/" 2>/dev/null || true
done
[ -f /etc/apt/sources.list ] && cp /etc/apt/sources.list "$apt_etc/"
printf 'Dir::Etc "%s";\n' "$apt_etc" >"$scratch/apt.conf"

with_deb_src() {
  rm -f "$apt_etc/sources.list.d/corvane-deb-src.sources"
  printf 'Types: deb-src\nURIs: http://deb.example/debian\nSuites: bookworm\nComponents: main\n' \
    >"$apt_etc/sources.list.d/test-src.sources"
}
without_deb_src() {
  rm -f "$apt_etc/sources.list.d/test-src.sources" "$apt_etc/sources.list.d/corvane-deb-src.sources"
  sed -i '/^deb-src /d' "$apt_etc/sources.list" 2>/dev/null || true
  for f in "$apt_etc"/sources.list.d/*.sources; do
    [ -e "$f" ] && sed -i '/^Types:/s/ *deb-src//; /^Types: *$/d' "$f"
  done
  # One plain package entry to copy from, whatever the machine has.
  printf 'deb [arch=amd64] http://deb.example/debian bookworm main contrib\n' >>"$apt_etc/sources.list"
}

# A sudo that only records what it was asked to do; "install" (of the
# source entry) is done, since the scratch copy is the user's own.
mkdir -p "$scratch/bin"
cat >"$scratch/bin/sudo" <<SH
#!/bin/sh
echo "\$*" >>"$scratch/home/sudo-calls"
[ "\$1" = install ] && exec "\$@"
exit 0
SH
chmod 755 "$scratch/bin/sudo"
no_sudo() { mv "$scratch/bin/sudo" "$scratch/sudo.off"; }
has_sudo() { mv "$scratch/sudo.off" "$scratch/bin/sudo"; }

# Everything the user wrote besides the scratch checkout and the apt copy:
# in its home, and (as an id that owns nothing) in the folders anyone may
# write to.
written() {
  find "$scratch/home" -mindepth 1 ! -name sudo-calls
  if [ "$(id -u)" -eq 0 ]; then
    find /tmp /var/tmp /dev/shm /run/lock -path "$scratch" -prune -o -user "$test_uid" -print 2>/dev/null || true
  fi
}

run_setup() {  # [VAR=value...] [--run]: stdout+stderr to $scratch/out, status to $rc
  rm -f "$scratch/home/sudo-calls"
  rc=0
  as_user APT_CONFIG="$scratch/apt.conf" "$@" >"$scratch/out" 2>&1 || rc=$?
}

# The machine is meant to have every package (scripts/test runs setup as
# root first); anything setup would install must really be missing.
with_deb_src
run_setup "$checkout/scripts/setup"
if grep -q '^apt-get install' "$scratch/home/sudo-calls" 2>/dev/null; then
  for p in $(sed -n 's/^apt-get install .*--no-install-recommends //p' "$scratch/home/sudo-calls"); do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" &&
      fail "setup would install $p, which is installed"
  done
  echo "SKIP: this machine lacks packages setup installs: run scripts/setup as root first"
  exit 77
fi
if grep -q '^localedef' "$scratch/home/sudo-calls" 2>/dev/null && ! locale -a | grep -qi '^zh_TW\.utf-\?8$'; then
  echo "SKIP: this machine lacks the zh_TW.UTF-8 locale: run scripts/setup as root first"
  exit 77
fi

echo "every package and a source entry: nothing to do, no root asked"
[ $rc -eq 0 ] || fail "setup exited $rc: $(cat "$scratch/out")"
[ ! -s "$scratch/out" ] || fail "setup printed: $(cat "$scratch/out")"
[ ! -e "$scratch/home/sudo-calls" ] || fail "setup asked for root: $(cat "$scratch/home/sudo-calls")"
[ -z "$(written)" ] || fail "setup wrote: $(written)"

echo "no source entry, the Linux build only: the entry is not needed"
without_deb_src
before="$(cd "$apt_etc" && find . -type f -exec md5sum {} + | sort)"
for args in "CORVANE_WINDOWS=0 $checkout/scripts/setup" "$checkout/scripts/setup --run"; do
  # shellcheck disable=SC2086
  run_setup $args
  [ $rc -eq 0 ] || fail "$args exited $rc: $(cat "$scratch/out")"
  [ ! -e "$scratch/home/sudo-calls" ] || fail "$args asked for root: $(cat "$scratch/home/sudo-calls")"
done
[ "$before" = "$(cd "$apt_etc" && find . -type f -exec md5sum {} + | sort)" ] || fail "the apt entries changed"

echo "no source entry, the Windows build wanted, no sudo: one line saying what to run as root"
no_sudo
run_setup "$checkout/scripts/setup"
has_sudo
[ $rc -ne 0 ] || fail "setup succeeded without the source entry it needs"
[ "$(wc -l <"$scratch/out")" -eq 1 ] || fail "setup said more than one line: $(cat "$scratch/out")"
grep -q "deb-src entry.*run as root: CORVANE_WINDOWS=1 .*/scripts/setup$" "$scratch/out" ||
  fail "setup did not say what to run as root: $(cat "$scratch/out")"
[ "$before" = "$(cd "$apt_etc" && find . -type f -exec md5sum {} + | sort)" ] || fail "the apt entries changed"

echo "no source entry, the Windows build wanted, sudo: the entry is copied from the package entries"
chown "$test_uid" "$apt_etc/sources.list.d"
run_setup "$checkout/scripts/setup"
[ $rc -eq 0 ] || fail "setup exited $rc: $(cat "$scratch/out")"
grep -q "^install -m 644 .* $apt_etc/sources.list.d/corvane-deb-src.sources$" "$scratch/home/sudo-calls" ||
  fail "setup did not ask root to write the source entry: $(cat "$scratch/home/sudo-calls")"
grep -qx "apt-get update -qq" "$scratch/home/sudo-calls" || fail "setup did not update apt's lists"
! grep -q "apt-get install" "$scratch/home/sudo-calls" || fail "setup installed packages"
grep -Pzq 'Types: deb-src\nURIs: http://deb.example/debian\nSuites: bookworm\nComponents: main contrib\n' \
  "$apt_etc/sources.list.d/corvane-deb-src.sources" || fail "the source entry is not a copy of the package entry"

echo "the Windows library cache: the user's own unless told otherwise"
deps="$checkout/scripts/windows-deps"
[ "$(as_user "$deps" --print-cache)" = "$scratch/home/.cache/corvane-windows" ] || fail "default cache"
[ "$(as_user XDG_CACHE_HOME="$scratch/xdg" "$deps" --print-cache)" = "$scratch/xdg/corvane-windows" ] ||
  fail "XDG_CACHE_HOME is not followed"
[ "$(as_user CORVANE_WINDOWS_CACHE="$scratch/mine" XDG_CACHE_HOME="$scratch/xdg" "$deps" --print-cache)" = "$scratch/mine" ] ||
  fail "CORVANE_WINDOWS_CACHE does not win"
if [ -w /var/cache ]; then
  [ "$(env -u CORVANE_WINDOWS_CACHE "$deps" --print-cache)" = /var/cache/corvane-windows ] ||
    fail "a user who may write /var/cache does not share the machine's cache"
fi
[ -z "$(written)" ] || fail "asking for the cache wrote: $(written)"
echo "ok"
