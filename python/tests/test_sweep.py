"""Studies from Python against pexmoor-sweep's tables, bit for bit, and the
errors of both alike."""
import csv
import io
import os
import signal
import subprocess
import sys
import textwrap
import time

import numpy as np
import pytest

import pexmoor
from conftest import README_STUDY, keywords, run

STUDIES = [
    pytest.param(README_STUDY, id="readme"),
    pytest.param(["--english", "--m11", "200", "--m12", "0", "--m22", "50", "--k11", "7000", "--k12", "-2000",
                  "--k22", "1000:3000:3", "--zeta1", "0.05", "--zeta2", "0.02", "--dur", "0,11ms,1e30",
                  "--amp", "30,2g"], id="english-matrices-with-refusals"),
    pytest.param(["--m1", "40", "--k1", "400000", "--m2", "12", "--k2", "60000", "--zeta", "0.05",
                  "--dur", "6ms,11ms", "--drop", "76cm", "--rebound", "0.5"], id="drop"),
    pytest.param(["--english", "--m1", "80", "--k1", "2000", "--m2", "25", "--k2", "400", "--zeta", "0.05",
                  "--dv", "150in/s", "--dur", "6ms:20ms:3"], id="english-velocity-change"),
]


def table_of(sweep_exe, argv, tmp_path):
    done = run([sweep_exe, *argv, "--threads", "2"], tmp_path)
    assert done.returncode == 0, done.stderr
    return list(csv.DictReader(io.StringIO(done.stdout.decode())))


@pytest.mark.parametrize("argv", STUDIES)
def test_sweep_is_the_table_bit_for_bit(tmp_path, sweep_exe, argv):
    rows = table_of(sweep_exe, argv, tmp_path)
    options, units = keywords(argv)
    table = pexmoor.sweep(units=units, **options)
    assert list(table) == list(rows[0])
    for name, column in table.items():
        assert len(column) == len(rows)
        want = [row[name] for row in rows]
        if column.dtype.kind in "US":
            assert column.tolist() == want, name
        elif column.dtype.kind in "iu":
            assert column.tolist() == [int(v) for v in want], name
        else:
            got = column.view(np.uint64)
            assert np.array_equal(got, np.array([float(v) for v in want]).view(np.uint64)) or \
                all(str(g) == str(float(w)) for g, w in zip(column.tolist(), want)), name


def test_a_drop_gives_each_duration_its_amplitude():
    # 76 cm, no rebound: dV = sqrt(2 x 9.80665 x 0.76) = 3.860843 m/s; at
    # 11 ms amp = pi dV / 0.022 = 551.3271 m/sec^2 (56.21972 G), worked out by hand.
    box = pexmoor.System.chain(m1=40, k1=4e5, m2=12, k2=6e4, zeta=0.05, dur="11ms", drop="76cm")
    assert box.case["amp"] == pytest.approx(551.3270787549, rel=1e-12)
    english = pexmoor.System.matrices(m11=40, m12=0, m22=12, k11=460, k12=-60, k22=60, zeta=0.05, dur="11ms",
                                      drop="30in", rebound=0.5, units="english")
    assert english.case["amp"] == pytest.approx(84.4404611909, rel=1e-12)
    with pytest.warns(pexmoor.PexmoorSlipWarning):  # an amplitude in m/sec^2, written so on purpose
        same = pexmoor.System.chain(m1=40, k1=4e5, m2=12, k2=6e4, zeta=0.05, dur="11ms", amp=box.case["amp"])
    assert same.peaks() == box.peaks()
    with pytest.raises(ValueError, match="^both --amp and --drop given"):
        pexmoor.System.chain(m1=40, k1=4e5, m2=12, k2=6e4, zeta=0.05, dur="11ms", amp="20g", drop="76cm")
    with pytest.raises(ValueError, match="^--rebound 0.5 without --drop"):
        pexmoor.System.chain(m1=40, k1=4e5, m2=12, k2=6e4, zeta=0.05, dur="11ms", dv="3.9m/s", rebound=0.5)


def test_arrays_and_the_grammar_give_the_same_study():
    k2 = pexmoor.values("k2", "20000:200000:7:log")
    dur = np.array([0.002, 0.011])
    by_text = pexmoor.sweep(m1=40, k1=4e5, m2=12, k2="20000:200000:7:log", zeta=0.05, dur="2ms,11ms", amp="20g")
    by_array = pexmoor.sweep(m1=40, k1=4e5, m2=12, k2=k2, zeta=0.05, dur=dur, amp=[pexmoor.amp_from_g(20)],
                             threads=1)
    for name in by_text:
        assert np.array_equal(by_text[name], by_array[name]), name
    # The last option that varies changes fastest.
    assert by_text["dur"][:3].tolist() == [0.002, 0.011, 0.002]


# Wrong studies: the message is the one pexmoor-sweep gives for the same
# command line.
WRONG = [
    ["--k2", "20000:abc"],
    ["--k2", "20000:200000:0"],
    ["--dur", "11s"],
    ["--amp", ""],
    ["--zeta1", "0.05"],
    ["--m11", "1"],
    ["--k2", "1e999"],
]


@pytest.mark.parametrize("change", WRONG, ids=lambda c: " ".join(c))
def test_wrong_values_raise_the_programs_messages(tmp_path, sweep_exe, change):
    argv = list(README_STUDY)
    if change[0] in argv:
        argv[argv.index(change[0]) + 1] = change[1]
    else:
        argv += change
    done = run([sweep_exe, *argv], tmp_path)
    assert done.returncode == 2
    said = done.stderr.decode().splitlines()[0]
    assert said.startswith("pexmoor-sweep: ")
    options, units = keywords(argv)
    with pytest.raises(ValueError) as raised:
        pexmoor.sweep(units=units, **options)
    assert str(raised.value) == said[len("pexmoor-sweep: "):]


def test_wrong_calls_raise_value_errors():
    with pytest.raises(ValueError, match="units"):
        pexmoor.sweep(units="imperial", m1=1)
    with pytest.raises(ValueError, match="unknown option --m3"):
        pexmoor.sweep(m3=1)
    with pytest.raises(ValueError, match="threads"):
        pexmoor.sweep(threads=0, m1=40, k1=4e5, m2=12, k2=6e4, zeta=0.05, dur=0.011, amp=1)
    with pytest.raises(ValueError, match="one value"):
        pexmoor.System.chain(m1=[1, 2], k1=1, m2=1, k2=1, zeta=0.05, dur=1, amp=1)
    with pytest.raises(ValueError, match="not a number"):
        pexmoor.System.chain(m1=None, k1=1, m2=1, k2=1, zeta=0.05, dur=1, amp=1)


# Long enough that no machine finishes it before it is stopped: a minute or more.
LONG_STUDY = dict(m1=40, k1=4e5, m2=12, k2="2e9:3e9:40000", zeta=0.05, dur="11ms", amp="20g")


def test_progress_returning_false_cancels_the_sweep():
    calls = []

    def progress(done, total):
        calls.append((done, total))
        return False

    start = time.monotonic()
    with pytest.raises(pexmoor.Cancelled):
        pexmoor.sweep(progress=progress, threads=1, **LONG_STUDY)
    assert len(calls) == 1 and calls[0][1] == 40000
    assert time.monotonic() - start < 5


def test_keyboard_interrupt_in_progress_stops_the_sweep():
    def progress(done, total):
        raise KeyboardInterrupt

    with pytest.raises(KeyboardInterrupt):
        pexmoor.sweep(progress=progress, threads=1, **LONG_STUDY)


def test_ctrl_c_stops_a_long_sweep():
    # A SIGINT half a second in, as Ctrl+C in a notebook gives it.
    script = textwrap.dedent(f"""
        import os, signal, threading, time, pexmoor
        threading.Timer(0.5, os.kill, (os.getpid(), signal.SIGINT)).start()
        start = time.monotonic()
        try:
            pexmoor.sweep(threads=1, **{LONG_STUDY!r})
            print("finished")
        except KeyboardInterrupt:
            print("interrupted after %.1f s" % (time.monotonic() - start))
    """)
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, timeout=120,
                          start_new_session=True)
    assert done.stdout.decode().startswith("interrupted"), done.stdout + done.stderr
    seconds = float(done.stdout.decode().split()[2])
    assert seconds < 3


def test_to_pandas():
    pandas = pytest.importorskip("pandas")
    table = pexmoor.sweep(m1=40, k1=4e5, m2=12, k2="20000,60000", zeta=0.05, dur="11ms", amp="20g")
    frame = table.to_pandas()
    assert isinstance(frame, pandas.DataFrame) and list(frame.columns) == list(table)
