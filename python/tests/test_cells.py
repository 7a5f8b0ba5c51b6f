"""Cells and ranges: values in and out, formulas, recalculation."""

import math

import numpy as np
import pytest

import quire


@pytest.fixture
def sheet():
    with quire.Sheet.new() as s:
        yield s


@pytest.mark.parametrize("value, expected", [
    (3.5, 3.5),
    (7, 7.0),
    (np.float64(2.25), 2.25),
    (-0.0, -0.0),
    ("label", "label"),
    ("'quoted", "'quoted"),         # stored exactly, prefix character and all
    ("^caret", "^caret"),
    ("", ""),
    ("12", "12"),                   # a str stays a label
    ("café", "café"),
    ("+2*3", 6.0),                  # a formula
    ("@SUM(1,2)", 3.0),
    ('+"a"&"b"', "ab"),
    (quire.ERR, quire.ERR),
    (quire.NA, quire.NA),
    (None, None),
])
def test_put_and_read(sheet, value, expected):
    sheet["C3"] = value
    got = sheet["C3"]
    if isinstance(expected, float):
        assert isinstance(got, float) and got == expected
    else:
        assert got is expected or got == expected


def test_formula_text_display_and_update(sheet):
    sheet["A1"] = 2
    sheet["b2"] = "+a1*3"                        # any letter case
    assert sheet.formula("B2") == "+A1*3"
    assert sheet.formula("A1") is None
    assert sheet.display("B2") == "6.00"
    assert sheet.display("Z99") == ""
    sheet["A1"] = 5                              # manual: nothing moves yet
    assert sheet["B2"] == 6.0
    sheet.recalc(full=False)
    assert sheet["B2"] == 15.0
    sheet.auto = True
    sheet["A1"] = 7
    assert sheet["B2"] == 21.0
    # A number over a formula drops the formula; its dependents follow.
    sheet["C1"] = "+B2+1"
    sheet["B2"] = 1
    assert sheet.formula("B2") is None and sheet["C1"] == 2.0


def test_cell_keeps_display_format_when_replaced(sheet):
    sheet["A1"] = 1.5
    sheet["A1"] = "+1.5*2"
    assert sheet.display("A1") == "3.00"
    sheet["A1"] = "text"
    assert sheet.display("A1") == "text"


@pytest.mark.parametrize("text, position, reason", [
    ("+A1*(2", 7, "the formula ends too early"),
    ("+1+)", 4, "unexpected ')' at position 4"),
    ("@NOSUCH(1)", None, "unknown function @NOSUCH"),
    ("@SUM(A1", 8, None),
])
def test_formula_error_leaves_the_cell(sheet, text, position, reason):
    sheet["D4"] = 9
    with pytest.raises(quire.FormulaError) as e:
        sheet["D4"] = text
    assert e.value.text == text
    assert e.value.position == position
    if reason:
        assert e.value.reason == reason
    assert isinstance(e.value, ValueError)
    assert sheet["D4"] == 9.0


@pytest.mark.parametrize("key", ["IW1", "A0", "A8193", "", "B14..", "NONAME", "A1..B2..C3"])
def test_address_outside_the_sheet(sheet, key):
    with pytest.raises(ValueError):
        sheet[key]
    with pytest.raises(ValueError):
        sheet[key] = 1


@pytest.mark.parametrize("key, value, error", [
    (14, 1, TypeError),
    (None, 1, TypeError),
    ("A1", object(), TypeError),
    ("A1", b"bytes", TypeError),
    ("A1", "x" * 2048, ValueError),
    ("A1", "a\0b", ValueError),
])
def test_bad_keys_and_values(sheet, key, value, error):
    with pytest.raises(error):
        sheet[key] = value


def test_corner_cells(sheet):
    sheet["IV8192"] = 1
    sheet["A1"] = 2
    assert sheet["IV8192"] == 1.0
    assert sheet.used_range == "A1..IV8192"


def test_ranges_as_arrays_and_lists(sheet):
    assert sheet.used_range is None
    sheet["A1..C1"] = [1, 2, 3]
    sheet["A2..C2"] = np.array([4.0, 5.0, 6.0])
    row = sheet["A1..C1"]
    assert isinstance(row, np.ndarray) and row.tolist() == [1.0, 2.0, 3.0]
    block = sheet["A1..C3"]                       # empty cells are NaN
    assert block.shape == (3, 3) and math.isnan(block[2, 0])
    assert sheet["B1..B2"].tolist() == [2.0, 5.0]  # one column: one dimension
    sheet["D1..D2"] = ["x", quire.NA]
    assert sheet["C1..D2"] == [[3.0, "x"], [6.0, quire.NA]]
    sheet["A4..B5"] = [[1, "+A4*2"], [None, "y"]]
    assert sheet["A4..B5"] == [[1.0, 2.0], [None, "y"]]
    assert sheet.used_range == "A1..D5"
    del sheet["A1..D5"]
    assert sheet.used_range is None or sheet["A1"] is None


@pytest.mark.parametrize("values", [
    [1, 2],                   # too short
    [[1, 2, 3]],              # rows for a row range, wrong count
    "abc",                    # a str is no sequence of cells
    5,
])
def test_range_put_of_the_wrong_shape_changes_nothing(sheet, values):
    sheet["A1..C1"] = [7, 8, 9]
    sheet["A2..C2"] = [7, 8, 9]
    with pytest.raises((ValueError, TypeError)):
        sheet["A1..C2"] = values
    assert sheet["A1..C2"].tolist() == [[7, 8, 9], [7, 8, 9]]


def test_circular_reference_warns(sheet):
    sheet["A1"] = "+A2"
    sheet["A2"] = "+A1"
    with pytest.warns(quire.EngineWarning, match="circular reference"):
        sheet.recalc()


def test_specials_compare_by_identity_and_pickle(sheet):
    import pickle
    assert repr(quire.ERR) == "quire.ERR" and str(quire.NA) == "NA"
    assert pickle.loads(pickle.dumps(quire.ERR)) is quire.ERR
    sheet["A1"] = "@NA+1"
    assert sheet["A1"] is quire.NA


def test_memory_running_out_raises_and_leaves_the_sheet_usable(sheet):
    sheet["A1"] = 1
    puts = [("B2", "a label"), ("C3", "+A1*2"), ("D9", 5.0), ("E1..E3", ["x", 2, "@SUM(A1..A2)"])]
    failed = 0
    for n in range(1, 8):
        for key, value in puts:
            del sheet[key]
            quire._quire._fail_allocation_at(n)
            try:
                sheet[key] = value
            except MemoryError:
                failed += 1
            finally:
                quire._quire._fail_allocation_at(0)
    assert failed > 0
    sheet.recalc()
    sheet["F1"] = "+A1+1"
    assert sheet["F1"] == 2.0 and sheet["C3"] in (2.0, None)
