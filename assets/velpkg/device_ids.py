"""The sample device's IDs, kept in one place so the generator, the package
check and the device emulator use the same numbers.

The vendor ID is made up for this project; it is not a registered vendor.
"""
import base64
import subprocess

SAMPLE_VID = 0xF47C          # the sample device's USB vendor ID
SAMPLE_PID = 0x47C1          # its product ID (the 47xx family)
SAMPLE_REV = 0x0100          # bcdDevice reported in the hardware ID

# Accepted ID patterns ("X" = any character). The audio interface is MI_00,
# the HID interface MI_03.
USB_PATTERNS = [
    "USB\\VID_F47C&PID_47XX&REV_0100&MI_00",
    "USB\\VID_F47C&PID_48XX&REV_0100&MI_00",
]
HID_PATTERNS = [
    "USB\\VID_F47C&PID_47XX&REV_0100&MI_03",
]

DES_KEY = b"Kq7mPz2w"
DES_IV = bytes(8)


def hardware_id(interface: int, vid: int = SAMPLE_VID, pid: int = SAMPLE_PID,
                rev: int = SAMPLE_REV) -> str:
    """First hardware ID of one interface of the device, as Windows reports it."""
    return "USB\\VID_%04X&PID_%04X&REV_%04X&MI_%02X" % (vid, pid, rev, interface)


def _openssl(args, data: bytes) -> bytes:
    base = ["openssl", "enc", "-des-cbc", "-nosalt", "-K", DES_KEY.hex(), "-iv", DES_IV.hex()] + args
    last = b""
    for cmd in (base + ["-provider", "legacy", "-provider", "default"], base):
        run = subprocess.run(cmd, input=data, capture_output=True)
        if run.returncode == 0:
            return run.stdout
        last = run.stderr
    raise RuntimeError("openssl failed: " + last.decode(errors="replace").strip())


def make_code(pattern: str) -> str:
    """Base64 of the pattern enciphered with DES-CBC under the system key."""
    return base64.b64encode(_openssl(["-e"], pattern.encode("latin-1"))).decode("ascii")


def decode_code(code: str) -> str:
    """The plaintext a code deciphers to, cut at its first zero byte."""
    plain = _openssl(["-d"], base64.b64decode(code, validate=True))
    return plain.split(b"\0", 1)[0].decode("latin-1")


def make_entry(pattern: str) -> str:
    return pattern + "," + make_code(pattern)
