"""The package's build backend: setuptools', which also builds the wheel where the interpreter has
no `wheel` package (setuptools before 70.1 needs one for its bdist_wheel). The wheel is then made
here: the extension compiled by setuptools' build_ext, the package's files, and the metadata
files of the wheel format, zipped."""

import base64
import hashlib
import os
import pathlib
import shutil
import subprocess
import sys
import sysconfig
import tempfile
import zipfile

from setuptools import build_meta as _setuptools
from setuptools.build_meta import build_sdist, get_requires_for_build_sdist  # noqa: F401

here = pathlib.Path(__file__).resolve().parent


def _has_wheel():
    try:
        import wheel  # noqa: F401
    except ImportError:
        return False
    return True


def get_requires_for_build_wheel(config_settings=None):
    return _setuptools.get_requires_for_build_wheel(config_settings) if _has_wheel() else []


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    if _has_wheel():
        return _setuptools.build_wheel(wheel_directory, config_settings, metadata_directory)
    version = subprocess.run([sys.executable, "setup.py", "--version"], cwd=here, check=True,
                             stdout=subprocess.PIPE, text=True).stdout.split()[-1]
    tag = "cp%d%d" % sys.version_info[:2]
    platform = sysconfig.get_platform().replace("-", "_").replace(".", "_")
    name = "marrowen-%s-%s-%s-%s.whl" % (version, tag, tag, platform)
    with tempfile.TemporaryDirectory() as build:
        subprocess.run([sys.executable, "setup.py", "build_ext", "--build-lib", build,
                        "--build-temp", os.path.join(build, "temp")], cwd=here, check=True)
        shutil.rmtree(os.path.join(build, "temp"))
        for source in (here / "marrowen").glob("*.py"):
            shutil.copy(source, os.path.join(build, "marrowen", source.name))
        info = "marrowen-%s.dist-info" % version
        os.makedirs(os.path.join(build, info))
        files = {
            "METADATA": "Metadata-Version: 2.1\nName: marrowen\nVersion: %s\n" % version,
            "WHEEL": "Wheel-Version: 1.0\nGenerator: marrowen build_backend\n"
                     "Root-Is-Purelib: false\nTag: %s-%s-%s\n" % (tag, tag, platform),
        }
        for file, text in files.items():
            with open(os.path.join(build, info, file), "w") as f:
                f.write(text)
        record = []
        with zipfile.ZipFile(os.path.join(wheel_directory, name), "w",
                             zipfile.ZIP_DEFLATED) as archive:
            for path in sorted(pathlib.Path(build).rglob("*")):
                if path.is_file():
                    arcname = path.relative_to(build).as_posix()
                    data = path.read_bytes()
                    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=")
                    record.append("%s,sha256=%s,%d" % (arcname, digest.decode(), len(data)))
                    archive.writestr(arcname, data)
            record.append("%s/RECORD,," % info)
            archive.writestr("%s/RECORD" % info, "\n".join(record) + "\n")
    return name
