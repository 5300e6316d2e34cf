"""Wrong options and likely slips from Python, through the table that the
command line's and the C interface's tests read (tests/option_messages.txt):
the same message as a ValueError, the same note as a PexmoorSlipWarning
(and in the answer's "notes"), refused before any work when the warning is
made an error, as pexmoor-sweep --strict refuses it."""
import warnings

import pytest

import pexmoor
from conftest import ROOT

TABLE = ROOT / "tests" / "option_messages.txt"


def _cases():
    study = []
    cases = []
    for line in TABLE.read_text(encoding="utf-8").splitlines():
        if not line or line.startswith("#"):
            continue
        kind, options, message = line.split("\t")
        if kind == "study":
            study = options.split()
            continue
        args = []
        for word in options.split():
            args += study if word == "STUDY" else [word]
        cases.append(pytest.param(kind, args, message, id=options))
    return cases


class Call:
    """The options of a command line as the package's arguments: the study's
    keywords, and the question's for design()."""

    def __init__(self, args):
        self.units = "metric"
        self.options, self.limits, self.question = {}, [], {}
        self.twice = False
        i = 0
        while i < len(args):
            if args[i] in ("--english", "--metric"):
                self.units = args[i][2:]
                i += 1
                continue
            name, text = args[i][2:], args[i + 1]
            i += 2
            if name == "limit":
                self.limits.append(text)
            elif name in ("worst", "best"):
                self.twice |= name in self.question
                self.question[name] = text
            else:
                self.twice |= name in self.options
                self.options[name] = text
        self.asks = bool(self.limits or self.question)

    def __call__(self, progress=None):
        if self.asks:
            return pexmoor.design(units=self.units, limits=self.limits, threads=1, progress=progress,
                                  **self.question, **self.options)
        return pexmoor.sweep(units=self.units, threads=1, progress=progress, **self.options)


@pytest.mark.parametrize("kind, args, message", _cases())
def test_the_same_message_and_notes_as_the_other_faces(kind, args, message):
    call = Call(args)
    if call.twice:
        pytest.skip("Python's keywords cannot name an option twice")
    if kind == "error":
        with pytest.raises(ValueError) as raised:
            call()
        assert str(raised.value) == message
        return
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        result = call()
    slips = [w for w in caught if issubclass(w.category, pexmoor.PexmoorSlipWarning)]
    expected = [message] if kind == "note" else []
    assert [str(w.message) for w in slips] == expected
    # Each warning points at the caller's line, not into the package.
    assert all(w.filename == __file__ for w in slips)
    if call.asks:
        assert result["notes"] == expected
    # Made an error, the slip is refused before any work.
    calls = []
    with warnings.catch_warnings():
        warnings.simplefilter("error", pexmoor.PexmoorSlipWarning)
        if kind == "none":
            call(progress=lambda done, total: calls.append(done))
            return
        with pytest.raises(pexmoor.PexmoorSlipWarning) as raised:
            call(progress=lambda done, total: calls.append(done))
    assert str(raised.value) == message
    assert calls == []


@pytest.mark.parametrize("slip, note", [
    (dict(dur=11), "--dur 11.0 is 11.0 s; 11.0ms is 11.0 milliseconds"),
    (dict(zeta="1.2"), "--zeta 1.2: a damping ratio of 1.2 is 1 or more"),
    (dict(amp=20), "--amp 20.0 is 20.0 m/sec^2 = 2.04 G; 20.0g is 20.0 G"),
])
def test_one_case_warns_of_its_slips(slip, note):
    values = dict(zeta=0.05, dur="11ms", amp="20g")
    values.update(slip)
    with pytest.warns(pexmoor.PexmoorSlipWarning) as caught:
        pexmoor.System.chain(40, 4e5, 12, 6e4, **values)
    assert len(caught) == 1 and str(caught[0].message).startswith(note)
    assert caught[0].filename == __file__


def test_a_comma_in_zeta_is_named():
    with pytest.warns(pexmoor.PexmoorSlipWarning, match=r"a comma separates the values of a list \(0\.05, not 0,05\)"):
        with pytest.raises(ValueError, match="not 2 cases"):
            pexmoor.System.chain(40, 4e5, 12, 6e4, zeta="0,05", dur="11ms", amp="20g")


def test_the_warning_is_a_user_warning_the_package_exports():
    assert issubclass(pexmoor.PexmoorSlipWarning, UserWarning)
    assert "PexmoorSlipWarning" in pexmoor.__all__
