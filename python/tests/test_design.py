"""The design answer from Python against pexmoor-sweep --json."""
import json

import pytest

import pexmoor
from conftest import README_STUDY, keywords, run

QUESTION = ["--limit", "acc2=10g", "--limit", "defl=30mm", "--worst", "dur", "--best", "acc2"]


def test_design_is_the_sweeps_json(tmp_path, sweep_exe):
    helped = run([sweep_exe, "--help"], tmp_path).stdout.decode()
    if "--json" not in helped:
        pytest.skip("this pexmoor-sweep has no --json yet: the design answer is not built")
    done = run([sweep_exe, *README_STUDY, *QUESTION, "--json", "--threads", "2"], tmp_path)
    assert done.returncode == 0, done.stderr
    options, units = keywords(README_STUDY)
    answer = pexmoor.design(limits={"acc2": "10g", "defl": "30mm"}, worst=["dur"], best="acc2", units=units,
                            **options)
    assert answer == json.loads(done.stdout)


def test_a_wrong_limit_raises_a_value_error():
    options, units = keywords(README_STUDY)
    with pytest.raises(ValueError, match="^--limit acc2=abc: "):
        pexmoor.design(limits={"acc2": "abc"}, units=units, **options)
    with pytest.raises(ValueError, match="^--limit spring=1: "):
        pexmoor.design(limits=["spring=1"], units=units, **options)
    with pytest.raises(ValueError, match="^--best acc3: "):
        pexmoor.design(best="acc3", units=units, **options)
