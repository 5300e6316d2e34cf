"""What the package's tests share: the programs to compare with, run as a
newcomer runs them, in folders of their own and without a terminal."""
import os
import re
import subprocess
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]

# The README's design study, as the sweep's command line and as keywords.
README_STUDY = ["--m1", "40", "--k1", "400000", "--m2", "12", "--k2", "20000:200000:7:log", "--zeta", "0.05",
                "--dur", "2ms,5ms,11ms,20ms,50ms", "--amp", "20g"]


def keywords(argv):
    """The keywords of pexmoor.sweep for a sweep command line's options."""
    out = {}
    units = "metric"
    i = 0
    while i < len(argv):
        if argv[i] in ("--english", "--metric"):
            units = argv[i][2:]
            i += 1
            continue
        out[argv[i][2:]] = argv[i + 1]
        i += 2
    return out, units


def program(variable):
    path = os.environ.get(variable)
    if not path or not Path(path).is_file():
        pytest.skip(f"{variable} names no program (CTest sets it)")
    return path


@pytest.fixture
def pexmoor_exe():
    return program("PEXMOOR_EXE")


@pytest.fixture
def sweep_exe():
    return program("PEXMOOR_SWEEP_EXE")


def run(argv, cwd, stdin=b""):
    """A program's run, in a new session without a terminal."""
    return subprocess.run(argv, cwd=cwd, input=stdin, capture_output=True, start_new_session=True, timeout=600)


def e_format(value, width, precision):
    """%WIDTH.PRECISIONe with the exponent in three digits, as pexmoor writes it."""
    text = re.sub(r"e([+-])(\d\d)$", r"e\g<1>0\2", "%.*e" % (precision, value))
    return text.rjust(width)


def history_line(t, a, b):
    """One line of pexmoor's time-history files."""
    return " %s  \t %s \t  %s \r\n" % (e_format(t, 12, 5), e_format(a, 10, 4), e_format(b, 10, 4))
