"""The C interface (pexmoor.h) through ctypes: its structs, its functions and
the library that holds them."""
import ctypes
import os
import sys
from ctypes import POINTER, Structure, c_char_p, c_double, c_int, c_int32, c_size_t, c_uint64, c_uint, c_void_p
from pathlib import Path

OK, ERROR_VALUE, ERROR_SIZE, ERROR_ARGUMENT, ERROR_CANCELLED, ERROR_MEMORY = range(6)
ENGLISH, METRIC = 1, 2
SRS_ACC, SRS_PV, SRS_DISP = 0, 1, 2
QUANTITIES = ("disp1", "disp2", "defl", "acc1", "acc2")
STATUS_TEXTS = ("ok", "refused", "no steps", "not finite")


class Case(Structure):
    _fields_ = [("units", c_int32), ("chain", c_int32)] + [
        (name, c_double)
        for name in ("m1", "k1", "m2", "k2", "m11", "m12", "m22", "k11", "k12", "k22", "zeta1", "zeta2", "dur",
                     "amp")
    ]


class Option(Structure):
    _fields_ = [("name", c_char_p), ("text", c_char_p)]


class ModesOut(Structure):
    _fields_ = [("eig", c_double * 2), ("omegan", c_double * 2), ("fn", c_double * 2),
                ("shape", (c_double * 2) * 2), ("factor", c_double * 2), ("effective", c_double * 2),
                ("total", c_double)]


class TimeGridOut(Structure):
    _fields_ = [("dt", c_double), ("nt", c_int32), ("too_long", c_int32)]


class PeaksOut(Structure):
    _fields_ = [("inputs", Case), ("fn", c_double * 2), ("dt", c_double), ("nt", c_int32), ("status", c_int32),
                ("max", c_double * 5), ("max_t", c_double * 5), ("min", c_double * 5), ("min_t", c_double * 5),
                ("gain", c_double * 2)]


class Question(Structure):
    _fields_ = [("limits", POINTER(c_char_p)), ("limit_count", c_size_t), ("worst", c_char_p), ("best", c_char_p)]


class SrsLimit(Structure):
    _fields_ = [("at", c_int), ("freq", POINTER(c_double)), ("g", POINTER(c_double)), ("count", c_size_t)]


PROGRESS = ctypes.CFUNCTYPE(c_int, c_uint64, c_uint64, c_void_p)


def _library_path():
    given = os.environ.get("PEXMOOR_LIBRARY")
    if given:
        return given
    name = {"win32": "pexmoor.dll", "darwin": "libpexmoor.dylib"}.get(sys.platform, "libpexmoor.so")
    return str(Path(__file__).resolve().parent / name)


def _load():
    lib = ctypes.CDLL(_library_path())  # CDLL: the GIL is released during each call
    msg = [c_char_p, c_size_t]
    signatures = {
        "pexmoor_version": (c_char_p, []),
        "pexmoor_status_text": (c_char_p, [c_int]),
        "pexmoor_amp_from_g": (c_double, [c_double, c_int]),
        "pexmoor_values": (c_int, [c_char_p, c_char_p, c_int, POINTER(c_double), c_size_t, POINTER(c_size_t)] + msg),
        "pexmoor_study_cases": (c_int, [POINTER(Option), c_size_t, c_int, c_void_p, c_size_t, POINTER(c_size_t)] + msg),
        "pexmoor_modes": (c_int, [POINTER(Case), POINTER(ModesOut)] + msg),
        "pexmoor_time_grid": (c_int, [POINTER(Case), POINTER(TimeGridOut)] + msg),
        "pexmoor_response": (c_int, [POINTER(Case), c_int32, c_int32, c_void_p, c_void_p, c_void_p, c_size_t] + msg),
        "pexmoor_peaks": (c_int, [POINTER(Case), POINTER(PeaksOut)] + msg),
        "pexmoor_srs": (c_int, [POINTER(Case), c_double, c_double, c_int, c_double, c_int, c_void_p, c_void_p,
                                c_void_p, c_void_p, c_size_t, POINTER(c_size_t), POINTER(c_double)] + msg),
        "pexmoor_sweep": (c_int, [c_void_p, c_size_t, c_void_p, c_size_t, c_uint, PROGRESS, c_void_p] + msg),
        "pexmoor_design": (c_int, [POINTER(Option), c_size_t, c_int, POINTER(Question), c_uint, PROGRESS, c_void_p,
                                   c_char_p, c_size_t, POINTER(c_size_t)] + msg),
        "pexmoor_answer": (c_int, [POINTER(Option), c_size_t, c_int, c_uint, PROGRESS, c_void_p, POINTER(c_void_p),
                                   POINTER(c_size_t)] + msg),
        "pexmoor_answer_srs": (c_int, [POINTER(Option), c_size_t, POINTER(SrsLimit), c_size_t, c_int, c_uint, PROGRESS,
                                       c_void_p, POINTER(c_void_p), POINTER(c_size_t)] + msg),
        "pexmoor_notes": (c_int, [POINTER(Option), c_size_t, c_int, POINTER(c_void_p), POINTER(c_size_t)] + msg),
        "pexmoor_readable": (c_int, [c_int, c_double, c_int, POINTER(c_double), c_char_p, c_size_t] + msg),
        "pexmoor_free": (None, [c_void_p]),
    }
    for name, (restype, argtypes) in signatures.items():
        function = getattr(lib, name)
        function.restype = restype
        function.argtypes = argtypes
    return lib


lib = _load()
