"""Peaks in the units people read, with the digits of pexmoor-sweep's answer."""
import re
import warnings

import pytest

import pexmoor
from conftest import run

# One case each, metric and English; the sweep's answer to "the smallest
# acc2" of a one-case study prints every peak of that case.
CASES = [
    pytest.param(dict(m1=40, k1=4e5, m2=12, k2=53000, zeta=0.05, dur="11ms", amp="20g"), "metric", id="metric"),
    pytest.param(dict(m1=0.2, k1=2000, m2=0.05, k2=300, zeta=0.08, dur="6ms", amp="30g"), "english", id="english"),
    pytest.param(dict(m1=1, k1=1e4, m2=0.002, k2=1e4, zeta=0.05, dur="20ms", amp=9.80665), "metric",
                 id="small-mass"),
]


@pytest.mark.parametrize("options, units", CASES)
def test_readable_peaks_read_as_the_sweeps_answer(tmp_path, sweep_exe, options, units):
    argv = [sweep_exe, f"--{units}", "--best", "acc2"]
    for name, value in options.items():
        argv += [f"--{name}", str(value)]
    done = run(argv, tmp_path)
    assert done.returncode == 0, done.stderr
    line = re.search(r"\n  (disp1 .*)\n", done.stdout.decode()).group(1)
    system = pexmoor.System.chain(units=units, **options)
    shown = system.readable_peaks()
    assert ", ".join(f"{q} {shown[q].text}" for q in pexmoor._capi.QUANTITIES) == line
    for q, r in shown.items():
        assert r.text == f"{r.value:g} {r.unit}"
        assert r.unit == ("G" if q.startswith("acc") else "mm" if units == "metric" else "in")


def test_readable_rounds_from_the_written_digits():
    # 0.03 m is written 3.0000e-002 and read as 30 mm, not 29.99999...
    assert pexmoor.readable("defl", 0.03).text == "30 mm"
    assert pexmoor.readable("acc2", -196.133).text == "20 G"
    assert pexmoor.readable("acc2", 10.0, units="english") == (10.0, "G", "10 G")


@pytest.mark.parametrize("call, error", [
    (lambda: pexmoor.readable("acc3", 1.0), ValueError),
    (lambda: pexmoor.readable("acc2", "1"), TypeError),
    (lambda: pexmoor.readable("acc2", 1.0, units="imperial"), ValueError),
    (lambda: pexmoor.readable("acc2", 10**400), ValueError),
])
def test_readable_refuses_what_is_not_a_peak(call, error):
    with pytest.raises(error):
        call()


def test_a_case_without_peaks_has_none_to_read():
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", pexmoor.PexmoorSlipWarning)  # a duration of 0 is noted as a slip
        system = pexmoor.System.chain(m1=40, k1=4e5, m2=12, k2=53000, zeta=0.05, dur=0, amp="20g")
    assert system.readable_peaks() == {q: None for q in pexmoor._capi.QUANTITIES}
