#!/usr/bin/env bash
# Installs what building and testing need on a Debian machine. Idempotent: quick when all is there.
set -euo pipefail
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

PKGS=(ninja-build cmake make g++-mingw-w64-i686-posix mingw-w64-i686-dev libz-mingw-w64-dev
      g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev wine64
      wine wine32:i386 xvfb xauth x11-utils openssl python3 python3-pil googletest imagemagick)

need=()
for p in "${PKGS[@]}"; do
  name=${p%%:*}; arch=${p#*:}; [ "$arch" = "$p" ] && arch=""
  q=$name; [ -n "$arch" ] && q="$name:$arch"
  if ! dpkg-query -W -f='${Status}' "$q" 2>/dev/null | grep -q "install ok installed"; then
    need+=("$p")
  fi
done

if [ ${#need[@]} -eq 0 ]; then
  echo "install-deps: everything is installed"
  exit 0
fi

# Runs an apt-get command; while another install or update holds the package
# manager's lock it waits (up to VEL_APT_WAIT_SECONDS, default 600) instead
# of failing at once.
apt_waiting() {
  local waited=0 limit=${VEL_APT_WAIT_SECONDS:-600} step=${VEL_APT_WAIT_STEP:-5} out rc
  while :; do
    rc=0
    out=$($SUDO apt-get -o DPkg::Lock::Timeout="$step" "$@" 2>&1) || rc=$?
    if [ $rc -eq 0 ]; then
      printf '%s\n' "$out"
      return 0
    fi
    if ! grep -qiE "could not get lock|unable to acquire|another process" <<<"$out"; then
      printf '%s\n' "$out" >&2
      return $rc
    fi
    if [ "$waited" -ge "$limit" ]; then
      printf '%s\n' "$out" >&2
      echo "install-deps: the package manager stayed busy for ${limit} s; try again when the other installation has ended" >&2
      return $rc
    fi
    echo "install-deps: the package manager is busy (another installation or update runs); waiting (${waited} of ${limit} s)"
    sleep "$step"
    waited=$((waited + step))
  done
}

echo "install-deps: installing ${need[*]}"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
apt_waiting update -q
apt_waiting install -y -q --no-install-recommends "${need[@]}"
