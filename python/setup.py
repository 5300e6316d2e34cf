"""Builds the package with its shared library inside.

The library, libpexmoor.so (pexmoor.dll on Windows), is built from the
project's sources with CMake, as the programs are built, and put beside the
package's modules; the wheel is tagged for the platform. PEXMOOR_LIBRARY
names a library built already, to be taken as it is; PEXMOOR_CMAKE_BUILD_DIR
a build folder of its own to keep between installs.
"""
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import setup
from setuptools.command.build_py import build_py
from setuptools.dist import Distribution

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent


def project_version():
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    match = re.search(r"project\(pexmoor VERSION ([0-9.]+)", text)
    if not match:
        sys.exit("pexmoor: no project version in CMakeLists.txt")
    return match.group(1)


def library_name():
    if sys.platform == "win32":
        return "pexmoor.dll"
    if sys.platform == "darwin":
        return "libpexmoor.dylib"
    return "libpexmoor.so"


def build_library():
    given = os.environ.get("PEXMOOR_LIBRARY")
    if given:
        return Path(given)
    if not (ROOT / "CMakeLists.txt").is_file():
        sys.exit("pexmoor: the project's sources are not beside python/; set PEXMOOR_LIBRARY")
    build = Path(os.environ.get("PEXMOOR_CMAKE_BUILD_DIR", HERE / "build" / "cmake"))
    subprocess.check_call(["cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                           "-DPEXMOOR_TESTS=OFF", "-DPEXMOOR_BENCH=OFF"])
    subprocess.check_call(["cmake", "--build", str(build), "--target", "pexmoor_shared",
                           "-j", str(os.cpu_count() or 1)])
    return build / library_name()


class BuildWithLibrary(build_py):
    def run(self):
        super().run()
        library = build_library()
        if not library.is_file():
            sys.exit(f"pexmoor: no library at {library}")
        target = Path(self.build_lib) / "pexmoor" / library_name()
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(library, target)  # the file itself, not a link to it


class PlatformDistribution(Distribution):
    """A package with a compiled library: installed as platform code."""

    def has_ext_modules(self):
        return True


commands = {"build_py": BuildWithLibrary}
try:
    from wheel.bdist_wheel import bdist_wheel

    class PlatformWheel(bdist_wheel):
        """Any Python 3 on this platform: the library is loaded with ctypes."""

        def finalize_options(self):
            super().finalize_options()
            self.root_is_pure = False

        def get_tag(self):
            return ("py3", "none", super().get_tag()[2])

    commands["bdist_wheel"] = PlatformWheel
except ImportError:
    pass

setup(version=project_version(), cmdclass=commands, distclass=PlatformDistribution)
