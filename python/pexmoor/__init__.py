"""pexmoor from Python: the peak response of a two-mass system to a
half-sine base pulse, one case at a time or over a study, with numpy arrays.

The numbers are those of the programs pexmoor and pexmoor-sweep, bit for bit:
the package calls their library through its C interface.

    import pexmoor
    box = pexmoor.System.chain(m1=40, k1=4e5, m2=12, k2=6e4, zeta=0.05, dur="11ms", amp="20g")
    r = box.response()            # r.t, r.disp (n x 2), r.acc (n x 2)
    table = pexmoor.sweep(m1=40, k1=4e5, m2=12, k2="20000:200000:7:log", zeta=0.05,
                          dur=["2ms", "11ms"], amp="20g")
"""
import ctypes
import json as _json
import math
import signal
import threading
import warnings
from ctypes import POINTER, byref, c_double, c_size_t

import numpy as np

from . import _capi
from ._capi import QUANTITIES, Case, ModesOut, PeaksOut, TimeGridOut, lib

__all__ = ["System", "Modes", "TimeGrid", "Response", "Table", "Cancelled", "PexmoorSlipWarning", "Readable", "sweep",
           "design", "values", "amp_from_g", "readable", "__version__"]

__version__ = lib.pexmoor_version().decode()

_CASE_DTYPE = np.dtype(Case)
_PEAKS_DTYPE = np.dtype(PeaksOut)
_MESSAGE_SIZE = 512
_UNITS = {"metric": _capi.METRIC, "english": _capi.ENGLISH}


class Cancelled(Exception):
    """The work was stopped by its progress function."""


class PexmoorSlipWarning(UserWarning):
    """A likely slip in an option's value, as pexmoor-sweep notes it: a
    duration above 1 without "ms" ("--dur 11 is 11 s; 11ms is 11
    milliseconds"), a damping ratio of 1 or more (and a comma in its text),
    a mass m1, m2, m11 or m22 not above 0, an amplitude or a limit in metric units without a unit. It changes
    nothing that is computed; turned into an error (warnings.simplefilter(
    "error", PexmoorSlipWarning)), it refuses the slip before any work, as
    pexmoor-sweep --strict does."""


def _units(units):
    try:
        return _UNITS[units]
    except (KeyError, TypeError):
        raise ValueError(f"units: 'metric' or 'english', not {units!r}") from None


def _check(status, message):
    """Raises the exception of a status, with the library's message."""
    if status == _capi.OK:
        return
    text = message.value.decode("utf-8", "replace")
    if status == _capi.ERROR_MEMORY:
        raise MemoryError(text)
    if status == _capi.ERROR_CANCELLED:
        raise Cancelled(text)
    if status in (_capi.ERROR_VALUE, _capi.ERROR_ARGUMENT):
        raise ValueError(text)
    raise RuntimeError(text)


def _message():
    return ctypes.create_string_buffer(_MESSAGE_SIZE)


def _short(value):
    """A value for a message: a huge whole number by its digits' count."""
    if isinstance(value, int) and not isinstance(value, bool) and abs(value) >= 10**30:
        return f"a whole number of {len(str(abs(value)))} digits"
    return repr(value)


def _c_text(argument, text):
    """A text as the library takes it: UTF-8 ended by a NUL, so one without
    a NUL of its own (it would end the text there, unseen)."""
    if isinstance(text, (bytes, bytearray)):
        try:
            text = bytes(text).decode("utf-8")
        except UnicodeDecodeError:
            raise ValueError(f"{argument}: {text!r} is not UTF-8") from None
    if not isinstance(text, str):
        raise TypeError(f"{argument}: a str, not {_short(text)}")
    if "\0" in text:
        raise ValueError(f"{argument}: {text!r} holds a NUL character")
    try:
        return text.encode("utf-8")
    except UnicodeEncodeError:
        raise ValueError(f"{argument}: {text!r} cannot be written in UTF-8") from None


def _text(value, argument):
    """An option's value as the sweep's grammar writes it: text as it is,
    numbers as the shortest decimal that reads back as the same double,
    sequences and arrays as lists. `argument` names it in a message."""
    if isinstance(value, (str, bytes, bytearray)):
        return _c_text(argument, value).decode("utf-8")
    if isinstance(value, (list, tuple, np.ndarray)):
        items = np.asarray(value).ravel().tolist() if isinstance(value, np.ndarray) else value
        return ",".join(_text(item, argument) for item in items)
    if isinstance(value, (bool, np.bool_)):
        raise ValueError(f"{argument}: {value!r} is not a number")
    try:
        return repr(float(value))
    except OverflowError:
        raise ValueError(f"{argument}: {_short(value)} is beyond the range of doubles") from None
    except (TypeError, ValueError):
        raise ValueError(f"{argument}: {_short(value)} is not a number") from None


def _options(options, more=()):
    """The C options of keyword arguments, in their order, then the texts
    `more` gives as (name, text); and what keeps their texts alive."""
    keep = [(_c_text("option name", name), _text(value, name).encode()) for name, value in options.items()]
    keep += more
    array = (_capi.Option * max(len(keep), 1))()
    for k, entry in enumerate(keep):
        array[k].name, array[k].text = entry
    return array, len(keep), keep


def _warn_slips(array, n, units, stacklevel):
    """Each note on a likely slip in the options as a PexmoorSlipWarning,
    before any work; `stacklevel` counts from the caller of this function
    to the caller of the package."""
    message = _message()
    notes = ctypes.c_void_p()
    count = c_size_t(0)
    status = lib.pexmoor_notes(array, n, units, byref(notes), byref(count), message, _MESSAGE_SIZE)
    try:
        text = ctypes.string_at(notes.value).decode("utf-8", "replace") if notes.value else ""
    finally:
        lib.pexmoor_free(notes)
    _check(status, message)
    for note in text.splitlines():
        warnings.warn(note, PexmoorSlipWarning, stacklevel=stacklevel + 2)


def values(name, text, units="metric"):
    """The values of an option's text as the sweep takes them, as a numpy
    array: values("k2", "20000:200000:7:log"), values("dur", "2ms,11ms")
    (in sec), values("amp", "20g") (in m/sec^2 for metric units)."""
    u = _units(units)
    name = _c_text("name", name)
    raw = _text(text, "text").encode()
    message = _message()
    count = c_size_t(0)
    status = lib.pexmoor_values(name, raw, u, None, 0, byref(count), message, _MESSAGE_SIZE)
    if status != _capi.ERROR_SIZE or count.value == 0:
        _check(status, message)
    out = np.empty(count.value, dtype=np.float64)
    status = lib.pexmoor_values(name, raw, u, out.ctypes.data_as(ctypes.POINTER(ctypes.c_double)),
                                out.size, byref(count), message, _MESSAGE_SIZE)
    _check(status, message)
    return out


def amp_from_g(g, units="metric"):
    """An amplitude in G in the unit pexmoor takes: m/sec^2 for metric units,
    G (unchanged) for English ones."""
    u = _units(units)
    if isinstance(g, (bool, np.bool_)):
        raise TypeError(f"g: a number, not {g!r}")
    try:
        return lib.pexmoor_amp_from_g(float(g), u)
    except OverflowError:
        raise ValueError(f"g: {_short(g)} is beyond the range of doubles") from None
    except TypeError:
        raise TypeError(f"g: a number, not {_short(g)}") from None
    except ValueError:
        raise ValueError(f"g: a number, not {_short(g)}") from None


class Readable(tuple):
    """A peak as a person reads it: `value` (four significant digits, as
    pexmoor-sweep's answer rounds it), `unit` (G, mm or in) and `text`
    ("13.42 G")."""

    __slots__ = ()

    def __new__(cls, value, unit, text):
        return super().__new__(cls, (value, unit, text))

    value = property(lambda self: self[0])
    unit = property(lambda self: self[1])
    text = property(lambda self: self[2])

    def __repr__(self):
        return f"Readable({self.text!r})"


def readable(quantity, value, units="metric"):
    """A peak in the table's units (m or in, m/sec^2 or G) as pexmoor-sweep's
    answer gives it to a person: readable("acc2", 131.6) is 13.42 G. The
    quantity is one of disp1, disp2, defl, acc1, acc2; the value's sign is
    dropped (a peak's largest magnitude)."""
    u = _units(units)
    if not isinstance(quantity, str) or quantity not in QUANTITIES:
        raise ValueError(f"quantity: one of {', '.join(QUANTITIES)}, not {_short(quantity)}")
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, (int, float, np.integer, np.floating)):
        raise TypeError(f"value: a number, not {_short(value)}")
    try:
        magnitude = abs(float(value))
    except OverflowError:
        raise ValueError(f"value: {_short(value)} is beyond the range of doubles") from None
    shown = ctypes.c_double(0.0)
    text = ctypes.create_string_buffer(64)
    message = _message()
    _check(lib.pexmoor_readable(QUANTITIES.index(quantity), magnitude, u, byref(shown), text, len(text), message,
                                _MESSAGE_SIZE), message)
    words = text.value.decode()
    return Readable(shown.value, words.rsplit(" ", 1)[1], words)


def _cases(options, units, stacklevel):
    """The study's cases as a numpy array of the C struct, in case order,
    once the notes on likely slips are warned of (`stacklevel` from the
    caller of this function to the package's caller)."""
    array, n, keep = _options(options)
    message = _message()
    count = c_size_t(0)
    # A wrong study (an option of the question among them, too) is refused
    # first, as the sweep's command line refuses it.
    status = lib.pexmoor_study_cases(array, n, units, None, 0, byref(count), message, _MESSAGE_SIZE)
    if status != _capi.ERROR_SIZE:
        _check(status, message)
    _warn_slips(array, n, units, stacklevel + 1)
    cases = np.empty(count.value, dtype=_CASE_DTYPE)
    status = lib.pexmoor_study_cases(array, n, units, cases.ctypes.data, cases.size, byref(count), message,
                                     _MESSAGE_SIZE)
    _check(status, message)
    del keep
    return cases


class Modes:
    """The modes as pexmoor reports them: eig ((rad/sec)^2), omegan (rad/sec),
    fn (Hz), shape (mass-normalised, column j mode j + 1), factor
    (participation factors), effective (effective modal masses) and total."""

    def __init__(self, out):
        self.eig = np.array(out.eig[:])
        self.omegan = np.array(out.omegan[:])
        self.fn = np.array(out.fn[:])
        self.shape = np.array([out.shape[0][:], out.shape[1][:]])
        self.factor = np.array(out.factor[:])
        self.effective = np.array(out.effective[:])
        self.total = out.total

    def __repr__(self):
        return f"Modes(fn={self.fn.tolist()}, effective={self.effective.tolist()}, total={self.total})"


class TimeGrid:
    """The time grid of the response: step dt (sec), nt steps, too_long when
    the record is refused."""

    def __init__(self, out):
        self.dt, self.nt, self.too_long = out.dt, out.nt, bool(out.too_long)

    def __repr__(self):
        return f"TimeGrid(dt={self.dt!r}, nt={self.nt}, too_long={self.too_long})"


class Response:
    """The response as pexmoor's files have it: t (sec), disp (n x 2, the
    displacement of each mass relative to the base) and acc (n x 2, the
    acceleration of each mass)."""

    def __init__(self, t, disp, acc):
        self.t, self.disp, self.acc = t, disp, acc

    def __len__(self):
        return self.t.size

    def __repr__(self):
        return f"Response({self.t.size} steps)"


def _peaks_dict(out):
    """One case's peaks by the table's column names."""
    c = out.inputs
    d = {"case": 1}
    if c.chain:
        d.update(m1=c.m1, k1=c.k1, m2=c.m2, k2=c.k2)
    d.update(units="english" if c.units == _capi.ENGLISH else "metric", m11=c.m11, m12=c.m12, m22=c.m22,
             k11=c.k11, k12=c.k12, k22=c.k22, zeta1=c.zeta1, zeta2=c.zeta2, dur=c.dur, amp=c.amp, fn1=out.fn[0],
             fn2=out.fn[1], dt=out.dt, nt=out.nt, status=_capi.STATUS_TEXTS[out.status])
    largest, largest_t, smallest, smallest_t = out.max[:], out.max_t[:], out.min[:], out.min_t[:]
    for q, name in enumerate(QUANTITIES):
        d[name + "_max"] = largest[q]
        d[name + "_max_t"] = largest_t[q]
        d[name + "_min"] = smallest[q]
        d[name + "_min_t"] = smallest_t[q]
    d["gain1"], d["gain2"] = out.gain[0], out.gain[1]
    return d


# A record of more steps than this takes a second or more: its peaks are
# computed where Ctrl+C reaches them.
_LONG_CASE_STEPS = 10_000_000


def _until(until):
    """The end of a response's part in sec: infinity for the whole record."""
    if until is None:
        return math.inf
    if isinstance(until, (bool, np.bool_)):
        raise TypeError(f"until: a time in sec, not {until!r}")
    try:
        limit = float(until)
    except OverflowError:
        # A whole number beyond the doubles: beyond every record too.
        return math.inf if until > 0 else -math.inf
    except TypeError:
        raise TypeError(f"until: a time in sec, not {_short(until)}") from None
    except ValueError:
        raise ValueError(f"until: a time in sec, not {_short(until)}") from None
    if math.isnan(limit):
        raise ValueError(f"until: a time in sec, not {until!r}")
    return limit


class System:
    """One case: the two-mass system, its damping and its pulse.

    System.chain(m1, k1, m2, k2, ...) or System.matrices(m11, m12, m22, k11,
    k12, k22, ...), with zeta (both modes) or zeta1 and zeta2, dur (sec, or
    "11ms") and amp (G in English units, m/sec^2 in metric ones, or "20g"),
    or in place of amp a drop: drop (a height with its unit, "76cm", "30in")
    with rebound (the coefficient of restitution, 0 to 1, 0 by default), or
    dv (the velocity change, "3.9m/s", "150in/s"), the half-sine then of
    amplitude pi dv / (2 dur); units "metric" (kg, N/m) or "english" (lbm,
    lbf/in). Values are numbers or texts with the sweep's suffixes."""

    def __init__(self, case):
        self._case = case
        self._message = _message()
        self._steps = None  # the record's steps, once asked

    @classmethod
    def _of(cls, units, options):
        # From System.chain or System.matrices, called by the package's caller.
        cases = _cases(options, _units(units), 2)
        if cases.size != 1:
            raise ValueError(f"one value for each parameter of a single case, not {cases.size} cases")
        return cls(Case.from_buffer_copy(cases.tobytes()))

    @classmethod
    def chain(cls, m1, k1, m2, k2, *, zeta=None, zeta1=None, zeta2=None, dur, amp=None, drop=None, rebound=None,
              dv=None, units="metric"):
        options = dict(m1=m1, k1=k1, m2=m2, k2=k2)
        options.update(cls._damping(zeta, zeta1, zeta2))
        options.update(dur=dur)
        options.update(cls._pulse(amp, drop, rebound, dv))
        return cls._of(units, options)

    @classmethod
    def matrices(cls, m11, m12, m22, k11, k12, k22, *, zeta=None, zeta1=None, zeta2=None, dur, amp=None, drop=None,
                 rebound=None, dv=None, units="metric"):
        options = dict(m11=m11, m12=m12, m22=m22, k11=k11, k12=k12, k22=k22)
        options.update(cls._damping(zeta, zeta1, zeta2))
        options.update(dur=dur)
        options.update(cls._pulse(amp, drop, rebound, dv))
        return cls._of(units, options)

    @staticmethod
    def _pulse(amp, drop, rebound, dv):
        # The amplitude, or a drop in its place: only what is given, so that
        # the library says what is missing or given twice.
        return {name: value for name, value in (("amp", amp), ("drop", drop), ("rebound", rebound), ("dv", dv))
                if value is not None}

    @staticmethod
    def _damping(zeta, zeta1, zeta2):
        given = {}
        for name, value in (("zeta", zeta), ("zeta1", zeta1), ("zeta2", zeta2)):
            if value is not None:
                given[name] = value
        return given

    @property
    def case(self):
        """The case's values, as pexmoor takes them (amp in G or m/sec^2)."""
        return {name: getattr(self._case, name) for name, _ in Case._fields_}

    def modes(self):
        out = ModesOut()
        _check(lib.pexmoor_modes(byref(self._case), byref(out), self._message, _MESSAGE_SIZE), self._message)
        return Modes(out)

    def time_grid(self):
        out = TimeGridOut()
        _check(lib.pexmoor_time_grid(byref(self._case), byref(out), self._message, _MESSAGE_SIZE), self._message)
        return TimeGrid(out)

    def response(self, until=None):
        """The response over the whole record, or over its steps up to
        `until` sec, into arrays filled once by the library."""
        limit = _until(until)
        grid = self.time_grid()
        if grid.too_long:
            raise ValueError("the record is refused: more steps than a signed 32-bit count holds")
        n = grid.nt
        if grid.dt > 0 and limit < n * grid.dt:
            # The steps whose time, i dt, is at most `until`: none before 0.
            n = min(n, int(limit / grid.dt) + 2) if limit >= 0 else 0
            while n > 0 and (n - 1) * grid.dt > limit:
                n -= 1
        t = np.empty(n)
        disp = np.empty((n, 2))
        acc = np.empty((n, 2))
        status = lib.pexmoor_response(byref(self._case), 0, n, t.ctypes.data, disp.ctypes.data, acc.ctypes.data, n,
                                      self._message, _MESSAGE_SIZE)
        _check(status, self._message)
        return Response(t, disp, acc)

    def peaks(self):
        """The peaks of the case by the table's column names: status, fn1,
        fn2, dt, nt, Q_max, Q_max_t, Q_min, Q_min_t for each quantity Q
        (disp1, disp2, defl, acc1, acc2), gain1, gain2."""
        if self._steps is None:
            self._steps = self.time_grid().nt
        out = PeaksOut()
        if self._steps < _LONG_CASE_STEPS:
            _check(lib.pexmoor_peaks(byref(self._case), byref(out), self._message, _MESSAGE_SIZE), self._message)
            return _peaks_dict(out)
        # A long record as a sweep of one case, the same numbers, which
        # Ctrl+C stops within a second.
        with _Progress(None) as shown:
            status = lib.pexmoor_sweep(byref(self._case), 1, byref(out), 1, 1, shown.function, None, self._message,
                                       _MESSAGE_SIZE)
        shown.raise_if_stopped()
        _check(status, self._message)
        return _peaks_dict(out)

    def readable_peaks(self):
        """The largest magnitude of each quantity as pexmoor-sweep's answer
        gives it to a person, in G and mm (or in): {"disp1": Readable(...),
        ...}; None for each when the case has no peaks (its status is not
        ok)."""
        p = self.peaks()
        units = p["units"]
        ok = p["status"] == "ok"
        return {q: readable(q, max(abs(p[q + "_max"]), abs(p[q + "_min"])), units) if ok else None
                for q in QUANTITIES}

    def srs(self, freq=(10, 2000), per_octave=12, q=10, kind="acc"):
        """The shock response spectra of the base pulse and of each mass's
        absolute acceleration, as pexmoor-sweep --srs gives them: a dict of
        arrays named as its CSV's columns, freq_hz then base, mass1 and mass2
        with the suffix of the kind: _g (maximax acceleration, "acc", in G in
        both unit systems), _pv (pseudo-velocity, "pv", in/s or m/s) or _disp
        (relative displacement, "disp", in or mm). Frequencies from freq[0]
        Hz, each 2^(1/per_octave) times the one before, up to the last at or
        below freq[1]; q the oscillator's Q. The masses' input is their motion
        over the record, taken as ended after it: "input_end" holds its time."""
        kinds = {"acc": (_capi.SRS_ACC, "_g"), "pv": (_capi.SRS_PV, "_pv"), "disp": (_capi.SRS_DISP, "_disp")}
        if kind not in kinds:
            raise ValueError(f"kind {kind!r}: give 'acc', 'pv' or 'disp'")
        code, suffix = kinds[kind]
        low, high = freq
        capacity = 2400  # 0.01 Hz to 100 kHz at 96 to an octave: 2,233
        arrays = [np.empty(capacity) for _ in range(4)]
        count = c_size_t(0)
        end = c_double(0.0)
        status = lib.pexmoor_srs(byref(self._case), float(low), float(high), int(per_octave), float(q), code,
                                 *(a.ctypes.data for a in arrays), capacity, byref(count), byref(end), self._message,
                                 _MESSAGE_SIZE)
        _check(status, self._message)
        names = ["freq_hz"] + [column + suffix for column in ("base", "mass1", "mass2")]
        out = {name: a[:count.value].copy() for name, a in zip(names, arrays)}
        out["input_end"] = end.value
        return out

    def __repr__(self):
        c = self._case
        units = "english" if c.units == _capi.ENGLISH else "metric"
        if c.chain:
            model = f"m1={c.m1!r}, k1={c.k1!r}, m2={c.m2!r}, k2={c.k2!r}"
        else:
            model = f"m11={c.m11!r}, m12={c.m12!r}, m22={c.m22!r}, k11={c.k11!r}, k12={c.k12!r}, k22={c.k22!r}"
        return (f"System({model}, zeta1={c.zeta1!r}, zeta2={c.zeta2!r}, dur={c.dur!r}, amp={c.amp!r}, "
                f"units={units!r})")


class Table(dict):
    """The sweep's table: one numpy array per column, named as the table's
    columns, in case order."""

    def to_pandas(self):
        import pandas

        return pandas.DataFrame(dict(self))


class _Progress:
    """The C progress callback: calls the caller's progress(done, total),
    which may return False to stop, and stops on Ctrl+C. The callback runs
    on the calling thread; a SIGINT while the library works is kept by a
    handler of our own and becomes "cancel" at the next callback."""

    def __init__(self, progress):
        self.progress = progress
        self.interrupted = False
        self.error = None
        self.function = _capi.PROGRESS(self._call)
        self.previous = None

    def _call(self, done, total, user):
        try:
            if self.interrupted or self.error is not None:
                return 1
            if self.progress is not None and self.progress(done, total) is False:
                return 1
            # A Ctrl+C taken while the caller's progress ran.
            return 1 if self.interrupted else 0
        except KeyboardInterrupt:
            self.interrupted = True
            return 1
        except BaseException as e:  # noqa: B902 - raised again once the library returns
            self.error = e
            return 1

    def _interrupt(self, signum, frame):
        self.interrupted = True

    def __enter__(self):
        # Only Python's own Ctrl+C, which raises KeyboardInterrupt, is taken
        # over; a program's own handler, or SIGINT ignored, stays as it is.
        if (threading.current_thread() is threading.main_thread() and
                signal.getsignal(signal.SIGINT) is signal.default_int_handler):
            self.previous = signal.signal(signal.SIGINT, self._interrupt)
        return self

    def __exit__(self, *exc):
        if self.previous is not None:
            signal.signal(signal.SIGINT, self.previous)
        return False

    def raise_if_stopped(self):
        """Raises what stopped the work, whatever the library's status: a
        Ctrl+C that came after the last callback is not lost either."""
        if self.error is not None:
            raise self.error
        if self.interrupted:
            raise KeyboardInterrupt


def _threads(threads):
    if threads is None:
        return 0
    if isinstance(threads, bool) or not isinstance(threads, (int, np.integer)) or not 1 <= threads <= 1024:
        raise ValueError(f"threads: a whole number from 1 to 1024, not {threads!r}")
    return int(threads)


def sweep(*, units="metric", threads=None, progress=None, **options):
    """The peaks of every case of a study, as pexmoor-sweep's table: a Table
    (a dict) of numpy arrays named as its columns, rows in its case order.

    The options are the sweep's, without dashes and in the order the cases
    vary (the last varied one fastest): each a value, a text in the sweep's
    grammar ("20000:200000:7:log", "2ms,5ms", "20g"), a list or a numpy
    array. In place of amp, a drop: drop="76cm" with rebound=0.5, or
    dv="3.9m/s", each duration's half-sine then with that velocity change.
    threads: the threads to work on (every core by default);
    progress(done, total): called now and then, returning False stops the
    sweep (Cancelled); Ctrl+C stops it too (KeyboardInterrupt)."""
    u = _units(units)
    n_threads = _threads(threads)
    cases = _cases(options, u, 1)
    out = np.empty(cases.size, dtype=_PEAKS_DTYPE)
    message = _message()
    with _Progress(progress) as shown:
        status = lib.pexmoor_sweep(cases.ctypes.data, cases.size, out.ctypes.data, out.size, n_threads,
                                   shown.function, None, message, _MESSAGE_SIZE)
    shown.raise_if_stopped()
    _check(status, message)
    return _table(out)


def _table(out):
    inputs = out["inputs"]
    chain = bool(inputs.size) and bool(inputs["chain"][0])
    table = Table()
    table["case"] = np.arange(1, out.size + 1, dtype=np.int64)
    names = (["m1", "k1", "m2", "k2"] if chain else []) + ["units"] + [
        "m11", "m12", "m22", "k11", "k12", "k22", "zeta1", "zeta2", "dur", "amp"]
    for name in names:
        if name == "units":
            table["units"] = np.where(inputs["units"] == _capi.ENGLISH, "english", "metric")
        else:
            table[name] = np.ascontiguousarray(inputs[name])
    table["fn1"] = np.ascontiguousarray(out["fn"][:, 0])
    table["fn2"] = np.ascontiguousarray(out["fn"][:, 1])
    table["dt"] = np.ascontiguousarray(out["dt"])
    table["nt"] = np.ascontiguousarray(out["nt"])
    table["status"] = np.array(_capi.STATUS_TEXTS)[out["status"]]
    for q, name in enumerate(QUANTITIES):
        for column, field in (("_max", "max"), ("_max_t", "max_t"), ("_min", "min"), ("_min_t", "min_t")):
            table[name + column] = np.ascontiguousarray(out[field][:, q])
    table["gain1"] = np.ascontiguousarray(out["gain"][:, 0])
    table["gain2"] = np.ascontiguousarray(out["gain"][:, 1])
    return table


def _limit_texts(limits):
    """The limits as the sweep's texts Q=VALUE: of a dict {Q: VALUE}, of one
    text, or of a list of texts."""
    if limits is None:
        return []
    if isinstance(limits, dict):
        texts = []
        for name, value in limits.items():
            if not isinstance(name, str):
                raise TypeError(f"limits: a quantity's name as a str, not {_short(name)}")
            texts.append(f"{name}={_text(value, f'limits[{name!r}]')}")
        return texts
    if isinstance(limits, str):
        return [limits]
    if isinstance(limits, (list, tuple)):
        for limit in limits:
            if not isinstance(limit, str):
                raise TypeError(f"limits: texts Q=VALUE, not {_short(limit)}")
        return list(limits)
    raise TypeError(f"limits: a dict {{Q: VALUE}}, a str Q=VALUE or a list of them, not {_short(limits)}")


def _one_name(argument, value, what):
    """The worst option's or the best quantity's name: a str, for worst also
    a list of one."""
    if argument == "worst" and isinstance(value, (list, tuple)):
        if len(value) > 1:
            raise ValueError("--worst: one option")
        value = value[0] if value else None
    if value is not None and not isinstance(value, str):
        raise TypeError(f"{argument}: {what} as a str, not {_short(value)}")
    return value


def _band_texts(bands):
    """The bands as the sweep's texts OPTION=P% or OPTION=FROM:TO: of a dict
    {OPTION: "20%" or "FROM:TO"}, of a str or of a list of them."""
    if bands is None:
        return []
    if isinstance(bands, dict):
        texts = []
        for name, value in bands.items():
            if not isinstance(name, str):
                raise TypeError(f"bands: an option's name as a str, not {_short(name)}")
            texts.append(f"{name}={_text(value, f'bands[{name!r}]')}")
        return texts
    if isinstance(bands, str):
        return [bands]
    if isinstance(bands, (list, tuple)):
        for band in bands:
            if not isinstance(band, str):
                raise TypeError(f"bands: texts OPTION=P% or OPTION=FROM:TO, not {_short(band)}")
        return list(bands)
    raise TypeError(f"bands: a dict {{OPTION: BAND}}, a str OPTION=BAND or a list of them, not {_short(bands)}")


_SPECTRA = {"srs0": 0, "srs1": 1, "srs2": 2}


def _srs_limits(srs_limits):
    """The curves of srs_limits {"srs2": (freq, g)}, as the C interface takes
    them, and the arrays that keep their values alive."""
    if srs_limits is None:
        return [], []
    if not isinstance(srs_limits, dict):
        raise TypeError(f"srs_limits: a dict {{\"srs2\": (freq, g)}}, not {_short(srs_limits)}")
    curves, keep = [], []
    for name, curve in srs_limits.items():
        if name not in _SPECTRA:
            raise ValueError(f"srs_limits: {_short(name)} is none of srs0, srs1, srs2")
        if isinstance(curve, dict):
            curve = (curve.get("freq"), curve.get("g"))
        if not isinstance(curve, (list, tuple)) or len(curve) != 2:
            raise TypeError(f"srs_limits[{name!r}]: two arrays (freq in Hz, g in G), not {_short(curve)}")
        try:
            freq = np.ascontiguousarray(curve[0], dtype=np.float64).ravel()
            g = np.ascontiguousarray(curve[1], dtype=np.float64).ravel()
        except (TypeError, ValueError):
            raise ValueError(f"srs_limits[{name!r}]: the breakpoints are not numbers") from None
        if freq.size != g.size:
            raise ValueError(f"srs_limits[{name!r}]: {freq.size} frequencies and {g.size} accelerations")
        keep += [freq, g]
        curves.append((_SPECTRA[name], freq, g))
    array = (_capi.SrsLimit * max(len(curves), 1))()
    for k, (at, freq, g) in enumerate(curves):
        array[k].at = at
        array[k].freq = freq.ctypes.data_as(POINTER(c_double))
        array[k].g = g.ctypes.data_as(POINTER(c_double))
        array[k].count = freq.size
    return (array, len(curves)), keep


def design(*, limits=None, worst=None, best=None, bands=None, band_samples=None, srs_limits=None, srs_margin=None,
           srs_freq=None, per_octave=None, srs_q=None, units="metric", threads=None, progress=None, **options):
    """The design answer of a study, as pexmoor-sweep --json gives it (parsed
    into Python values).

    limits: {"acc2": "10g", "defl": "30mm"}, the largest magnitude each
    quantity may reach; worst: the option (or options) whose values are all to
    be survived at once; best: the quantity whose smallest peak picks the
    best design (for a spectrum limited, "srs2", its largest margin below its
    curve); bands: {"k2": "20%", "zeta": "0.03:0.08"}, each row the worst
    anywhere in its bands (within 20 % of each k2, every zeta from 0.03 to
    0.08), each band sampled at band_samples values (9 by default, its ends
    among them) and each largest value refined. The study's options as for
    sweep(). srs_limits: {"srs2": (freq, g)}, the shock response spectrum of
    the base pulse (srs0), mass 1 (srs1) or mass 2 (srs2) to stay under the
    curve through the breakpoints freq (Hz) and g (G), lowered by srs_margin
    dB ("6dB" or 6); the spectra at srs_freq (from, to) Hz, per_octave to an
    octave and Q srs_q, as System.srs computes them. Each row's margin is
    its "srs2_margin_db" at "srs2_hz". progress and Ctrl+C as
    for sweep(), also while the answer is refined between grid values. The
    answer's "notes" are the notes on likely slips, each also warned of, before
    any work, as a PexmoorSlipWarning (as sweep() and System warn)."""
    u = _units(units)
    n_threads = _threads(threads)
    # The question after the study, as the sweep's command line may have it.
    question = [(b"limit", _c_text("limits", text)) for text in _limit_texts(limits)]
    worst = _one_name("worst", worst, "the name of an option")
    best = _one_name("best", best, "the name of a quantity")
    if worst is not None:
        question.append((b"worst", _c_text("worst", worst)))
    for text in _band_texts(bands):
        question.append((b"band", _c_text("bands", text)))
    if band_samples is not None:
        if isinstance(band_samples, (bool, np.bool_)) or not isinstance(band_samples, (int, np.integer)):
            raise TypeError(f"band_samples: a whole number, not {_short(band_samples)}")
        question.append((b"band-samples", _c_text("band_samples", str(int(band_samples)))))
    # The slips are of the study and the peaks' limits, before the spectra
    # (and the best, which may be a spectrum's).
    slips, m, kept = _options(options, question)
    _warn_slips(slips, m, u, 1)
    del kept
    if best is not None:
        question.append((b"best", _c_text("best", best)))
    if srs_freq is not None:
        if not isinstance(srs_freq, (list, tuple)) or len(srs_freq) != 2:
            raise TypeError(f"srs_freq: (from, to) in Hz, not {_short(srs_freq)}")
        question.append((b"srs-freq", f"{_text(srs_freq[0], 'srs_freq')}:{_text(srs_freq[1], 'srs_freq')}".encode()))
    if per_octave is not None:
        if isinstance(per_octave, (bool, np.bool_)) or not isinstance(per_octave, (int, np.integer)):
            raise TypeError(f"per_octave: a whole number, not {_short(per_octave)}")
        question.append((b"per-octave", str(int(per_octave)).encode()))
    if srs_q is not None:
        question.append((b"srs-q", _c_text("srs_q", _text(srs_q, "srs_q"))))
    if srs_margin is not None:
        text = srs_margin if isinstance(srs_margin, str) else _text(srs_margin, "srs_margin")
        question.append((b"srs-margin", _c_text("srs_margin", text)))
    curves, curves_kept = _srs_limits(srs_limits)
    array, n, keep = _options(options, question)
    message = _message()
    answer = ctypes.c_void_p()
    length = c_size_t(0)
    with _Progress(progress) as shown:
        if curves:
            status = lib.pexmoor_answer_srs(array, n, curves[0], curves[1], u, n_threads, shown.function, None,
                                            byref(answer), byref(length), message, _MESSAGE_SIZE)
        else:
            status = lib.pexmoor_answer(array, n, u, n_threads, shown.function, None, byref(answer), byref(length),
                                        message, _MESSAGE_SIZE)
    del curves_kept
    try:
        text = ctypes.string_at(answer.value, length.value) if answer.value else b""
    finally:
        lib.pexmoor_free(answer)
    del keep
    shown.raise_if_stopped()
    _check(status, message)
    return _json.loads(text.decode("utf-8"))
