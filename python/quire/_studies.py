"""Studies over a worksheet: cases, sensitivity, goal seek and Monte Carlo.

Each runs on the same study library as the command line, so the same sheet,
inputs and seed give the same numbers. A study loads the worksheet once,
then per case or iteration puts the inputs, runs an update recalculation
and reads the outputs.
"""

import contextlib
import os
import shutil
import tempfile
from collections import namedtuple

import numpy as np
import pandas as pd

from . import _quire
from ._quire import ERR, NA, Sheet

Sensitivity = namedtuple("Sensitivity", "tornado spider base")
Sensitivity.__doc__ = """A sensitivity study's results.

tornado: one row per output and input (output, input, low_input, high_input,
low_output, high_output, swing), largest swing first within each output.
spider: output, input, percent, input_value, value: steps + 1 points per
input (empty without steps). base: the outputs of the unchanged sheet."""

MonteCarlo = namedtuple("MonteCarlo", "stats iterations correlation")
MonteCarlo.__doc__ = """A Monte Carlo study's results.

stats: one column per output; rows count, err, na, mean, sd, min, p5, p10,
p50, p90, p95, max (and below, the share of numbers under the threshold,
for outputs given one). iterations: the drawn inputs and the outputs of
every iteration, indexed by iteration. correlation: the rank correlation
of each input (rows) with each output (columns)."""

_STUDY_KINDS = (".qsf", ".wk1")


@contextlib.contextmanager
def study_file(source):
    """A path the study library can load for `source`: a quire.Sheet, or the
    path of any worksheet quire.open reads (other kinds go through a
    temporary .qsf)."""
    if isinstance(source, (str, os.PathLike)):
        path = os.fspath(source)
        if path.lower().endswith(_STUDY_KINDS):
            yield path
            return
        with _quire.open(path) as sheet:
            with study_file(sheet) as saved:
                yield saved
        return
    if not isinstance(source, Sheet):
        raise TypeError("a study runs on a quire.Sheet or the path of a worksheet")
    folder = tempfile.mkdtemp(prefix="quire-study-")
    try:
        path = os.path.join(folder, "study.qsf")
        source.save(path)
        yield path
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def load_study(source, outputs):
    """A loaded study with its outputs added."""
    outputs = _names_list(outputs, "outputs")
    with study_file(source) as path:
        study = _quire._Study(path)
    study.add_outputs(outputs)
    return study


def _names_list(names, what):
    if isinstance(names, str):
        names = [n.strip() for n in names.split(",")]
    names = list(names)
    if not names or not all(isinstance(n, str) and n for n in names):
        raise ValueError(f"{what} are one or more cell addresses or range names")
    return names


def value_frame(numbers, kinds, columns, index):
    """Outputs as a frame: float columns, or object columns holding quire.ERR
    and quire.NA where an output gave them."""
    data = {}
    for j, name in enumerate(columns):
        col = numbers[:, j]
        k = kinds[:, j]
        if k.any():
            col = col.astype(object)
            col[k == 1] = ERR
            col[k == 2] = NA
        data[j] = col
    frame = pd.DataFrame(data, index=index)
    frame.columns = list(columns)
    return frame


def case_table(cases):
    """(case numbers, input names, values) of a cases frame or CSV file."""
    if isinstance(cases, (str, os.PathLike)):
        return _quire._read_cases(os.fspath(cases))
    if not isinstance(cases, pd.DataFrame):
        raise TypeError("cases is a DataFrame (a 'case' column or index, one column per input) "
                        "or the path of a cases CSV")
    frame = cases
    if "case" not in frame.columns:
        if frame.index.name != "case":
            raise ValueError("the cases need a 'case' column (or an index named 'case')")
        frame = frame.reset_index()
    numbers = frame["case"]
    if not pd.api.types.is_integer_dtype(numbers) and not all(float(n).is_integer() for n in numbers):
        raise ValueError("case numbers are whole numbers")
    numbers = [int(n) for n in numbers]
    if len(set(numbers)) != len(numbers):
        dup = next(n for n in numbers if numbers.count(n) > 1)
        raise ValueError(f"case number {dup} is given twice")
    inputs = [str(c) for c in frame.columns if c != "case"]
    if not inputs:
        raise ValueError("the cases have no input columns")
    try:
        values = frame[[c for c in frame.columns if c != "case"]].to_numpy(dtype=float)
    except (TypeError, ValueError) as e:
        raise ValueError(f"every input value of a case is a number ({e})") from None
    return numbers, inputs, values


@contextlib.contextmanager
def results_database(database, project=None):
    """RESULTSLINK_DB and RESULTSLINK_PROJECT set for the length of a study
    (each left as it is when None)."""
    settings = {"RESULTSLINK_DB": None if database is None else os.fspath(database),
                "RESULTSLINK_PROJECT": None if project is None else str(int(project))}
    old = {k: os.environ.get(k) for k, v in settings.items() if v is not None}
    for k in old:
        os.environ[k] = settings[k]
    try:
        yield
    finally:
        for k, v in old.items():
            if v is None:
                del os.environ[k]
            else:
                os.environ[k] = v


def cases(sheet, cases, outputs, *, jobs=1, publish=(), database=None, project=None):
    """Runs every case and returns their outputs, one row per case.

    sheet: a quire.Sheet or a worksheet's path. cases: a DataFrame with a
    'case' column (or index) and one column per input (address or range
    name of a number cell), or the path of a cases CSV as `quire cases`
    reads it. outputs: addresses or names (a list, or 'B14,B15').
    jobs: worker processes (0 = every core). publish: report names
    (CASHFLOW.TXT, ...) exported and published for each case under its case
    number, to `database` (an SQLite path or postgresql:// URI; the
    RESULTSLINK_DB setting when None) under `project` (RESULTSLINK_PROJECT
    when None). Returns a DataFrame indexed by case.
    """
    numbers, inputs, values = case_table(cases)
    study = load_study(sheet, outputs)
    with results_database(database, project):
        _, out, kinds = study.run_cases(numbers, inputs, values, jobs=jobs,
                                        publish=list(publish))
    return value_frame(out, kinds, study.outputs, pd.Index(numbers, name="case"))


def _bound_text(x):
    if isinstance(x, str):
        return x.strip()
    return repr(float(x))


def sensitivity(sheet, vary, outputs, *, steps=0, jobs=1):
    """One-at-a-time swings of each input, as a tornado (and spider) table.

    vary: {input: (low, high)} with values, or {input: "-20%:+20%"} (or
    ("-20%", "+20%")) as percentages of the base value. steps > 0 adds a
    spider table of steps + 1 points per input. Returns quire.Sensitivity.
    """
    texts = []
    for name, bounds in dict(vary).items():
        if isinstance(bounds, str):
            texts.append(f"{name}={bounds.strip()}")
        else:
            low, high = bounds
            texts.append(f"{name}={_bound_text(low)}:{_bound_text(high)}")
    if not texts:
        raise ValueError("vary names at least one input")
    study = load_study(sheet, outputs)
    r = study.sensitivity(texts, steps=steps, jobs=jobs)
    names = study.outputs
    tornado = pd.DataFrame(
        [(names[o],) + bar for o, bars in enumerate(r["tornado"]) for bar in bars],
        columns=["output", "input", "low_input", "high_input", "low_output", "high_output",
                 "swing"])
    spider = pd.DataFrame(
        [(names[o], name, pct, x, y) for o, per in enumerate(r["spider"])
         for name, points in per for pct, x, y in points],
        columns=["output", "input", "percent", "input_value", "value"])
    base = pd.Series(r["base"], index=names, name="base", dtype=object)
    return Sensitivity(tornado, spider, base)


def goalseek(sheet, input, output, target, *, bounds=None, tolerance=1e-10, max_iterations=200):
    """The value of `input` at which `output` reaches `target` (Brent's method
    on a bracket found within `bounds`, (low, high); by default the base
    value -/+ 10 times its size). ValueError when no bracket exists, naming
    the output's range over the bounds. Returns a Series: value, reached,
    iterations, evaluations, low, high."""
    study = load_study(sheet, [output])
    r = study.goalseek(input, output, float(target),
                       None if bounds is None else tuple(map(float, bounds)),
                       float(tolerance), int(max_iterations))
    return pd.Series(r, name=f"{input} for {output}={target}", dtype=object)


def mc_texts(inputs):
    if isinstance(inputs, dict):
        items = inputs.items()
    else:
        items = (text.split("=", 1) if "=" in text else (text, "") for text in inputs)
    texts = [f"{name}={dist}" for name, dist in items]
    if not texts:
        raise ValueError("a Monte Carlo study draws at least one input")
    return texts


def mc_result(study, names, first, numbers, kinds, drawn, below):
    """The MonteCarlo result of a whole run's iterations."""
    outputs = study.outputs if study is not None else names[1]
    input_names = names[0]
    below = dict(below or {})
    unknown = set(below) - set(outputs)
    if unknown:
        raise ValueError(f"below names outputs of the study, not {sorted(unknown)}")
    stats, corr = {}, {}
    summaries = _quire._summarise(numbers, kinds, drawn, [below.get(name) for name in outputs])
    for name, s in zip(outputs, summaries):
        corr[name] = s.pop("rank_correlation")
        stats[name] = s
    index = pd.RangeIndex(first, first + len(numbers), name="iteration")
    iterations = pd.concat([pd.DataFrame(drawn, index=index, columns=input_names),
                            value_frame(numbers, kinds, outputs, index)], axis=1)
    correlation = pd.DataFrame(corr, index=input_names)
    return MonteCarlo(pd.DataFrame(stats), iterations, correlation)


def montecarlo(sheet, inputs, outputs, *, iterations=1000, seed=1, latin=False, below=None,
               jobs=1):
    """A Monte Carlo risk analysis of the outputs.

    inputs: {input: "triangular(1.0,1.1,1.3)"} (uniform, triangular, pert,
    normal, lognormal, discrete(v:w,...), with an optional truncation
    [low,high]), or a list of "INPUT=DIST(...)" texts. Each iteration draws
    from the seed and its own index, so a seed gives the same numbers for
    any jobs, shard or machine. latin: Latin hypercube sampling. below:
    {output: threshold} for the probability of falling below it.
    Returns quire.MonteCarlo.
    """
    texts = mc_texts(inputs)
    study = load_study(sheet, outputs)
    first, numbers, kinds, drawn = study.montecarlo(texts, int(iterations), int(seed),
                                                    latin=bool(latin), jobs=jobs)
    names = [t.split("=", 1)[0] for t in texts]
    return mc_result(study, (names, study.outputs), first, numbers, kinds, drawn, below)
