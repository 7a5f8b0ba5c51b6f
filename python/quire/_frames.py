"""Ranges of a sheet as pandas frames, and frames as sheets."""

import pandas as pd

from ._quire import Sheet


def to_frame(self, range, header=True):
    """The cells of `range` as a pandas DataFrame.

    With header=True the range's first row names the columns (a column's
    letter where that cell is empty). A column of numbers and empty cells
    is float64 with NaN for the empty ones; a column holding texts, ERR or
    NA is of objects (str, float, quire.ERR, quire.NA, None).
    """
    names, columns = self._frame_columns(range, header)
    # Built by position: two columns may carry the same name.
    frame = pd.DataFrame(dict(enumerate(columns)), copy=False)
    frame.columns = names
    return frame


def _column_values(series):
    values = series.astype(object).tolist()
    return [None if _missing(v) else v for v in values]


def _missing(v):
    try:
        return v is None or bool(pd.isna(v))
    except (TypeError, ValueError):
        return False


def put_frame(self, frame, at="A1", header=True, index=False):
    """Puts a DataFrame into the sheet with its top-left corner at `at`.

    The column names go in the first row (header=True), the index in a first
    column (index=True). Texts are stored as labels exactly as they are,
    never as formulas; NaN, None and pd.NA leave the cell empty.
    """
    if not isinstance(frame, pd.DataFrame):
        raise TypeError("put_frame takes a pandas DataFrame")
    if index:
        frame = frame.reset_index()
    names = [str(c) for c in frame.columns] if header else None
    columns = [_column_values(frame.iloc[:, j]) for j in range(frame.shape[1])]
    self._put_frame(at, names, columns)


def from_frame(frame, at="A1", header=True, index=False):
    """A new sheet holding the DataFrame (see Sheet.put_frame)."""
    sheet = Sheet.new()
    try:
        put_frame(sheet, frame, at=at, header=header, index=index)
    except BaseException:
        sheet.close()
        raise
    return sheet


Sheet.to_frame = to_frame
Sheet.put_frame = put_frame
