"""Ctrl+C and the progress of long work: a sweep inside cases of billions of
steps, a design while it refines its answer. A SIGINT stops either within a
second or so with KeyboardInterrupt, and one that comes as the library ends
is not lost."""
import ctypes
import os
import signal
import subprocess
import sys
import textwrap
import time

import pytest

import pexmoor

# Cases of 1.8e9 steps: a pulse of 60 ns and ten periods of mode 1, the
# better part of a minute each.
LONG_CASES = dict(m1=40, k1=4e5, m2=12, k2="50000,50001", zeta=0.05, dur=6e-8, amp="20g")
# A grid of three cases of 8e7 steps, then a score more of them to refine the
# best between grid values: the refining is the longer part by far.
LONG_REFINING = dict(m1=40, k1=4e5, m2=12, k2="40000:60000:3", zeta=0.05, dur=1.35e-6, amp="20g", best="acc2")
GRID_CASES = 3

# What the child runs, and the line it writes when the SIGINT may come.
INTERRUPTED = [
    pytest.param(f"pexmoor.sweep(threads=2, **{LONG_CASES!r})", "started", id="sweep-inside-long-cases"),
    pytest.param(f"pexmoor.design(threads=1, best='acc2', **{LONG_CASES!r})", "started", id="design-inside-grid"),
    pytest.param(f"pexmoor.System.chain(**{dict(LONG_CASES, k2=50000)!r}).peaks()", "started",
                 id="peaks-of-a-long-case"),
    pytest.param(f"pexmoor.design(threads=2, progress=refining, **{LONG_REFINING!r})", "refining",
                 id="design-while-refining"),
]


@pytest.mark.parametrize("call, ready", INTERRUPTED)
def test_ctrl_c_stops_long_work_soon(call, ready):
    script = textwrap.dedent(f"""
        import sys, pexmoor
        said = False
        def refining(done, total):
            global said
            if total > {GRID_CASES} and not said:
                print("refining", flush=True)
                said = True
        print("started", flush=True)
        try:
            {call}
            print("finished", flush=True)
        except KeyboardInterrupt:
            print("interrupted", flush=True)
    """)
    child = subprocess.Popen([sys.executable, "-c", script], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             start_new_session=True)
    try:
        for line in child.stdout:
            if line.decode().strip() == ready:
                break
        time.sleep(1.0 if ready == "started" else 0.5)
        asked = time.monotonic()
        child.send_signal(signal.SIGINT)
        rest, errors = child.communicate(timeout=120)
        took = time.monotonic() - asked
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()
    assert rest.decode().split() == ["interrupted"], errors.decode()
    assert took < 5


def test_progress_is_called_while_the_design_refines():
    totals = []

    def progress(done, total):
        totals.append((done, total))

    answer = pexmoor.design(threads=2, progress=progress, **dict(LONG_REFINING, dur=2.7e-5))
    assert answer["refined_cases"] > 0
    assert max(total for _, total in totals) > GRID_CASES


class LateSignal:
    """The library, with a SIGINT that comes once its work is done and
    before the call returns."""

    def __init__(self, lib):
        self.lib = lib

    def __getattr__(self, name):
        function = getattr(self.lib, name)
        if name not in ("pexmoor_sweep", "pexmoor_answer"):
            return function

        def late(*args):
            status = function(*args)
            os.kill(os.getpid(), signal.SIGINT)
            return status

        return late


@pytest.mark.parametrize("work", [
    pytest.param(lambda: pexmoor.sweep(m1=40, k1=4e5, m2=12, k2="20000,60000", zeta=0.05, dur="11ms", amp="20g"),
                 id="sweep"),
    pytest.param(lambda: pexmoor.design(m1=40, k1=4e5, m2=12, k2="20000,60000", zeta=0.05, dur="11ms", amp="20g",
                                        best="acc2"), id="design"),
])
def test_a_ctrl_c_as_the_work_ends_is_not_lost(monkeypatch, work):
    if signal.getsignal(signal.SIGINT) is not signal.default_int_handler:
        pytest.skip("SIGINT is not Python's own Ctrl+C here")
    monkeypatch.setattr(pexmoor, "lib", LateSignal(pexmoor.lib))
    with pytest.raises(KeyboardInterrupt):
        work()


def test_a_long_cases_peaks_are_those_of_the_library_call():
    # 1.2e7 steps: past the length from which peaks() is computed as a
    # sweep of one case, which Ctrl+C reaches.
    box = pexmoor.System.chain(**dict(LONG_CASES, k2=50000, dur=9e-6))
    assert box.time_grid().nt > 10_000_000
    out = pexmoor._capi.PeaksOut()
    message = ctypes.create_string_buffer(512)
    assert pexmoor.lib.pexmoor_peaks(ctypes.byref(box._case), ctypes.byref(out), message, 512) == 0
    peaks = box.peaks()
    assert peaks["status"] == "ok" and peaks == pexmoor._peaks_dict(out)
