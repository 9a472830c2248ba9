"""Runs one command and reports what /usr/bin/time -v would: wall time, user
and system CPU time (from wait4(), so threads and waited-for children count)
and peak resident memory, with a finer wall clock."""
import os
import statistics
import subprocess
import tempfile
import time


class Sample:
    def __init__(self, wall, user, system, rss_kib):
        self.wall = wall
        self.cpu = user + system
        self.user = user
        self.system = system
        self.rss = rss_kib * 1024  # bytes


def run_once(argv, cwd=None, log=None):
    """Runs argv with stdin closed and output into log (or /dev/null); raises
    RuntimeError with the tail of the log when it fails.

    The peak resident memory comes from /usr/bin/time: a child forked from
    this Python process would report Python's own memory as its peak."""
    out = open(log, "wb") if log else open(os.devnull, "wb")
    fd, rss_file = tempfile.mkstemp(prefix="bench-rss-")
    os.close(fd)
    try:
        start = time.perf_counter()
        proc = subprocess.Popen(["/usr/bin/time", "-q", "-o", rss_file, "-f", "%M"] + argv, cwd=cwd,
                                stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)
        _, status, usage = os.wait4(proc.pid, 0)  # the command's CPU time counts in time's
        wall = time.perf_counter() - start
        proc.returncode = os.waitstatus_to_exitcode(status)
        with open(rss_file) as f:
            text = f.read().split()
        rss_kib = int(text[-1]) if text and text[-1].isdigit() else 0
    finally:
        out.close()
        os.remove(rss_file)
    if proc.returncode != 0:
        tail = ""
        if log:
            with open(log, "rb") as f:
                tail = f.read()[-2000:].decode(errors="replace")
        raise RuntimeError(f"{' '.join(argv)} exited with {proc.returncode}\n{tail}")
    return Sample(wall, usage.ru_utime, usage.ru_stime, rss_kib)


class Series:
    """The samples of one contender on one input."""

    def __init__(self, name):
        self.name = name
        self.samples = []

    def add(self, s):
        self.samples.append(s)

    def median(self, field):
        return statistics.median(getattr(s, field) for s in self.samples)

    def max(self, field):
        return max(getattr(s, field) for s in self.samples)

    def spread(self, field):
        values = [getattr(s, field) for s in self.samples]
        return min(values), max(values)
