"""Every public call fed arguments it cannot use raises; none crashes.

Run under the sanitizer build too (scripts/test --sanitize), where a read
past a buffer or a use after free stops the interpreter with a report.
"""

import itertools
import math
import warnings

import pandas as pd
import pytest

import quire

JUNK = [None, -1, 2**70, math.nan, "", "\0", "A1\0B2", "IV8193", "A1..", "..", "$", "@",
        "+", "x" * 5000, "+" * 3000, "@SUM(" * 200, b"A1", object(), [], [[]], {"a": 1},
        (1, 2, 3), quire.ERR, "A1..IV8192"]


def sheet_calls(s):
    return {
        "getitem": lambda a: s[a],
        "setitem": lambda a: s.__setitem__("A1", a),
        "setitem_key": lambda a: s.__setitem__(a, 1),
        "setitem_range": lambda a: s.__setitem__("A1..B2", a),
        "delitem": lambda a: s.__delitem__(a),
        "formula": lambda a: s.formula(a),
        "display": lambda a: s.display(a),
        "recalc": lambda a: s.recalc(a),
        "auto": lambda a: setattr(s, "auto", a),
        "save": lambda a: s.save(a),
        "export": lambda a: s.export(a),
        "export_sep": lambda a: s.export("out.txt", sep=a),
        "export_rows": lambda a: s.export("out.txt", rows=a),
        "to_frame": lambda a: s.to_frame(a),
        "put_frame": lambda a: s.put_frame(a),
        "put_frame_at": lambda a: s.put_frame(pd.DataFrame({"a": [1]}), at=a),
        "names_get": lambda a: s.names[a],
        "names_set": lambda a: s.names.__setitem__("N", a),
        "names_set_key": lambda a: s.names.__setitem__(a, "A1"),
        "names_del": lambda a: s.names.__delitem__(a),
        "define": lambda a: s._define_name(a, a),
        "frame_columns": lambda a: s._frame_columns(a, a),
        "put_frame_raw": lambda a: s._put_frame("A1", a, a),
    }


def module_calls(path):
    cases = pd.DataFrame({"case": [1], "B223": [1.0]})
    return {
        "open": lambda a: quire.open(a),
        "open_kind": lambda a: quire.open(str(path), kind=a),
        "open_sep": lambda a: quire.open(str(path), kind="delimited", sep=a),
        "from_frame": lambda a: quire.from_frame(a),
        "cases_sheet": lambda a: quire.cases(a, cases, "B14"),
        "cases_frame": lambda a: quire.cases(path, a, "B14"),
        "cases_outputs": lambda a: quire.cases(path, cases, a),
        "cases_jobs": lambda a: quire.cases(path, cases, "B14", jobs=a),
        "sensitivity": lambda a: quire.sensitivity(path, {"B223": a}, "B14"),
        "sensitivity_vary": lambda a: quire.sensitivity(path, a, "B14"),
        "goalseek_input": lambda a: quire.goalseek(path, a, "B14", 0),
        "goalseek_target": lambda a: quire.goalseek(path, "B223", "B14", a),
        "goalseek_bounds": lambda a: quire.goalseek(path, "B223", "B14", 0, bounds=a),
        "montecarlo_dist": lambda a: quire.montecarlo(path, {"B223": a}, "B14", iterations=5),
        "montecarlo_iterations": lambda a: quire.montecarlo(path, {"B223": "uniform(1,2)"}, "B14",
                                                            iterations=a),
        "montecarlo_seed": lambda a: quire.montecarlo(path, {"B223": "uniform(1,2)"}, "B14",
                                                      iterations=5, seed=a),
        "summarise": lambda a: quire._quire._summarise(a, a, a, [None]),
    }


def expect_no_crash(call, arg):
    try:
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")  # numpy on out-of-range casts
            result = call(arg)
    except Exception:
        return
    if isinstance(result, quire.Sheet):
        result.close()


@pytest.mark.parametrize("name", sorted(sheet_calls(None)))
def test_sheet_calls(tmp_path, monkeypatch, name):
    monkeypatch.chdir(tmp_path)
    with quire.Sheet.new() as s:
        s["A1..B2"] = [[1, "x"], ["+A1*2", None]]
        call = sheet_calls(s)[name]
        for arg in JUNK:
            expect_no_crash(call, arg)
        assert s.closed is False


@pytest.mark.parametrize("name", sorted(module_calls(None)))
def test_module_calls(plant_path, tmp_path, monkeypatch, name):
    monkeypatch.chdir(tmp_path)
    call = module_calls(plant_path)[name]
    for arg in JUNK:
        expect_no_crash(call, arg)


@pytest.mark.filterwarnings("ignore::quire.EngineWarning")
def test_damaged_files_never_crash(tmp_path):
    """Cut and flipped copies of the plant open or are refused cleanly."""
    from conftest import PLANT_QSF
    data = PLANT_QSF.read_bytes()
    variants = [data[:n] for n in (0, 10, 100, 2700, len(data) // 2, len(data) - 3)]
    for i, j in itertools.product(range(5), range(3)):
        flipped = bytearray(data)
        at = (2652 + 977 * i + 131 * j) % len(data)
        flipped[at] ^= 0xFF
        variants.append(bytes(flipped))
    for k, v in enumerate(variants):
        path = tmp_path / f"damaged{k}.qsf"
        path.write_bytes(v)
        try:
            with quire.open(str(path)) as s:
                s.recalc()
                s.to_frame("A1..W80")
        except (ValueError, OSError):
            pass
