"""cmake --install puts a package the system's Python imports."""

import os
import pathlib
import shutil
import subprocess
import sys

import quire
from conftest import PLANT_QSF, need


def test_installed_package_imports_and_runs(tmp_path):
    build = pathlib.Path(quire.__file__).resolve().parents[2]
    cmake = shutil.which("cmake")
    need(cmake is not None, "cmake is not installed")
    prefix = tmp_path / "prefix"
    subprocess.run([cmake, "--install", str(build), "--prefix", str(prefix)], check=True,
                   capture_output=True)
    found = sorted(prefix.glob("lib/python3*/*-packages/quire"))
    assert len(found) == 1
    package = found[0]
    assert (package / "py.typed").exists() and (package / "__init__.pyi").exists()
    env = dict(os.environ, PYTHONPATH=str(package.parent))
    code = ("import quire, quire.dask; s = quire.open(%r); print(quire.__file__); print(s.display('B14'))"
            % str(PLANT_QSF))
    run = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, env=env,
                         cwd=str(tmp_path))
    assert run.returncode == 0, run.stderr
    where, npv = run.stdout.split()
    assert where.startswith(str(package)) and npv == "14,553.37"
