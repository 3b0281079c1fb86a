"""INI text as the programs read it: 8-bit (Windows-1252) or UTF-16LE with
a byte-order mark, CR LF line ends."""
import codecs


def encode_text(text: str, encoding: str) -> bytes:
    text = text.replace("\r\n", "\n").replace("\n", "\r\n")
    if encoding == "utf-16le":
        return codecs.BOM_UTF16_LE + text.encode("utf-16-le")
    return text.encode("cp1252")


def decode_bytes(data: bytes):
    """(text, encoding name) of an INI file's bytes."""
    if data.startswith(codecs.BOM_UTF16_LE):
        return data[2:].decode("utf-16-le"), "utf-16le"
    if data.startswith(codecs.BOM_UTF16_BE):
        return data[2:].decode("utf-16-be"), "utf-16be"
    if data.startswith(codecs.BOM_UTF8):
        return data[3:].decode("utf-8"), "utf-8"
    return data.decode("cp1252"), "cp1252"


def parse(text: str):
    """Sections in file order; each an ordered list of (key, value).
    Returns dict section -> dict key -> value (first occurrence wins, as with
    the Windows profile functions) and the raw ordered pairs."""
    sections, pairs = {}, {}
    current = None
    for raw in text.splitlines():
        line = raw.strip()
        if not line or line.startswith(";"):
            continue
        if line.startswith("[") and line.endswith("]"):
            current = line[1:-1]
            sections.setdefault(current, {})
            pairs.setdefault(current, [])
            continue
        if current is None or "=" not in line:
            continue
        k, v = line.split("=", 1)
        k, v = k.strip(), v.strip()
        pairs[current].append((k, v))
        sections[current].setdefault(k, v)
    return sections, pairs


def read(path):
    with open(path, "rb") as f:
        text, _enc = decode_bytes(f.read())
    return parse(text)[0]


def build(sections):
    """INI text from [(section, [(key, value), ...]), ...]."""
    out = []
    for name, items in sections:
        if out:
            out.append("")
        out.append("[%s]" % name)
        out.extend("%s=%s" % (k, v) for k, v in items)
    return "\r\n".join(out) + "\r\n"
