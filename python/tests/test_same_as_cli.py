"""The package and the command line give the same numbers for a study."""

import io

import pandas as pd

import quire
from conftest import cli

MC = {"B223": "triangular(1.0,1.1,1.3)", "B47": "normal(10,1)[7,13]"}


def cli_tables(*args):
    run = cli(*args, "--format", "tsv", "--jobs", "1")
    assert run.returncode == 0, run.stderr
    return [pd.read_csv(io.StringIO(part), sep="\t", float_precision="round_trip",
                        keep_default_na=False) for part in run.stdout.split("\n\n") if part.strip()]


def test_montecarlo_matches_the_command_line(plant_path):
    inputs = [a for name, dist in MC.items() for a in ("--input", f"{name}={dist}")]
    stats, corr = cli_tables("montecarlo", plant_path, *inputs, "--out", "B14,B15",
                             "--iterations", "700", "--seed", "9", "--below", "B14=0")
    m = quire.montecarlo(plant_path, MC, ["B14", "B15"], iterations=700, seed=9, below={"B14": 0})
    for row in stats.itertuples():
        mine = m.stats[row.output]
        assert mine["count"] == row.iterations and mine["err"] == row.err
        for stat in ("mean", "sd", "p5", "p10", "p50", "p90", "p95", "min", "max"):
            assert mine[stat] == getattr(row, stat), (row.output, stat)
    assert m.stats["B14"]["below"] == float(stats.set_index("output").loc["B14", "p_below"])
    for row in corr.itertuples():
        assert m.correlation.loc[row.input, row.output] == row.rank_correlation


def test_cases_match_the_command_line(plant_path, tmp_path):
    csv = tmp_path / "cases.csv"
    csv.write_text("case,B223,B47\n4,1.0,8\n7,1.15,11\n9,1.3,12\n")
    table, = cli_tables("cases", plant_path, csv, "--out", "B14,B15,B16")
    mine = quire.cases(plant_path, csv, ["B14", "B15", "B16"])
    assert list(table["case"]) == list(mine.index)
    for col in ("B14", "B15", "B16"):
        theirs = [v if v in ("ERR", "NA") else float(v) for v in table[col].astype(str)]
        ours = [str(v) if isinstance(v, quire.Special) else v for v in mine[col]]
        assert ours == theirs, col
