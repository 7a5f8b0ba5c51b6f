"""pandas round trips."""

import math

import numpy as np
import pandas as pd
import pytest

import quire


def test_to_frame_of_the_cash_flow(plant):
    frame = plant.to_frame("A51..W80", header=True)
    assert frame.shape == (29, 23)
    assert frame.columns[0] == "Project year"
    assert frame.dtypes.iloc[1] == np.float64           # a year column of numbers
    assert frame.iloc[:, 0].dtype == object              # the labels
    assert frame.iloc[0, 0] == "Operating year"
    assert frame.iloc[5, 3] == plant["D57"]


def test_frame_round_trip_keeps_types():
    df = pd.DataFrame({
        "name": ["pump", "tank", None],
        "cost": [12.5, np.nan, 3.0],
        "count": [1, 2, 3],
        "flag": ["ERR?", "x", "+not a formula"],
    })
    with quire.from_frame(df, at="B2") as s:
        assert s["B2"] == "name" and s["C4"] is None and s["E5"] == "+not a formula"
        back = s.to_frame("B2..E5")
        assert list(back.columns) == list(df.columns)
        assert back["cost"].dtype == np.float64 and math.isnan(back["cost"][1])
        assert back["count"].tolist() == [1.0, 2.0, 3.0]
        assert back["name"].tolist() == ["pump", "tank", None]
        pd.testing.assert_series_equal(back["flag"], df["flag"])


def test_frame_without_header_and_with_index():
    df = pd.DataFrame({"v": [1.0, 2.0]}, index=pd.Index(["a", "b"], name="k"))
    with quire.Sheet.new() as s:
        s.put_frame(df, at="A1", index=True)
        assert s["A1..B3"] == [["k", "v"], ["a", 1.0], ["b", 2.0]]
        noheader = s.to_frame("A2..B3", header=False)
        assert list(noheader.columns) == ["A", "B"]
        assert s.to_frame("A1..B1").shape == (0, 2)


def test_specials_and_duplicate_names():
    with quire.Sheet.new() as s:
        s["A1..B1"] = ["x", "x"]
        s["A2..B2"] = ["@ERR", "@NA"]
        frame = s.to_frame("A1..B2")
        assert list(frame.columns) == ["x", "x"]
        assert frame.iloc[0, 0] is quire.ERR and frame.iloc[0, 1] is quire.NA


@pytest.mark.parametrize("frame, at, error", [
    (pd.DataFrame({"a": range(8192)}), "A2", ValueError),          # past the last row
    (pd.DataFrame({i: [1] for i in range(300)}), "A1", ValueError),  # past IV
    ([[1, 2]], "A1", TypeError),
    (pd.DataFrame({"a": [object()]}), "A1", TypeError),
    (pd.DataFrame({"a": [1]}), "IW1", ValueError),
])
def test_put_frame_refusals(frame, at, error):
    with quire.Sheet.new() as s:
        with pytest.raises(error):
            s.put_frame(frame, at=at)
