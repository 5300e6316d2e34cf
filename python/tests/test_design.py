"""The design answer from Python against pexmoor-sweep --json."""
import json
import re

import pytest

import pexmoor
from conftest import README_STUDY, keywords, run

# A study whose durations begin at 0 (no steps): the refining toward it
# stays within the step budget.
FROM_NO_STEPS = ["--m1", "40", "--k1", "400000", "--m2", "12", "--k2", "50000", "--zeta", "0.05", "--dur",
                 "0:20ms:5", "--amp", "20g"]

QUESTIONS = [
    pytest.param(dict(limits={"acc2": "10g", "defl": "30mm"}, worst=["dur"], best="acc2"),
                 ["--limit", "acc2=10g", "--limit", "defl=30mm", "--worst", "dur", "--best", "acc2"], README_STUDY,
                 id="readme"),
    pytest.param(dict(limits=["disp2=0.05"]), ["--limit", "disp2=0.05"], README_STUDY, id="one-limit"),
    pytest.param(dict(best="defl"), ["--best", "defl"], README_STUDY, id="best-only"),
    pytest.param(dict(limits="acc2=14g"), ["--limit", "acc2=14g"], FROM_NO_STEPS, id="durations-from-0"),
    pytest.param(dict(limits={"acc2": "14g"}, worst="dur", bands={"k2": "20%", "zeta": "0.03:0.08"}, band_samples=3),
                 ["--limit", "acc2=14g", "--worst", "dur", "--band", "k2=20%", "--band", "zeta=0.03:0.08",
                  "--band-samples", "3"], README_STUDY, id="bands"),
]


@pytest.mark.parametrize("question, argv, study", QUESTIONS)
def test_design_is_the_sweeps_json(tmp_path, sweep_exe, question, argv, study):
    done = run([sweep_exe, *study, *argv, "--json", "--threads", "2"], tmp_path)
    assert done.returncode == 0, done.stderr
    options, units = keywords(study)
    answer = pexmoor.design(units=units, threads=2, **question, **options)
    assert answer == json.loads(done.stdout)


# Wrong questions: the message is the one pexmoor-sweep gives.
WRONG = [
    pytest.param(dict(limits={"acc2": "abc"}), ["--limit", "acc2=abc"], id="limit-value"),
    pytest.param(dict(limits=["spring=1"]), ["--limit", "spring=1"], id="limit-quantity"),
    pytest.param(dict(limits=["acc2=-1g"]), ["--limit", "acc2=-1g"], id="limit-negative"),
    pytest.param(dict(best="acc3"), ["--best", "acc3"], id="best"),
    pytest.param(dict(worst="m11"), ["--worst", "m11"], id="worst-not-given"),
    pytest.param(dict(worst="mass"), ["--worst", "mass"], id="worst-unknown"),
    pytest.param(dict(limits=["acc2=10g", "acc2=20g"]), ["--limit", "acc2=10g", "--limit", "acc2=20g"],
                 id="limit-twice"),
    pytest.param(dict(bands={"k2": "0%"}), ["--band", "k2=0%"], id="band-of-no-width"),
    pytest.param(dict(bands=["dur=6ms:20ms"]), ["--band", "dur=6ms:20ms"], id="band-on-a-varied-option"),
    pytest.param(dict(bands="k2=20%", band_samples=1), ["--band", "k2=20%", "--band-samples", "1"],
                 id="band-samples"),
]


@pytest.mark.parametrize("question, argv", WRONG)
def test_wrong_questions_raise_the_programs_messages(tmp_path, sweep_exe, question, argv):
    done = run([sweep_exe, *README_STUDY, *argv, "--json"], tmp_path)
    assert done.returncode == 2
    said = done.stderr.decode().splitlines()[0]
    options, units = keywords(README_STUDY)
    with pytest.raises(ValueError) as raised:
        pexmoor.design(units=units, **question, **options)
    assert "pexmoor-sweep: " + str(raised.value) == said


def test_a_design_without_a_question_is_refused():
    options, units = keywords(README_STUDY)
    with pytest.raises(ValueError, match="needs a question"):
        pexmoor.design(units=units, **options)


def test_progress_cancels_the_design():
    def progress(done, total):
        return False

    with pytest.raises(pexmoor.Cancelled):
        pexmoor.design(m1=40, k1=4e5, m2=12, k2="2e9:3e9:40000", zeta=0.05, dur="11ms", amp="20g", best="acc2",
                       threads=1, progress=progress)


# A limit on a spectrum: the breakpoints as arrays give the answer that
# pexmoor-sweep gives with them in a file, the curve's source aside.
SPECTRUM_STUDY = ["--m1", "40", "--k1", "400000", "--m2", "12", "--k2", "20000:200000:4:log", "--zeta", "0.05",
                  "--dur", "11ms", "--amp", "20g"]


def test_a_limit_on_a_spectrum_is_the_sweeps(tmp_path, sweep_exe):
    (tmp_path / "curve.csv").write_text("freq_hz,accel_g\n5,30\n100,40\n5000,40\n")
    done = run([sweep_exe, *SPECTRUM_STUDY, "--limit", "srs2=curve.csv", "--srs-margin", "2dB", "--srs-freq",
                "10:1000", "--per-octave", "3", "--best", "srs2", "--json", "--threads", "2"], tmp_path)
    assert done.returncode == 0, done.stderr
    options, units = keywords(SPECTRUM_STUDY)
    answer = pexmoor.design(units=units, threads=2, srs_limits={"srs2": ([5, 100, 5000], [30, 40, 40])},
                            srs_margin="2dB", srs_freq=(10, 1000), per_octave=3, best="srs2", **options)
    expected = json.loads(done.stdout)
    assert expected["spectrum_limits"]["srs2"].pop("source") == "curve.csv"
    assert answer["spectrum_limits"]["srs2"].pop("source") == "the curve given"
    assert answer == expected
    assert all("srs2_margin_db" in row for row in answer["rows"])
    assert answer["best"]["srs2_margin_db"] == max(row["srs2_margin_db"] for row in answer["rows"] if row["meets"])


@pytest.mark.parametrize("srs_limits, said", [
    ({"srs2": ([10, 5], [1, 1])}, "the curve of srs2: breakpoint 2: the frequencies must increase"),
    ({"srs2": ([10, 50], [1, 0])}, "the curve of srs2: breakpoint 2: a frequency and an acceleration"),
    ({"srs2": ([10, 50], [1])}, "srs_limits['srs2']: 2 frequencies and 1 accelerations"),
    ({"srs3": ([10, 50], [1, 1])}, "srs_limits: 'srs3' is none of srs0, srs1, srs2"),
])
def test_a_wrong_curve_is_refused(srs_limits, said):
    options, units = keywords(SPECTRUM_STUDY)
    with pytest.raises(ValueError, match=re.escape(said)):
        pexmoor.design(units=units, srs_limits=srs_limits, **options)
