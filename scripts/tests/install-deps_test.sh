#!/usr/bin/env bash
# install-deps.sh against a stand-in package manager: a busy lock is waited
# for (bounded), other failures end it at once.
set -euo pipefail
script=$(cd "$(dirname "$0")/.." && pwd)/install-deps.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fails=0

# Stand-ins: nothing is installed; apt-get answers "lock busy" as often as
# $work/busy says, then succeeds (or fails with $work/other).
mkdir -p "$work/bin"
cat >"$work/bin/dpkg-query" <<'X'
#!/usr/bin/env bash
echo "unknown ok not-installed"
X
cat >"$work/bin/dpkg" <<'X'
#!/usr/bin/env bash
[ "${1:-}" = --print-foreign-architectures ] && echo i386
exit 0
X
cat >"$work/bin/sudo" <<'X'
#!/usr/bin/env bash
exec "$@"
X
cat >"$work/bin/id" <<'X'
#!/usr/bin/env bash
echo 0
X
cat >"$work/bin/apt-get" <<'X'
#!/usr/bin/env bash
echo "$*" >>"$WORK/calls"
if [ -f "$WORK/other" ]; then echo "E: Unable to locate package nothing" >&2; exit 100; fi
n=$(cat "$WORK/busy" 2>/dev/null || echo 0)
if [ "$n" -gt 0 ]; then
  echo $((n - 1)) >"$WORK/busy"
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)" >&2
  exit 100
fi
exit 0
X
chmod +x "$work/bin/"*
run() { WORK=$work PATH="$work/bin:$PATH" VEL_APT_WAIT_STEP=0 bash "$script" >"$work/out" 2>&1; }
check() { if ! eval "$1"; then echo "FAIL: $2"; cat "$work/out"; fails=$((fails + 1)); fi; }

# Busy three times, then free: it waits and installs.
echo 3 >"$work/busy"; rm -f "$work/calls"
rc=0; VEL_APT_WAIT_SECONDS=600 run || rc=$?
check '[ $rc -eq 0 ]' "a busy package manager is waited for"
check 'grep -q "package manager is busy" "$work/out"' "the wait is announced"
check 'grep -q " install " "$work/calls"' "the packages are installed after the wait"

# Busy for longer than the limit: it gives up with a message.
echo 1000 >"$work/busy"; rm -f "$work/calls"
rc=0; WORK=$work PATH="$work/bin:$PATH" VEL_APT_WAIT_STEP=1 VEL_APT_WAIT_SECONDS=2 \
  bash "$script" >"$work/out" 2>&1 || rc=$?
check '[ $rc -ne 0 ]' "a lock held past the limit fails"
check 'grep -q "stayed busy" "$work/out"' "the give-up is explained"

# Another error is not waited for.
touch "$work/other"; rm -f "$work/calls"
rc=0; VEL_APT_WAIT_SECONDS=600 run || rc=$?
check '[ $rc -ne 0 ]' "other failures end the run"
check '[ "$(wc -l <"$work/calls")" -eq 1 ]' "other failures are not retried"
check '! grep -q "package manager is busy" "$work/out"' "no wait for other failures"

[ $fails -eq 0 ] && echo "install-deps: all checks passed"
exit $fails
