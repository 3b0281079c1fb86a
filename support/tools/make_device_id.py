#!/usr/bin/python3
"""Makes device-ID entries ("pattern,code") for the USB_VID_PID / HID_VID_PID
sections of AudioConfig.cfg and AudioEffect.cfg.

The code is the pattern's characters as 8-bit bytes, enciphered with DES-CBC
(key "Kq7mPz2w", eight zero bytes as IV, PKCS#5 padding) and Base64-encoded.
The programs accept an entry only when its code deciphers back to its pattern.

Usage:
    make_device_id.py PATTERN [PATTERN ...]   one entry line per pattern
    make_device_id.py < patterns.txt          one pattern per input line
    make_device_id.py --code-only PATTERN     print the code alone
    make_device_id.py --key VidPid P1 P2      print "VidPid1=P1,code" lines, ready
                                              for a [USB_VID_PID] section

Needs the openssl command (OpenSSL 1.1 or 3; with 3 the legacy provider is
loaded for DES).
"""
import subprocess
import sys

KEY = b"Kq7mPz2w"
IV = bytes(8)


def _openssl_des_cbc(data: bytes) -> bytes:
    base = ["openssl", "enc", "-des-cbc", "-e", "-nosalt",
            "-K", KEY.hex(), "-iv", IV.hex()]
    attempts = [base + ["-provider", "legacy", "-provider", "default"], base]
    last_error = b""
    for cmd in attempts:
        try:
            run = subprocess.run(cmd, input=data, capture_output=True)
        except FileNotFoundError:
            sys.exit("make_device_id: the openssl command is not installed")
        if run.returncode == 0 and run.stdout:
            return run.stdout
        last_error = run.stderr
    sys.exit("make_device_id: openssl failed: " + last_error.decode(errors="replace").strip())


def make_code(pattern: str) -> str:
    """Base64 code of one ID pattern."""
    import base64
    try:
        data = pattern.encode("latin-1")
    except UnicodeEncodeError:
        sys.exit("make_device_id: the pattern must be 8-bit text: %r" % pattern)
    return base64.b64encode(_openssl_des_cbc(data)).decode("ascii")


def make_entry(pattern: str) -> str:
    if "," in pattern:
        sys.exit("make_device_id: a pattern cannot contain a comma: %r" % pattern)
    pattern = pattern.strip(" ")
    if not pattern:
        sys.exit("make_device_id: empty pattern")
    return pattern + "," + make_code(pattern)


def main(argv):
    code_only = False
    key_prefix = None
    while argv and argv[0].startswith("-"):
        if argv[0] in ("-h", "--help"):
            print(__doc__.strip())
            return 0
        if argv[0] == "--code-only":
            code_only, argv = True, argv[1:]
        elif argv[0] == "--key" and len(argv) > 1:
            key_prefix, argv = argv[1], argv[2:]
        else:
            sys.exit("make_device_id: unknown option %s (see --help)" % argv[0])
    patterns = argv if argv else [l.rstrip("\r\n") for l in sys.stdin if l.strip(" \r\n")]
    for n, p in enumerate(patterns, 1):
        line = make_code(p.strip(" ")) if code_only else make_entry(p)
        print(line if key_prefix is None else "%s%d=%s" % (key_prefix, n, line))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
