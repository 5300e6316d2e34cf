"""Wrong arguments from Python: each raises ValueError or TypeError naming
the argument, before the library sees a text it would read otherwise (cut
at a NUL, a list's items taken as numbers)."""
import math

import numpy as np
import pytest

import pexmoor

STUDY = dict(m1=40, k1=4e5, m2=12, zeta=0.05, dur="11ms", amp="20g")
GRID = dict(STUDY, k2="20000:200000:7:log")


def chain(**change):
    return pexmoor.System.chain(**dict(STUDY, k2=6e4, **change))


def response_steps(until):
    return len(chain().response(until=until))


WRONG = [
    # A NUL would end the text where the library reads it.
    pytest.param(lambda: pexmoor.values("k2", "20000\x00:abc"), ValueError, r"^text: .*NUL", id="values-text-nul"),
    pytest.param(lambda: pexmoor.values("k2\x00x", "1"), ValueError, r"^name: .*NUL", id="values-name-nul"),
    pytest.param(lambda: pexmoor.sweep(**dict(GRID, k2="20000\x00:abc")), ValueError, r"^k2: .*NUL",
                 id="sweep-value-nul"),
    pytest.param(lambda: pexmoor.sweep(**{"k2\x00x": 20000}, **STUDY), ValueError, r"^option name: 'k2\\x00x'.*NUL",
                 id="sweep-keyword-nul"),
    pytest.param(lambda: chain(dur=b"11\x00ms"), ValueError, r"^dur: .*NUL", id="case-bytes-nul"),
    pytest.param(lambda: pexmoor.design(**GRID, limits={"acc2": "14g\x00"}), ValueError, r"^limits\['acc2'\]: .*NUL",
                 id="limit-value-nul"),
    pytest.param(lambda: pexmoor.design(**GRID, limits=["acc2=14g\x00x"]), ValueError, r"^limits: .*NUL",
                 id="limit-text-nul"),
    pytest.param(lambda: pexmoor.design(**GRID, best="acc2\x00x"), ValueError, r"^best: .*NUL", id="best-nul"),
    pytest.param(lambda: pexmoor.design(**GRID, worst=["dur\x00"], best="acc2"), ValueError, r"^worst: .*NUL",
                 id="worst-nul"),
    # Numbers beyond the doubles.
    pytest.param(lambda: pexmoor.sweep(**dict(GRID, k2=10**400)), ValueError,
                 r"^k2: a whole number of 401 digits is beyond the range of doubles", id="sweep-huge-int"),
    pytest.param(lambda: pexmoor.sweep(**dict(GRID, k2=[1e4, -10**400])), ValueError, r"^k2: .*beyond",
                 id="sweep-huge-int-in-list"),
    pytest.param(lambda: pexmoor.amp_from_g(10**400), ValueError, r"^g: .*beyond", id="amp-huge-int"),
    pytest.param(lambda: pexmoor.amp_from_g("abc"), ValueError, r"^g: ", id="amp-text"),
    pytest.param(lambda: pexmoor.amp_from_g(None), TypeError, r"^g: ", id="amp-none"),
    # Names that are not texts.
    pytest.param(lambda: pexmoor.design(**GRID, worst=3), TypeError, r"^worst: .* not 3", id="worst-int"),
    pytest.param(lambda: pexmoor.design(**GRID, worst=[3]), TypeError, r"^worst: ", id="worst-list-of-int"),
    pytest.param(lambda: pexmoor.design(**GRID, best=["acc2"]), TypeError, r"^best: .*\['acc2'\]", id="best-list"),
    pytest.param(lambda: pexmoor.values(None, "1"), TypeError, r"^name: .*None", id="values-name-none"),
    pytest.param(lambda: pexmoor.values("k2", None), ValueError, r"^text: None is not a number", id="values-text-none"),
    # Limits: a dict, a text or a list of texts, never bytes taken as numbers.
    pytest.param(lambda: pexmoor.design(**GRID, limits=b"acc2=14g"), TypeError, r"^limits: .*b'acc2=14g'",
                 id="limits-bytes"),
    pytest.param(lambda: pexmoor.design(**GRID, limits=[b"acc2=14g"]), TypeError, r"^limits: ", id="limits-of-bytes"),
    pytest.param(lambda: pexmoor.design(**GRID, limits={2: "14g"}), TypeError, r"^limits: ", id="limits-key"),
    pytest.param(lambda: pexmoor.design(**GRID, limits=14), TypeError, r"^limits: ", id="limits-number"),
    # The end of a part of the response.
    pytest.param(lambda: response_steps(math.nan), ValueError, r"^until: .*nan", id="until-nan"),
    pytest.param(lambda: response_steps("abc"), ValueError, r"^until: ", id="until-text"),
    pytest.param(lambda: response_steps([0.1]), TypeError, r"^until: ", id="until-list"),
    pytest.param(lambda: response_steps(True), TypeError, r"^until: ", id="until-bool"),
]


@pytest.mark.parametrize("call, error, message", WRONG)
def test_wrong_arguments_are_named(call, error, message):
    with pytest.raises(error, match=message):
        call()


# Ends of the response's part beyond any record, or before it.
UNTIL = [
    pytest.param(math.inf, "all", id="inf"),
    pytest.param(10**400, "all", id="huge-int"),
    pytest.param(1e300, "all", id="huge-float"),
    pytest.param(-math.inf, 0, id="minus-inf"),
    pytest.param(-1, 0, id="negative"),
    pytest.param(0, 1, id="zero"),
    pytest.param(np.float64(0.1), "tenth", id="numpy"),
]


@pytest.mark.parametrize("until, steps", UNTIL)
def test_until_beyond_the_record(until, steps):
    box = chain()
    grid = box.time_grid()
    want = {"all": grid.nt, "tenth": int(0.1 / grid.dt) + 1}.get(steps, steps)
    r = box.response(until=until)
    assert len(r) == want
    assert np.array_equal(r.t, box.response().t[:want])


def test_texts_without_a_nul_still_read_as_before():
    # bytes are text too, and a list mixes numbers and texts.
    assert pexmoor.values("k2", b"20000,30000").tolist() == [20000.0, 30000.0]
    assert pexmoor.values("dur", ["2ms", 0.011]).tolist() == [0.002, 0.011]
