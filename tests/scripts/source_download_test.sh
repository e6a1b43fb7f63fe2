#!/usr/bin/env bash
# scripts/windows-deps and a source download that fails: a version the
# archive answers "404 Not Found" for is remembered as unavailable and an
# older one taken; a failed download for any other reason (here the network
# is down) stops the run, says what failed and is tried again on the next
# run, which then gets it. apt is replaced by fakes; run as an unprivileged
# user, so the sources land in that user's own cache.
source "$(dirname "$0")/scratch_user.sh"

mkdir -p "$scratch/bin"
# Every package offers 1.0-2 (the one the Linux build links) and 1.0-1.
cat >"$scratch/bin/dpkg-query" <<'SH'
#!/bin/sh
echo 1.0-2
SH
cat >"$scratch/bin/apt-cache" <<'SH'
#!/bin/sh
[ "$1" = showsrc ] || exit 100
printf 'Package: %s\nVersion: 1.0-1\n\nPackage: %s\nVersion: 1.0-2\n\n' "$3" "$3"
SH
# libpng1.6 1.0-2 is listed but gone from the archive; imagemagick 1.0-2
# cannot be fetched while the network is down.
cat >"$scratch/bin/apt-get" <<SH
#!/bin/sh
echo "\$*" >>"$scratch/home/apt-get-calls"
spec="\$4"
case "\$spec" in
  libpng1.6=1.0-2)
    echo "Err:1 http://deb.example/debian-security bookworm-security/main libpng1.6 1.0-2 (dsc)"
    echo "  404  Not Found [IP: 192.0.2.1 80]"
    echo "E: Failed to fetch http://deb.example/debian-security/pool/updates/main/libp/libpng1.6/libpng1.6_1.0-2.dsc  404  Not Found [IP: 192.0.2.1 80]"
    echo "E: Failed to fetch some archives."
    exit 100 ;;
  imagemagick=1.0-2)
    if [ -e "$scratch/offline" ]; then
      echo "Err:1 http://deb.example/debian-security bookworm-security/main imagemagick 1.0-2 (dsc)"
      echo "  Temporary failure resolving 'deb.example'"
      echo "E: Failed to fetch http://deb.example/debian-security/pool/updates/main/i/imagemagick/imagemagick_1.0-2.dsc  Temporary failure resolving 'deb.example'"
      echo "E: Failed to fetch some archives."
      exit 100
    fi ;;
esac
touch "\${spec%%=*}_\${spec#*=}.dsc"
SH
chmod 755 "$scratch/bin"/*
cache="$scratch/home/.cache/corvane-windows"

echo "first run, the network down"
touch "$scratch/offline"
rc=0
as_user "$checkout/scripts/windows-deps" --print >"$scratch/out" 2>"$scratch/err" || rc=$?
cat "$scratch/err"
[ $rc -ne 0 ] || fail "the run succeeded without imagemagick's sources"
grep -q "imagemagick 1.0-2 failed" "$scratch/err" || fail "the failing package is not named"
grep -q "Temporary failure resolving 'deb.example'" "$scratch/err" || fail "what failed is not said"
grep -q "deb-src" "$scratch/err" && fail "a missing deb-src entry is blamed"
[ "$(cat "$cache/sources/unavailable")" = "libpng1.6=1.0-2" ] ||
  fail "unavailable lists: $(cat "$cache/sources/unavailable")"
[ -f "$cache/sources/libpng1.6/1.0-1/.complete" ] || fail "the older libpng1.6 was not taken"

echo "second run, the network back"
rm "$scratch/offline" "$scratch/home/apt-get-calls"
rc=0
as_user "$checkout/scripts/windows-deps" --print >"$scratch/out" 2>"$scratch/err" || rc=$?
cat "$scratch/err"
[ $rc -eq 0 ] || fail "the second run failed"
case "$(cat "$scratch/out")" in
  "$cache"/*libpng1.6-1.0-1_*imagemagick-1.0-2_*) ;;
  *) fail "the second run chose $(cat "$scratch/out")" ;;
esac
[ "$(cat "$scratch/home/apt-get-calls")" = "source -q --download-only imagemagick=1.0-2" ] ||
  fail "the second run downloaded: $(cat "$scratch/home/apt-get-calls")"
[ -f "$cache/sources/imagemagick/1.0-2/imagemagick_1.0-2.dsc" ] || fail "imagemagick's sources are not kept"
echo ok
