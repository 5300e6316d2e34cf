"""The shock response spectra from Python against pexmoor-sweep --srs."""
import numpy as np
import pytest

import pexmoor
from conftest import run

CASE = ["--m1", "40", "--k1", "400000", "--m2", "12", "--k2", "60000", "--zeta", "0.05", "--dur", "11ms",
        "--amp", "20g"]


def table(text):
    lines = text.splitlines()
    names = lines[0].split(",")
    values = np.array([[float(x) for x in line.split(",")] for line in lines[1:]])
    return {name: values[:, k] for k, name in enumerate(names)}


@pytest.mark.parametrize("kind, options", [
    ("acc", {}),
    ("pv", dict(freq=(20, 500), per_octave=6, q=50)),
    ("disp", dict(freq=(10, 100), per_octave=3)),
])
def test_the_sweeps_table_bit_for_bit(tmp_path, sweep_exe, kind, options):
    argv = [sweep_exe] + CASE + ["--srs", "--srs-kind", kind]
    if "freq" in options:
        argv += ["--srs-freq", "%g:%g" % options["freq"]]
    if "per_octave" in options:
        argv += ["--per-octave", str(options["per_octave"])]
    if "q" in options:
        argv += ["--srs-q", str(options["q"])]
    done = run(argv, tmp_path)
    assert done.returncode == 0, done.stderr
    want = table(done.stdout.decode())
    system = pexmoor.System.chain(m1=40, k1=400000, m2=12, k2=60000, zeta=0.05, dur="11ms", amp="20g")
    got = system.srs(kind=kind, **options)
    assert list(want) == [name for name in got if name != "input_end"]
    for name, values in want.items():
        assert np.array_equal(got[name], values), name
    assert got["input_end"] == pytest.approx((system.time_grid().nt - 1) * system.time_grid().dt)


def test_wrong_values_are_refused():
    system = pexmoor.System.chain(m1=40, k1=400000, m2=12, k2=60000, zeta=0.05, dur="11ms", amp="20g")
    with pytest.raises(ValueError, match="give 'acc', 'pv' or 'disp'"):
        system.srs(kind="vel")
    with pytest.raises(ValueError, match="Q must be above 0.5"):
        system.srs(q=0.5)
