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

echo "install-deps: installing ${need[*]}"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${need[@]}"
