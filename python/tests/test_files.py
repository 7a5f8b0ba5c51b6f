"""Opening, saving and exporting worksheets, and the context manager."""

import os
import sqlite3

import pytest

import quire
from conftest import PLANT_QSF, PLANT_TEXT, cli


def test_plant_values_match_the_command_line(plant):
    for cell in ("B14", "B15", "B16"):
        shown = cli("show", PLANT_QSF, "--cell", cell).stdout.strip()
        assert plant.display(cell) == shown
    assert plant.used_range is not None


def test_text_sheet_opens_recalculated(tmp_path):
    with quire.open(str(PLANT_TEXT)) as text, quire.open(str(PLANT_QSF)) as qsf:
        assert text["B14"] == pytest.approx(qsf["B14"], rel=1e-12)
        assert text.formula("B14") == qsf.formula("B14")


@pytest.mark.parametrize("name", ["copy.qsf", "copy.wk1", "copy.qst"])
def test_save_and_open_again(plant, tmp_path, name):
    plant["B223"] = 1.2
    plant.recalc()
    plant.names["PRICE"] = "B223"
    path = str(tmp_path / name)
    plant.save(path)
    assert plant.path == path
    with quire.open(path) as again:
        again.recalc()
        assert again["B14"] == pytest.approx(plant["B14"], rel=1e-9)
        assert again.formula("B57") == plant.formula("B57")
        assert again.names["PRICE"] == "B223"


def test_delimited_text_opens_and_csv_kind(tmp_path):
    data = tmp_path / "costs.csv"
    data.write_text("item,cost\npump,12.5\n")
    with quire.open(str(data)) as s:
        assert s["A2"] == "pump" and s["B2"] == 12.5
    other = tmp_path / "costs.dat"
    other.write_text("a\t1\n")
    with quire.open(str(other), kind="delimited") as s:
        assert s["B1"] == 1.0


@pytest.mark.parametrize("make, error", [
    (lambda d: str(d / "missing.qsf"), FileNotFoundError),
    (lambda d: str(d), IsADirectoryError),
    (lambda d: _write(d / "junk.qsf", b"not a worksheet at all" * 10), ValueError),
    (lambda d: _write(d / "junk.wk1", b"\x00\x01\x02" * 50), ValueError),
    (lambda d: _write(d / "sheet.xyz", b"A1\t1\n"), ValueError),
    (lambda d: _write(d / "bad.qst", b"A1\t+1+)\n"), ValueError),
    (lambda d: _write(d / "binary.qst", b"\x00\xff" * 100), ValueError),
])
def test_open_refusals(tmp_path, make, error):
    with pytest.raises(error):
        quire.open(make(tmp_path))


def test_text_sheet_under_a_txt_name(tmp_path):
    lines = tmp_path / "loan.txt"
    lines.write_text("A1\t100\nA2\t+A1*2\n")
    with pytest.raises(ValueError, match="qst"):
        quire.open(str(lines))
    with quire.open(str(lines), kind="text") as s:
        assert s["A2"] == 200.0


def test_open_unknown_kind_word(tmp_path):
    with pytest.raises(ValueError, match="kind is"):
        quire.open(str(PLANT_QSF), kind="xlsx")


def _write(path, data):
    path.write_bytes(data)
    return str(path)


def test_save_refusals(plant, tmp_path):
    with pytest.raises(ValueError, match="export"):
        plant.save(str(tmp_path / "plant.txt"))
    with pytest.raises(OSError):
        plant.save(str(tmp_path / "no" / "such" / "folder" / "x.qsf"))
    assert not (tmp_path / "plant.txt").exists()


def test_export_publishes_a_report(plant, tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    monkeypatch.setenv("RESULTSLINK_DB", str(tmp_path / "results.db"))
    monkeypatch.setenv("RESULTSLINK_CASE", "7")
    rows = plant.export("CASHFLOW.TXT")
    assert rows > 0
    assert (tmp_path / "CASHFLOW.TXT").stat().st_size > 0
    with sqlite3.connect(tmp_path / "results.db") as db:
        count, = db.execute("SELECT COUNT(*) FROM W_Results WHERE case_no = 7").fetchone()
    assert count > 0
    # Any other name is a plain delimited file.
    assert plant.export("plant.csv", sep=",") is None
    assert "," in (tmp_path / "plant.csv").read_text()


def test_export_bands_and_refusals(plant, tmp_path):
    out = str(tmp_path / "band.txt")
    assert plant.export(out, rows=(9, 12)) is None
    assert len(open(out).read().splitlines()) == 4
    plant.export(out, rows=(13, 13), append=True)
    assert len(open(out).read().splitlines()) == 5
    for kwargs in ({"sep": ""}, {"rows": (5, 2)}, {"rows": (0, 3)}, {"append": True}):
        with pytest.raises(ValueError):
            plant.export(out, **kwargs)
    with pytest.raises(OSError):
        plant.export(str(tmp_path / "no" / "dir" / "r.txt"))


def test_context_manager_closes(plant_path):
    with quire.open(str(plant_path)) as sheet:
        assert "plant.qsf" in repr(sheet)
    assert sheet.closed
    for use in (lambda: sheet["B14"], lambda: sheet.recalc(), lambda: sheet.save("x.qsf"),
                lambda: sheet.names["X"], lambda: sheet.to_frame("A1..B2")):
        with pytest.raises(ValueError, match="closed"):
            use()
    sheet.close()  # twice is harmless


def test_memory_running_out_while_opening(plant_path):
    for n in (1, 2, 10, 100, 1000, 5000):
        quire._quire._fail_allocation_at(n)
        try:
            quire.open(str(plant_path)).close()
        except (MemoryError, ValueError):
            pass
        finally:
            quire._quire._fail_allocation_at(0)
    with quire.open(str(plant_path)) as sheet:
        assert sheet.display("B14") == "14,553.37"
