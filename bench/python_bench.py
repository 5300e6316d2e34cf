"""The Python package against the programs, side by side on the same library:

  - the README's design study widened to 1750 cases (350 isolator
    stiffnesses, 5 pulses), by pexmoor-sweep (its whole run, the table to
    /dev/null) and by pexmoor.sweep() (the call), on 1 and on 2 threads;
  - one case's peaks(): the README's worked case by System.peaks() against
    the same call from C (bench/capi_peaks_bench.c), the case's own
    arithmetic, and a case of no steps, the binding's own cost.

Runs alternate between the two sides, and each time is the fastest of its
runs, so that a machine busy with other work weighs on both alike.

    build/venv/bin/python bench/python_bench.py [BUILD_FOLDER [RUNS]]
"""
import os
import subprocess
import sys
import time
from pathlib import Path

build = Path(sys.argv[1] if len(sys.argv) > 1 else "build").resolve()
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
library = build / "libpexmoor.so"
os.environ.setdefault("PEXMOOR_LIBRARY", str(library))  # the library the programs' build made
import ctypes  # noqa: E402

import pexmoor  # noqa: E402
from pexmoor import _capi  # noqa: E402

STUDY = dict(m1="40", k1="400000", m2="12", k2="20000:200000:350:log", zeta="0.05", dur="2ms,5ms,11ms,20ms,50ms",
             amp="20g")
ARGV = [x for name, value in STUDY.items() for x in ("--" + name, value)]


def sweep_program(threads):
    start = time.perf_counter()
    with open(os.devnull, "wb") as sink:
        subprocess.run([str(build / "pexmoor-sweep"), *ARGV, "--threads", str(threads)], stdout=sink,
                       stderr=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def sweep_python(threads):
    start = time.perf_counter()
    table = pexmoor.sweep(threads=threads, **STUDY)
    took = time.perf_counter() - start
    assert table["case"].size == 1750
    return took


print(f"pexmoor {pexmoor.__version__}, library {os.environ['PEXMOOR_LIBRARY']}, fastest of {runs} runs each")
print("\n1750-case study        pexmoor-sweep   pexmoor.sweep()   ratio")
for threads in (1, 2):
    program = python = float("inf")
    for _ in range(runs):
        program = min(program, sweep_program(threads))
        python = min(python, sweep_python(threads))
    print(f"  {threads} thread{'s' if threads > 1 else ' '}             {program:8.3f} s      {python:8.3f} s"
          f"      {python / program:5.3f}")

# One case's peaks, each side the fastest of many short batches (3 calls),
# the sides taking turns: from C in a program of its own; through ctypes
# directly (the arithmetic and ctypes' call); System.peaks(). The worked
# case, and a case of no steps (a duration of 0), whose arithmetic is next
# to nothing: the binding's own cost.
print("\none call of peaks()     from C        ctypes call    System.peaks()    above C")
batch, turns = 3, 80 * runs
for label, dur in (("worked case", 0.011), ("case of no steps", 0.0)):
    system = pexmoor.System.chain(m1=200, k1=5000, m2=50, k2=2000, zeta=0.05, dur=dur, amp=30, units="english")
    out = subprocess.run([str(build / "pexmoor_capi_peaks_bench"), str(batch), str(turns), repr(dur)],
                         capture_output=True, text=True, check=True)
    c_side = float(out.stdout) * 1e-6
    peaks_out, message = _capi.PeaksOut(), ctypes.create_string_buffer(512)
    case, result = ctypes.byref(system._case), ctypes.byref(peaks_out)
    raw = ctypes_side = py_side = float("inf")
    for _ in range(turns):
        start = time.perf_counter()
        for _ in range(batch):
            _capi.lib.pexmoor_peaks(case, result, message, 512)
        ctypes_side = min(ctypes_side, (time.perf_counter() - start) / batch)
        start = time.perf_counter()
        for _ in range(batch):
            system.peaks()
        py_side = min(py_side, (time.perf_counter() - start) / batch)
    print(f"  {label:<20}  {c_side * 1e6:8.2f} us   {ctypes_side * 1e6:8.2f} us    {py_side * 1e6:8.2f} us"
          f"       {(py_side - c_side) * 1e6:6.2f} us")
