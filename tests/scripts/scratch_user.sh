# Shared by the tests of scripts/: a scratch folder, removed at exit, and a
# way to run a command there as an unprivileged user. Sourced.
#
# Run as root (as CI is), the command runs under a user id no account owns,
# so every file it manages to write is found by that owner; run as anyone
# else, it runs as that user. The scripts under test are copied into the
# scratch folder, so a checkout the user cannot read does not matter.
set -euo pipefail

scratch="$(mktemp -d "${TMPDIR:-/tmp}/corvane-script-test.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
if [ "$(id -u)" -eq 0 ]; then
  test_uid=$((61000 + $$ % 3000))
else
  test_uid="$(id -u)"
fi
checkout="$scratch/checkout"
mkdir -p "$checkout" "$scratch/home"
cp -r "$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts" "$checkout/"
chown -R "$test_uid:$test_uid" "$scratch/home"

# A folder of commands: everything on the usual path but sudo, so the test
# decides whether there is one.
tools="$scratch/tools"
mkdir -p "$tools"
for d in /usr/local/sbin /usr/local/bin /usr/sbin /usr/bin /sbin /bin; do
  for f in "$d"/*; do
    name="${f##*/}"
    [ "$name" = sudo ] || [ -e "$tools/$name" ] || ln -s "$f" "$tools/$name"
  done
done

# as_user COMMAND...: runs COMMAND as the unprivileged user with the scratch
# home, its own tools first on the path.
as_user() {
  local -a env=(env -u XDG_CACHE_HOME -u CORVANE_WINDOWS_CACHE -u CORVANE_WINDOWS -u APT_CONFIG HOME="$scratch/home" PATH="$scratch/bin:$tools" LC_ALL=C)
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid="$test_uid" --regid="$test_uid" --clear-groups "${env[@]}" "$@"
  else
    "${env[@]}" "$@"
  fi
}

fail() { echo "FAIL: $*" >&2; exit 1; }
