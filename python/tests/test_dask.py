"""Studies on a local Dask cluster of two worker processes."""

import os
import shutil
import sqlite3
import subprocess

import numpy as np
import pandas as pd
import pytest

import quire
from conftest import need

try:
    import distributed
    import quire.dask
except ImportError as e:
    distributed = None
    DASK_MISSING = f"Dask's distributed scheduler is not installed ({e})"


@pytest.fixture(scope="module")
def client():
    need(distributed is not None, DASK_MISSING if distributed is None else "")
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster:
        with distributed.Client(cluster) as c:
            yield c


CASES = pd.DataFrame({"case": range(1, 9), "B223": np.linspace(1.0, 1.3, 8),
                      "B47": [8, 9, 10, 11, 12, 8, 9, 10]})


def test_run_cases_equals_one_machine(client, plant_path):
    outputs = ["B14", "B15", "B16"]
    here = quire.cases(plant_path, CASES, outputs)
    for chunks in (None, 3):
        there = quire.dask.run_cases(plant_path, CASES, outputs, client, chunks=chunks)
        pd.testing.assert_frame_equal(there, here)


def test_montecarlo_equals_one_machine(client, plant_path):
    inputs = {"B223": "pert(1.0,1.1,1.3)", "B47": "uniform(8,12)"}
    kwargs = dict(iterations=1000, seed=42, below={"B14": 0})
    here = quire.montecarlo(plant_path, inputs, ["B14", "B15"], **kwargs)
    there = quire.dask.montecarlo(plant_path, inputs, ["B14", "B15"], client, chunks=5, **kwargs)
    pd.testing.assert_frame_equal(there.iterations, here.iterations)
    pd.testing.assert_frame_equal(there.stats, here.stats)
    pd.testing.assert_frame_equal(there.correlation, here.correlation)


def test_workers_publish_each_case(client, plant, plant_path, tmp_path, monkeypatch):
    db = tmp_path / "results.db"
    quire.dask.run_cases(plant_path, CASES.head(4), ["B14"], client, chunks=2,
                         publish=["CASHFLOW.TXT"], database=str(db))
    # What one publication of the report holds, for comparison.
    monkeypatch.chdir(tmp_path)
    monkeypatch.setenv("RESULTSLINK_DB", str(tmp_path / "one.db"))
    whole = plant.export("CASHFLOW.TXT")
    with sqlite3.connect(db) as con:
        rows = dict(con.execute("SELECT case_no, COUNT(*) FROM W_Results GROUP BY case_no"))
    with sqlite3.connect(tmp_path / "one.db") as con:
        one, = con.execute("SELECT COUNT(*) FROM W_Results").fetchone()
    assert rows == {n: one for n in (1, 2, 3, 4)} and whole > 0   # every case whole


def test_cluster_refusals(client, plant_path):
    with pytest.raises(TypeError):
        quire.dask.run_cases(quire.Sheet.new(), CASES, ["B14"], client)
    with pytest.raises(ValueError):
        quire.dask.run_cases(plant_path, CASES, ["B14"], client, chunks=0)
    with pytest.raises(ValueError):                 # raised on a worker, seen here
        quire.dask.montecarlo(plant_path, {"B223": "uniform(2,1)"}, ["B14"], client)


def test_workers_publish_to_postgresql(client, plant_path):
    server = os.environ.get("QUIRE_TEST_POSTGRES")
    need(bool(server), "no PostgreSQL server (QUIRE_TEST_POSTGRES is not set; CI starts one)")
    need(shutil.which("psql") is not None, "psql is not installed")
    project = 2400 + os.getpid() % 1000
    quire.dask.run_cases(plant_path, CASES.head(3), ["B14"], client, chunks=3,
                         publish=["CASHFLOW.TXT"], database=server, project=project)
    sql = (f"SELECT case_no, COUNT(*) FROM dbo.W_Results WHERE project = {project} "
           "GROUP BY case_no ORDER BY case_no")
    # psql is an outside program: it runs without the sanitizer runtime the
    # interpreter may have been started with, and may not hang the suite.
    env = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
    out = subprocess.run(["psql", server, "-At", "-F", " ", "-c", sql], capture_output=True,
                         text=True, check=True, env=env, timeout=60).stdout.split("\n")
    rows = dict(tuple(map(int, line.split())) for line in out if line)
    assert sorted(rows) == [1, 2, 3] and len(set(rows.values())) == 1
