"""Studies on a Dask cluster.

run_cases and montecarlo split the cases or iterations into chunks, run
each chunk on a worker (which loads the worksheet once and keeps it for
later chunks), and gather a result equal to the single-machine one::

    from distributed import Client
    import quire.dask
    client = Client("scheduler-host:8786")
    table = quire.dask.run_cases("/shared/plant.qsf", cases, ["NPV", "IRR"], client)

The worksheet's path must name the same file on every worker (a shared
folder). Publishing goes from the workers to the results database their
RESULTSLINK_DB names, or the one given as `database` (PostgreSQL for a
cluster: a postgresql:// URI).
"""

import os
import threading

import numpy as np

from . import _studies

_studies_here = {}


def _worker_study(path, outputs):
    # One loaded study per worksheet (as it is now), outputs and thread of
    # this worker: a sheet is used from one thread only.
    key = (path, os.stat(path).st_mtime_ns, tuple(outputs), threading.get_ident())
    study = _studies_here.get(key)
    if study is None:
        study = _studies_here[key] = _studies.load_study(path, outputs)
    return study


def _cases_chunk(path, outputs, numbers, inputs, values, publish, database, project):
    study = _worker_study(path, outputs)
    with _studies.results_database(database, project):
        _, out, kinds = study.run_cases(numbers, inputs, values, jobs=1, publish=list(publish))
    return out, kinds, study.outputs


def _montecarlo_chunk(path, outputs, texts, iterations, seed, latin, shard):
    study = _worker_study(path, outputs)
    first, out, kinds, drawn = study.montecarlo(texts, iterations, seed, latin=latin, jobs=1,
                                                shard=shard)
    return first, out, kinds, drawn, study.outputs


def _chunk_count(client, total, chunks):
    if chunks is None:
        workers = max(1, len(client.scheduler_info().get("workers", {})))
        chunks = 4 * workers
    if int(chunks) < 1:
        raise ValueError("chunks is at least 1")
    return max(1, min(int(chunks), total))


def _path(sheet_path):
    if not isinstance(sheet_path, (str, os.PathLike)):
        raise TypeError("a cluster study takes the worksheet's path, the same file on every worker")
    return os.path.abspath(os.fspath(sheet_path))


def run_cases(sheet_path, cases_frame, outputs, client, *, chunks=None, publish=(), database=None,
              project=None):
    """quire.cases on the cluster `client` (a distributed.Client).

    The cases are split into `chunks` (four per worker by default) run on the
    workers; the result is the frame quire.cases gives, one row per case in
    the order of the cases. publish / database / project: as for
    quire.cases, done by the workers.
    """
    path = _path(sheet_path)
    outputs = _studies._names_list(outputs, "outputs")
    numbers, inputs, values = _studies.case_table(cases_frame)
    parts = np.array_split(np.arange(len(numbers)), _chunk_count(client, len(numbers), chunks))
    futures = [
        client.submit(_cases_chunk, path, outputs, [numbers[i] for i in part], inputs,
                      values[part], tuple(publish), database, project, pure=False)
        for part in parts if len(part)
    ]
    results = client.gather(futures)
    out = np.concatenate([r[0] for r in results])
    kinds = np.concatenate([r[1] for r in results])
    import pandas as pd
    return _studies.value_frame(out, kinds, results[0][2], pd.Index(numbers, name="case"))


def montecarlo(sheet_path, inputs, outputs, client, *, iterations=1000, seed=1, latin=False,
               below=None, chunks=None):
    """quire.montecarlo on the cluster `client`.

    The iterations are split into `chunks` equal slices (the shards of the
    command line); every iteration draws from the seed and its own index,
    so the statistics equal the single-machine ones.
    """
    path = _path(sheet_path)
    outputs = _studies._names_list(outputs, "outputs")
    texts = _studies.mc_texts(inputs)
    n = _chunk_count(client, int(iterations), chunks)
    futures = [
        client.submit(_montecarlo_chunk, path, outputs, texts, int(iterations), int(seed),
                      bool(latin), (k, n), pure=False)
        for k in range(1, n + 1)
    ]
    results = sorted(client.gather(futures), key=lambda r: r[0])
    numbers = np.concatenate([r[1] for r in results])
    kinds = np.concatenate([r[2] for r in results])
    drawn = np.concatenate([r[3] for r in results])
    names = [t.split("=", 1)[0] for t in texts]
    return _studies.mc_result(None, (names, results[0][4]), 0, numbers, kinds, drawn, below)
