"""Range names: the mapping, and names as keys."""

import pytest

import quire


def test_define_read_and_delete():
    with quire.Sheet.new() as s:
        s["B4..D4"] = [1, 2, 3]
        s.names["price"] = "B4"
        s.names["FLOWS"] = "B4..D4"
        assert dict(s.names) == {"price": "B4", "FLOWS": "B4..D4"}
        assert s.names["Price"] == "B4" and "FLOWS" in s.names and len(s.names) == 2
        assert s["PRICE"] == 1.0                       # a one-cell name reads as the cell
        assert s["flows"].tolist() == [1.0, 2.0, 3.0]  # a range name as a range
        s["PRICE"] = 5
        assert s["B4"] == 5.0
        s["E4"] = "@SUM(FLOWS)"
        assert s["E4"] == 10.0
        s.names["PRICE"] = "C4"                        # moved
        assert s["PRICE"] == 2.0
        del s.names["PRICE"]
        assert "PRICE" not in s.names
        with pytest.raises(KeyError):
            del s.names["PRICE"]
        with pytest.raises(KeyError):
            s.names["NOPE"]


@pytest.mark.parametrize("name, where, error", [
    ("A1", "B4", ValueError),           # reads as a cell address
    ("1ABC", "B4", ValueError),
    ("X" * 16, "B4", ValueError),
    ("", "B4", ValueError),
    ("OK", "IW4", ValueError),
    ("OK", 4, TypeError),
    (5, "B4", TypeError),
])
def test_bad_names(name, where, error):
    with quire.Sheet.new() as s:
        with pytest.raises(error):
            s.names[name] = where
        assert len(s.names) == 0
