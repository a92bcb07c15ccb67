"""Builds the Python package `marrowen` (its files and the compiled core marrowen._core) from
the game's sources with setuptools, for

    python3 -m pip install --no-build-isolation --no-index ./python

which downloads nothing. It needs, for the python3 that runs it: pip, setuptools, pybind11's
headers where the interpreter finds them, Python's own headers and a C++20 compiler (Debian:
python3-pip, python3-setuptools, pybind11-dev, python3-dev, g++). No `wheel` package: where the
interpreter has none, build_backend.py makes the wheel. CMake builds the same package into
build/python as part of the default build."""

import os
import pathlib
import re

from setuptools import Extension, setup

here = pathlib.Path(__file__).resolve().parent
root = here.parent
version = re.search(r"project\(marrowen VERSION ([0-9.]+)", (root / "CMakeLists.txt").read_text()).group(1)
# The portable core (the folders of src/levels.txt that are no front end) and the binding.
core = [words[0] for words in (line.split("#", 1)[0].split()
                               for line in (root / "src" / "levels.txt").read_text().splitlines())
        if len(words) == 2 and words[0] != "outside"]
sources = sorted(os.path.relpath(p, here) for folder in core
                 for p in (root / "src" / folder).rglob("*.cpp"))
sources += ["marrowen_module.cpp"]

try:
    import pybind11
    include_dirs = [pybind11.get_include()]
except ImportError:  # the headers of pybind11-dev, without its Python package
    include_dirs = ["/usr/include"]

setup(
    name="marrowen",
    version=version,
    description="The text adventure Marrowen as an environment for programs that play it",
    packages=["marrowen"],
    ext_modules=[Extension(
        "marrowen._core", sources, include_dirs=[os.path.relpath(root / "src", here)] + include_dirs,
        define_macros=[("MARROWEN_VERSION", '"%s"' % version)], language="c++",
        extra_compile_args=["-std=c++20", "-O2"])],
)
