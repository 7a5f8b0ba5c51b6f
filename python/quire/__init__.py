"""quire: the spreadsheet calculation engine from Python.

Open a worksheet, read and set cells, recalculate, move ranges to and from
pandas, and run studies (cases, sensitivity, goal seek, Monte Carlo) on the
same study library as the command line::

    import quire
    with quire.open("plant.qsf") as sheet:
        sheet["B41"] = 1.25
        sheet.recalc()
        print(sheet["NPV"])

The engine keeps process-wide state: a sheet belongs to one thread at a time
and the engine runs with the interpreter's lock held. quire.dask runs
studies on a Dask cluster.
"""

from ._errors import EngineWarning, FormulaError, ThreadError
from . import _quire
from ._quire import ERR, NA, Sheet, Special, open
from ._names import Names
from ._frames import from_frame
from ._studies import MonteCarlo, Sensitivity, cases, goalseek, montecarlo, sensitivity

__all__ = [
    "ERR", "NA", "Sheet", "Special", "open", "Names", "from_frame",
    "FormulaError", "ThreadError", "EngineWarning",
    "cases", "sensitivity", "goalseek", "montecarlo", "Sensitivity", "MonteCarlo",
]
__version__ = "0.1.0"
