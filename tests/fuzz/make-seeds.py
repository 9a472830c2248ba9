#!/usr/bin/env python3
"""Writes the fuzzer's seed corpus: small valid packages and damaged ones.

Usage: tests/fuzz/make-seeds.py [FOLDER]   (default: tests/fuzz/seeds)

Each seed is a whole package file: a tiny stand-in for the program image, the
entries, the entry-block length, the folder text, its length and the
signature. The output is deterministic, so the committed seeds can be rebuilt.
"""
import os
import struct
import sys
import zlib

IMAGE = b"MZ\x90\x00fuzz-image\x00"
SIG = b"\x95\x24\x9A\x50"
BASE = b"C:\\src\\pkg"
ZH = "中文".encode("gbk")


def le32(v):
    return struct.pack("<i", v)


def z(data, level=9):
    return zlib.compress(data, level)


def package(entries, text=b"C:\\dest;" + BASE, count=None, block=None, textlen=None, sig=SIG, image=IMAGE):
    """entries: (name, stream) pairs, or (name, stream, C override, L override)."""
    body = b""
    for e in entries:
        name, stream = e[0], e[1]
        c = e[2] if len(e) > 2 and e[2] is not None else len(stream)
        l = e[3] if len(e) > 3 and e[3] is not None else len(name)
        body += le32(c) + le32(l) + name + stream
    k = len(entries) if count is None else count
    b = 4 + len(body) if block is None else block
    n = len(text) if textlen is None else textlen
    return image + le32(k) + body + le32(b) + text + le32(n) + sig


def f(rel, data, base=BASE, level=9):
    return (base + b"\\" + rel, z(data, level))


def seeds():
    hello = f(b"readme.txt", b"hello\r\n")
    yield "valid-one-file", package([hello])
    yield "valid-tree", package([
        hello,
        f(b"sub\\deep\\" + ZH + b".txt", "内容".encode("gbk")),
        f(b"empty.dat", b""),
        f(b"sub\\big.bin", bytes(range(256)) * 16),
    ])
    yield "valid-empty-package", package([])
    yield "valid-no-folder-text", package([], text=b"", textlen=0)
    yield "valid-users-file-asked", package([f(b"a.txt", b"replacement"), f(b"b.txt", b"b")])
    yield "valid-same-name-twice", package([f(b"x\\same.txt", b"one"), f(b"x\\same.txt", b"two")])
    yield "valid-case-differs", package([f(b"Name.txt", b"upper"), f(b"name.TXT", b"lower")])
    yield "valid-trail-byte-5c", package([f(b"\x95\x5c\\x.txt", b"dbcs")])
    yield "valid-empty-base", package([(b"\\top.txt", z(b"t"))], text=b"D:\\d;")
    yield "valid-two-semicolons", package([(b"C:\\a;b\\x", z(b"x"))], text=b"C:\\d;C:\\a;b")
    yield "valid-nul-in-name", package([(BASE + b"\\n.txt\x00junk", z(b"n"))])
    yield "valid-stored-level0", package([f(b"stored.bin", b"s" * 300, level=0)])
    yield "valid-zeros-64k", package([f(b"zeros.bin", bytes(65536))])
    yield "valid-count-smaller", package([hello, f(b"skipped.txt", b"s")], count=1)
    yield "valid-junk-after-stream", package([(BASE + b"\\j.txt", z(b"j") + b"junk")])
    yield "valid-truncated-stream", package([(BASE + b"\\t.txt", z(b"t" * 1000)[:-4])])

    yield "bad-adler", package([hello, (BASE + b"\\bad.txt", z(b"x")[:-1] + b"\x00")])
    yield "bad-header", package([(BASE + b"\\h.txt", b"\x00\x00" + z(b"h")[2:])])
    yield "bad-no-signature", package([hello], sig=b"\x00\x00\x00\x00")
    yield "bad-count-past-end", package([hello], count=3)
    yield "bad-count-negative", package([hello], count=-1)
    yield "bad-name-length-negative", package([hello + (None, -1)])
    yield "bad-name-length-huge", package([hello + (None, 0x7FFFFFF0)])
    yield "bad-stream-length-zero", package([hello + (0,)])
    yield "bad-stream-length-huge", package([hello + (0x7FFFFFFF,)])
    yield "bad-block-zero", package([hello], block=0)
    yield "bad-block-huge", package([hello], block=0x7FFFFFF0)
    yield "bad-text-length-huge", package([hello], textlen=0x7FFFFFF0)
    yield "bad-text-length-negative", package([hello], textlen=-8)
    for i, rel in enumerate([b"..\\up.txt", b"a\\..\\..\\up", b"C:x", b"a:b", b"f::$DATA",
                             b"\\\\server\\share\\x", b"\\\\?\\C:\\x", b"\\\\.\\x", b"CON",
                             b"nul.txt", b"x.", b"x ", b"a\\\\b", b"a/b", b"com1 .log"]):
        yield "bad-name-%02d" % i, package([hello, f(rel, b"evil")])
    yield "bad-name-outside-base", package([(b"D:\\elsewhere\\x", z(b"x"))])
    yield "bad-name-equals-base", package([(BASE, z(b"x"))])
    yield "bad-name-prefix-of-base", package([(BASE[:-1], z(b"x"))])
    yield "tiny-tail-only", SIG
    yield "tiny-zero-tail", b"MZ" + bytes(12)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "seeds")
    os.makedirs(out, exist_ok=True)
    for name, data in seeds():
        with open(os.path.join(out, name + ".pkg"), "wb") as fh:
            fh.write(data)


if __name__ == "__main__":
    main()
