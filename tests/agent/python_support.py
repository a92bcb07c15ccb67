"""What the Python package's tests share: Gymnasium from its vendored source, or none at all.

MARROWEN_GYMNASIUM_TARBALL names Gymnasium's source archive: it is unpacked into a temporary
folder (with a one-line stand-in for `farama_notifications`, a package that only prints notices)
and put first on the path. MARROWEN_NO_GYMNASIUM=1 makes `import gymnasium` fail, so that the
package's own checks run as they do where Gymnasium is not installed. `main()` runs the tests
and, when Gymnasium was asked for but cannot be imported, says why and exits with SKIPPED, which
ctest reports as a skipped test.
"""

import atexit
import os
import shutil
import sys
import tarfile
import tempfile
import unittest

SKIPPED = 77
GYMNASIUM_WANTED = bool(os.environ.get("MARROWEN_GYMNASIUM_TARBALL"))
why_no_gymnasium = None


def _load_gymnasium():
    global why_no_gymnasium
    if os.environ.get("MARROWEN_NO_GYMNASIUM"):
        sys.modules["gymnasium"] = None  # import gymnasium now raises ImportError
        why_no_gymnasium = "MARROWEN_NO_GYMNASIUM is set"
        return None
    tarball = os.environ.get("MARROWEN_GYMNASIUM_TARBALL")
    if tarball:
        if not os.path.exists(tarball):
            why_no_gymnasium = "no Gymnasium source at %s" % tarball
            return None
        folder = tempfile.mkdtemp(prefix="marrowen-gymnasium-")
        atexit.register(shutil.rmtree, folder, True)
        with tarfile.open(tarball) as archive:
            try:
                archive.extractall(folder, filter="data")
            except TypeError:  # a Python without extraction filters
                archive.extractall(folder)
        os.makedirs(os.path.join(folder, "farama_notifications"))
        with open(os.path.join(folder, "farama_notifications", "__init__.py"), "w") as f:
            f.write("notifications = {}\n")
        sys.path.insert(0, folder)
    try:
        import gymnasium
    except ImportError as e:
        why_no_gymnasium = "gymnasium cannot be imported by %s: %s" % (sys.executable, e)
        return None
    return gymnasium


gymnasium = _load_gymnasium()

try:
    import numpy
except ImportError:
    numpy = None


def needs_gymnasium(test):
    return unittest.skipIf(gymnasium is None, "needs gymnasium (%s)" % why_no_gymnasium)(test)


def needs_numpy(test):
    return unittest.skipIf(numpy is None, "needs numpy, which %s lacks" % sys.executable)(test)


def main():
    if GYMNASIUM_WANTED and gymnasium is None:
        print("SKIPPED: the tests with Gymnasium cannot run: %s" % why_no_gymnasium)
        sys.exit(SKIPPED)
    unittest.main(verbosity=2)
