"""Studies from Python, checked against computations of their own."""

import math

import numpy as np
import pandas as pd
import pytest

import quire
from conftest import PLANT_TEXT

OUTPUTS = ["B14", "B15", "B16"]


def evaluate(path, inputs, outputs):
    """The outputs of the sheet with `inputs` put, by plain puts and a full
    recalculation: the study library's results computed another way."""
    with quire.open(str(path)) as s:
        for cell, value in inputs.items():
            s[cell] = value
        s.recalc()
        return [s[o] for o in outputs]


def test_cases_match_puts_and_recalculation(plant_path):
    frame = pd.DataFrame({"case": [3, 1, 2], "B223": [1.0, 1.1, 1.25], "B47": [8.0, 10.0, 12.0]})
    table = quire.cases(plant_path, frame, OUTPUTS)
    assert list(table.index) == [3, 1, 2] and table.index.name == "case"
    assert list(table.columns) == OUTPUTS
    for number, price, rate in frame.itertuples(index=False):
        expected = evaluate(plant_path, {"B223": price, "B47": rate}, OUTPUTS)
        for got, want in zip(table.loc[number], expected):
            assert got is want if isinstance(want, quire.Special) else got == pytest.approx(want, rel=1e-12)
    # A loss-making case has no IRR: the special value, not a number.
    assert table.loc[3, "B15"] is quire.ERR


def test_cases_from_csv_a_sheet_and_a_text_sheet_agree(plant_path, tmp_path):
    csv = tmp_path / "cases.csv"
    csv.write_text("case,B223\n1,1.05\n2,1.15\n")
    from_csv = quire.cases(plant_path, csv, "B14,B15")
    with quire.open(str(plant_path)) as sheet:
        from_sheet = quire.cases(sheet, pd.DataFrame({"case": [1, 2], "B223": [1.05, 1.15]}),
                                 ["B14", "B15"])
    from_text = quire.cases(PLANT_TEXT, csv, ["B14", "B15"])
    pd.testing.assert_frame_equal(from_csv, from_sheet)
    pd.testing.assert_frame_equal(from_csv, from_text)


def test_cases_give_the_same_table_for_any_jobs(plant_path):
    frame = pd.DataFrame({"case": range(1, 13), "B223": np.linspace(1.0, 1.3, 12)})
    pd.testing.assert_frame_equal(quire.cases(plant_path, frame, OUTPUTS, jobs=1),
                                  quire.cases(plant_path, frame, OUTPUTS, jobs=3))


def test_sensitivity_swings_by_brute_force(plant_path):
    r = quire.sensitivity(plant_path, {"B223": ("-10%", "+10%"), "B47": (8, 12)}, ["B14"], steps=4)
    tornado = r.tornado.set_index("input")
    assert list(tornado.index) == ["B223", "B47"]        # largest swing first
    for name, low, high in (("B223", 0.99, 1.21), ("B47", 8.0, 12.0)):
        bar = tornado.loc[name]
        assert bar.low_input == pytest.approx(low) and bar.high_input == pytest.approx(high)
        lo, = evaluate(plant_path, {name: bar.low_input}, ["B14"])
        hi, = evaluate(plant_path, {name: bar.high_input}, ["B14"])
        assert bar.low_output == pytest.approx(lo, rel=1e-12)
        assert bar.swing == pytest.approx(abs(hi - lo), rel=1e-12)
    spider = r.spider[r.spider.input == "B47"]
    assert spider.percent.tolist() == pytest.approx([-20, -10, 0, 10, 20])
    base, = evaluate(plant_path, {}, ["B14"])
    assert spider.value.iloc[2] == pytest.approx(base, rel=1e-12)
    assert r.base["B14"] == pytest.approx(base, rel=1e-12)


def test_goalseek_finds_the_break_even_price(plant_path):
    r = quire.goalseek(plant_path, "B223", "B14", 0.0, bounds=(0.8, 1.5))
    npv, = evaluate(plant_path, {"B223": r["value"]}, ["B14"])
    assert abs(npv) < 1e-3
    assert 0.8 < r["value"] < 1.5 and r["iterations"] > 0
    with pytest.raises(ValueError, match="B14"):
        quire.goalseek(plant_path, "B223", "B14", 1e12, bounds=(0.8, 1.5))


@pytest.fixture
def sum_sheet(tmp_path):
    path = tmp_path / "sum.qsf"
    with quire.Sheet.new() as s:
        s["A1..C1"] = [0.5, 0.5, 0.5]
        s["A2"] = "@SUM(A1..C1)"
        s["A3"] = "@IF(A1>0.9,@ERR,A1)"
        s.save(str(path))
    return path


def test_montecarlo_statistics_of_a_known_function(sum_sheet):
    n = 20000
    m = quire.montecarlo(sum_sheet, {"A1": "uniform(0,1)", "B1": "uniform(0,1)", "C1": "uniform(0,1)"},
                         ["A2", "A3"], iterations=n, seed=11, below={"A2": 1.0})
    s = m.stats["A2"]
    # The sum of three uniforms: mean 1.5, variance 3/12, symmetric about 1.5.
    assert s["mean"] == pytest.approx(1.5, abs=4 * math.sqrt(0.25 / n))
    assert s["sd"] == pytest.approx(0.5, rel=0.03)
    assert s["p50"] == pytest.approx(1.5, abs=0.03)
    assert s["below"] == pytest.approx(1 / 6, abs=0.01)     # P(sum < 1) = 1/3!
    assert 0 < s["min"] < s["p5"] < s["p95"] < s["max"] < 3
    # A3 gives ERR where A1 > 0.9: counted, not dropped.
    a3 = m.stats["A3"]
    assert a3["err"] == pytest.approx(0.1 * n, rel=0.1) and a3["count"] + a3["err"] == n
    assert (m.iterations["A3"] == quire.ERR).sum() == a3["err"]
    # Each input's rank correlation with the sum is about 1/sqrt(3).
    assert m.correlation.loc["A1", "A2"] == pytest.approx(1 / math.sqrt(3), abs=0.03)
    it = m.iterations
    assert it["A2"].astype(float).to_numpy() == pytest.approx((it.A1 + it.B1 + it.C1).to_numpy())


def test_montecarlo_is_reproducible_for_any_jobs(plant_path):
    inputs = {"B223": "triangular(1.0,1.1,1.3)", "B47": "normal(10,1)[7,13]"}
    a = quire.montecarlo(plant_path, inputs, OUTPUTS, iterations=600, seed=5)
    b = quire.montecarlo(plant_path, inputs, OUTPUTS, iterations=600, seed=5, jobs=3)
    c = quire.montecarlo(plant_path, inputs, OUTPUTS, iterations=600, seed=6)
    pd.testing.assert_frame_equal(a.iterations, b.iterations)
    pd.testing.assert_frame_equal(a.stats, b.stats)
    assert not a.iterations["B223"].equals(c.iterations["B223"])
    assert a.iterations["B47"].between(7, 13).all()
    lhs = quire.montecarlo(plant_path, ["B223=uniform(1,1.2)"], "B14", iterations=100, seed=1,
                           latin=True)
    # Latin hypercube: one draw in each hundredth of the range.
    strata = np.floor((lhs.iterations["B223"] - 1) / 0.002).astype(int)
    assert sorted(strata) == list(range(100))


@pytest.mark.parametrize("run, error", [
    (lambda p: quire.cases(p, pd.DataFrame({"B223": [1.0]}), OUTPUTS), ValueError),
    (lambda p: quire.cases(p, pd.DataFrame({"case": [1, 1], "B223": [1.0, 1.1]}), OUTPUTS),
     ValueError),
    (lambda p: quire.cases(p, pd.DataFrame({"case": [1], "B223": ["cheap"]}), OUTPUTS), ValueError),
    (lambda p: quire.cases(p, pd.DataFrame({"case": [1], "B14": [1.0]}), OUTPUTS), ValueError),
    (lambda p: quire.cases(p, pd.DataFrame({"case": [1], "B223": [1.0]}), ["ZZ1"]), ValueError),
    (lambda p: quire.cases(p, pd.DataFrame({"case": [1], "B223": [1.0]}), ["IV8000"]), ValueError),
    (lambda p: quire.cases(p, "/no/such/cases.csv", OUTPUTS), FileNotFoundError),
    (lambda p: quire.cases(p, pd.DataFrame({"case": [1], "B223": [1.0]}), OUTPUTS,
                           publish=["NOTES.TXT"]), ValueError),
    (lambda p: quire.cases("/no/such.qsf", pd.DataFrame({"case": [1], "B223": [1.0]}), OUTPUTS),
     FileNotFoundError),
    (lambda p: quire.cases(42, pd.DataFrame({"case": [1], "B223": [1.0]}), OUTPUTS), TypeError),
    (lambda p: quire.sensitivity(p, {"B223": (2, 1)}, OUTPUTS), ValueError),
    (lambda p: quire.sensitivity(p, {}, OUTPUTS), ValueError),
    (lambda p: quire.sensitivity(p, {"B223": (1, 2)}, OUTPUTS, steps=-1), ValueError),
    (lambda p: quire.montecarlo(p, {"B223": "triangular(2,1,3)"}, OUTPUTS), ValueError),
    (lambda p: quire.montecarlo(p, {"B223": "normal(1,-1)"}, OUTPUTS), ValueError),
    (lambda p: quire.montecarlo(p, {"B223": "uniform(1,2)"}, OUTPUTS, iterations=0), ValueError),
    (lambda p: quire.montecarlo(p, {"B223": "uniform(1,2)"}, OUTPUTS, below={"B99": 0}),
     ValueError),
    (lambda p: quire.montecarlo(p, {"B223": "uniform(1,2)"}, []), ValueError),
    (lambda p: quire.goalseek(p, "B57", "B14", 0), ValueError),      # a formula is no input
])
def test_refusals(plant_path, run, error):
    with pytest.raises(error):
        run(plant_path)
