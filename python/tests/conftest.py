"""Shared fixtures of the Python package's tests.

The package is imported from the build tree (PYTHONPATH=build/python, as
scripts/test sets it). Outside CI a missing package or Dask skips the tests
with the reason; under CI=true it fails them.
"""

import os
import pathlib
import shutil
import subprocess

import pytest

IN_CI = os.environ.get("CI") == "true"
ROOT = pathlib.Path(__file__).resolve().parents[2]
PLANT_QSF = ROOT / "examples" / "plant" / "plant.qsf"
PLANT_TEXT = ROOT / "examples" / "plant" / "plant.qst"


def need(condition, reason):
    """Skips (fails under CI=true) when the environment lacks something."""
    if condition:
        return
    if IN_CI:
        pytest.fail(reason + " (CI=true: required)", pytrace=False)
    pytest.skip(reason)


try:
    import quire  # noqa: F401
    QUIRE_IMPORT_ERROR = None
except ImportError as e:  # the module was not built
    QUIRE_IMPORT_ERROR = f"the quire module cannot be imported ({e}); build it and set PYTHONPATH"


if QUIRE_IMPORT_ERROR and not IN_CI:
    # The test modules import the package: without it they are not
    # collected, and the run says why and passes. Under CI=true they are
    # collected and fail.
    collect_ignore_glob = ["test_*.py"]

    def pytest_terminal_summary(terminalreporter):
        terminalreporter.write_line(f"python tests skipped: {QUIRE_IMPORT_ERROR}")

    def pytest_sessionfinish(session, exitstatus):
        if exitstatus == pytest.ExitCode.NO_TESTS_COLLECTED:
            session.exitstatus = pytest.ExitCode.OK


@pytest.fixture
def plant_path(tmp_path):
    """A private copy of the plant worksheet."""
    path = tmp_path / "plant.qsf"
    shutil.copy(PLANT_QSF, path)
    return path


@pytest.fixture
def plant(plant_path):
    import quire
    with quire.open(str(plant_path)) as sheet:
        yield sheet


def quire_program():
    """The command line of the same build, or None."""
    import quire
    build = pathlib.Path(quire.__file__).resolve().parents[2]
    exe = build / "cli" / "quire"
    return exe if exe.exists() else None


def cli(*args, cwd=None, env=None):
    exe = quire_program()
    need(exe is not None, "the quire command line was not found beside the module")
    return subprocess.run([str(exe), *map(str, args)], capture_output=True, text=True,
                          cwd=cwd, env=env)
