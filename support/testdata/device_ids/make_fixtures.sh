#!/usr/bin/env bash
# Regenerates DeviceIdFixtures.ini: named device-ID entries made with
# support/tools/make_device_id.py (openssl DES-CBC), read by the support tests.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
make="/usr/bin/python3 $here/../../tools/make_device_id.py"
out="$here/DeviceIdFixtures.ini"

entry() { printf '%s=%s\n' "$1" "$($make "$2")"; }

{
  echo "; Made by make_fixtures.sh - do not edit by hand."
  echo "[Entries]"
  entry UsbMi00      'USB\VID_1D9C&PID_47XX&REV_0100&MI_00'
  entry UsbMi03      'USB\VID_1D9C&PID_47XX&REV_0100&MI_03'
  entry Usb4711      'USB\VID_1D9C&PID_4711&REV_0100&MI_00'
  entry UsbLower     'usb\vid_1d9c&pid_47xx&rev_0100&mi_00'
  entry UsbLowerX    'USB\VID_1D9C&PID_47xx&REV_0100&MI_00'
  entry Hid4701      'HID\VID_1D9C&PID_4701'
  entry Hid48A5      'HID\VID_1D9C&PID_48A5'
  entry CutPid       'USB\VID_1D9C&PID_4'
  entry Short        'A'
  entry Block8       'ABCDEFGH'
  # 1,015 characters: 1,016 enciphered bytes, a 1,356-character code (fits);
  # 1,016 characters: 1,024 bytes, a 1,368-character code (too long).
  entry Long1015     "$(printf 'L%.0s' $(seq 1015))"
  entry Long1016     "$(printf 'L%.0s' $(seq 1016))"
  # Zero bytes enciphered after the pattern: the text ends at the first one.
  printf 'TrailingZeros=%s,%s\n' 'USB\VID_1D9C&PID_47XX&REV_0100&MI_00' \
    "$(printf 'USB\\VID_1D9C&PID_47XX&REV_0100&MI_00\0\0\0' | $make --code-only)"
  # The right pattern enciphered under another key.
  printf 'WrongKey=%s,%s\n' 'USB\VID_1D9C&PID_47XX&REV_0100&MI_00' \
    "$(printf '%s' 'USB\VID_1D9C&PID_47XX&REV_0100&MI_00' |
       openssl enc -des-cbc -e -nosalt -K "$(printf 'WrongKey' | od -An -tx1 | tr -d ' \n')" \
         -iv 0000000000000000 -provider legacy -provider default | base64 -w0)"
} > "$out"
echo "wrote $out"
