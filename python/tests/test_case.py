"""One case from Python against pexmoor's own files for the same answers."""
import numpy as np
import pytest

import pexmoor
from conftest import ROOT, history_line, run

# The worked examples: pexmoor's answers and the same case from Python.
WORKED = [
    pytest.param((ROOT / "docs/example/answers.txt").read_text(),
                 lambda: pexmoor.System.chain(m1=200, k1=5000, m2=50, k2=2000, zeta=0.05, dur="11ms", amp=30,
                                              units="english"),
                 id="english-chain"),
    pytest.param("2 1 0 1 2 -1 1 0.05 0.05 1.0 1.0\n",
                 lambda: pexmoor.System.matrices(1, 0, 1, 2, -1, 1, zeta1=0.05, zeta2=0.05, dur=1.0, amp=1.0),
                 id="metric-matrices"),
    pytest.param("2 40 0 12 460000 -60000 60000 0.05 0.02 0.011 196.133\n",
                 lambda: pexmoor.System.matrices(m11=40, m12=0, m22=12, k11=460000, k12=-60000, k22=60000,
                                                 zeta1=0.05, zeta2=0.02, dur="11ms", amp="196.133"),
                 id="metric-two-dampings"),
]


@pytest.mark.parametrize("answers, make", WORKED)
def test_arrays_are_the_lines_of_pexmoors_files(tmp_path, pexmoor_exe, answers, make):
    run([pexmoor_exe], tmp_path, answers.encode())
    system = make()
    r = system.response()
    assert r.disp.shape == (len(r), 2) and r.acc.shape == (len(r), 2)
    for name, values in (("rel_disp.out", r.disp), ("accel.out", r.acc)):
        want = (tmp_path / name).read_bytes().decode("ascii").splitlines(keepends=True)
        got = [history_line(t, a, b) for t, (a, b) in zip(r.t.tolist(), values.tolist())]
        assert len(got) == len(want), name
        differ = next((k for k in range(len(got)) if got[k] != want[k]), None)
        assert differ is None, f"{name} line {differ + 1}: {got[differ]!r} against {want[differ]!r}"
    # Part of the record: the steps up to a time.
    part = system.response(until=r.t[100])
    assert len(part) == 101 and np.array_equal(part.disp, r.disp[:101])
    assert len(system.response(until=0)) == 1


@pytest.mark.parametrize("answers, make", WORKED)
def test_modes_are_those_pexmoor_reports(tmp_path, pexmoor_exe, answers, make):
    run([pexmoor_exe], tmp_path, answers.encode())
    results = (tmp_path / "quelby.out").read_text()
    m = make().modes()
    for k in (0, 1):
        assert "\n eig%d = %14.4f" % (k + 1, m.eig[k]) in results
        assert "\n omegan%d = %14.4f rad/sec" % (k + 1, m.omegan[k]) in results
        assert "\n fn%d = %14.4f Hz" % (k + 1, m.fn[k]) in results
    shapes = "".join("%12.4f   %12.4f   \n" % tuple(row) for row in m.shape)
    assert "Normalized Eigenvectors (column format)\n\n      1             2  \n\n" + shapes in results
    assert "Particpation Factors \n\n%12.4f   \n%12.4f   \n" % tuple(m.factor) in results
    assert "Effective Modal Mass \n\n%12.4f   \n%12.4f   \n" % tuple(m.effective) in results
    assert "Total Modal Mass = %12.4f " % m.total in results
    assert m.effective.sum() == pytest.approx(m.total)


def test_peaks_are_the_extremes_of_the_arrays():
    system = WORKED[0].values[1]()
    p = system.peaks()
    r = system.response()
    assert p["status"] == "ok" and p["nt"] == len(r)
    assert p["acc2_max"] == r.acc[:, 1].max() and p["acc2_max_t"] == r.t[r.acc[:, 1].argmax()]
    assert p["disp1_min"] == r.disp[:, 0].min()
    defl = r.disp[:, 1] - r.disp[:, 0]
    assert p["defl_max"] == defl.max()
    assert p["k11"] == 7000 and p["k12"] == -2000  # the chain's matrices


def test_a_case_without_steps_has_no_peaks():
    p = pexmoor.System.chain(m1=1, k1=1, m2=1, k2=1, zeta=0.05, dur=0, amp=1).peaks()
    assert p["status"] == "no steps" and p["nt"] == 0 and np.isnan(p["acc1_max"])


def test_amplitude_in_g():
    assert pexmoor.amp_from_g(20) == 20 * 9.80665
    assert pexmoor.amp_from_g(20, "english") == 20
    a = pexmoor.System.chain(m1=40, k1=4e5, m2=12, k2=6e4, zeta=0.05, dur="11ms", amp="20g")
    assert a.case["amp"] == pexmoor.amp_from_g(20) and a.case["dur"] == 0.011
    assert pexmoor.__version__ == "1.0.0"


def test_the_installed_package_holds_its_library():
    # CTest points the tests at the build's library; the package as
    # installed loads the one inside it.
    import os
    import subprocess
    import sys

    env = {k: v for k, v in os.environ.items() if k != "PEXMOOR_LIBRARY"}
    script = ("import pexmoor, pexmoor._capi as c; "
              "print(pexmoor.__version__, c._library_path().startswith(pexmoor.__path__[0]))")
    done = subprocess.run([sys.executable, "-c", script], env=env, capture_output=True, cwd="/")
    assert done.stdout.decode().split() == ["1.0.0", "True"], done.stderr
