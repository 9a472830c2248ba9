"""Prepares the three benchmark trees. Generated content is seeded, so every
run of the benchmark measures the same bytes."""
import glob
import os
import random
import shutil
import subprocess

MIB = 1 << 20
GIB = 1 << 30


def tree_stats(root):
    files = 0
    size = 0
    for folder, _, names in os.walk(root):
        for n in names:
            files += 1
            size += os.lstat(os.path.join(folder, n)).st_size
    return files, size


def largest_library(limit=None):
    """The largest shared library, or the largest one under limit bytes."""
    best = None
    for p in glob.glob("/usr/lib/x86_64-linux-gnu/*.so*"):
        if os.path.islink(p) or not os.path.isfile(p):
            continue
        size = os.path.getsize(p)
        if limit is not None and size > limit:
            continue
        if best is None or size > best[1]:
            best = (p, size)
    if best is None:
        raise SystemExit("bench: no shared library found in /usr/lib/x86_64-linux-gnu")
    return best[0]


def real_tree(dest, quick):
    """A copy of files nobody here wrote: /usr/include, /usr/share/doc and one
    large shared library (quick: /usr/include and a library of a few MiB).
    Links are dropped: a package holds none, and the peers should not follow
    them either."""
    os.makedirs(dest)
    sources = ["/usr/include"] if quick else ["/usr/include", "/usr/share/doc"]
    for src in sources:
        subprocess.run(["cp", "-a", src, os.path.join(dest, os.path.basename(src))], check=True)
    lib = largest_library(8 * MIB if quick else None)
    os.makedirs(os.path.join(dest, "lib"))
    shutil.copyfile(lib, os.path.join(dest, "lib", os.path.basename(lib)))
    subprocess.run(["find", dest, "(", "-type", "l", "-o", "-type", "p", "-o", "-type", "s", ")", "-delete"],
                   check=True)
    # Packages hold files only; folders left empty would differ after a round trip.
    subprocess.run(["find", dest, "-type", "d", "-empty", "-delete"], check=True)
    return "copy of " + ", ".join(sources) + " and " + lib


def _text_corpus(rng, size):
    words = ["".join(rng.choice("abcdefghijklmnopqrstuvwxyz_") for _ in range(rng.randint(2, 10)))
             for _ in range(2000)]
    out = []
    n = 0
    while n < size:
        line = " ".join(rng.choice(words) for _ in range(rng.randint(3, 12))) + ";\n"
        out.append(line)
        n += len(line)
    return "".join(out).encode()[:size]


def small_files(dest, count):
    """count files of 0 to 4 KiB in nested folders: 9 in 10 are text-like
    (slices of a seeded word corpus), 1 in 10 random bytes."""
    rng = random.Random(6)
    corpus = _text_corpus(rng, 4 * MIB)
    os.makedirs(dest)
    made = set()
    for i in range(count):
        depth = 1 + i % 4
        parts = [f"d{(i // (7 ** k)) % 7:02d}" for k in range(1, depth + 1)]
        folder = os.path.join(dest, *parts)
        if folder not in made:
            os.makedirs(folder, exist_ok=True)
            made.add(folder)
        size = rng.randint(0, 4096)
        if i % 10 == 9:
            data = rng.randbytes(size)
        else:
            start = rng.randint(0, len(corpus) - 4097)
            data = corpus[start:start + size]
        with open(os.path.join(folder, f"f{i:05d}.txt"), "wb") as f:
            f.write(data)
    return f"{count} generated files of 0 to 4 KiB in {len(made)} folders"


def huge_file(dest, size):
    """One file of size bytes: zeros, with a 1 MiB block of random bytes at the
    start of every 64 MiB. Written out in full (not sparse)."""
    rng = random.Random(5)
    os.makedirs(dest)
    zeros = bytes(MIB)
    with open(os.path.join(dest, "huge.bin"), "wb") as f:
        written = 0
        while written < size:
            n = min(MIB, size - written)
            if written % (64 * MIB) == 0:
                f.write(rng.randbytes(n))
            else:
                f.write(zeros[:n])
            written += n
    return f"one generated file of {size / GIB:g} GiB: zeros with 1 MiB of random bytes every 64 MiB"
