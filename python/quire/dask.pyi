# Type stubs of quire.dask.
from typing import Any, Mapping, Sequence, Union

import pandas as pd

from . import MonteCarlo, Outputs, PathType

def run_cases(sheet_path: PathType, cases_frame: Union[pd.DataFrame, PathType], outputs: Outputs,
              client: Any, *, chunks: int | None = None, publish: Sequence[str] = (),
              database: PathType | None = None, project: int | None = None) -> pd.DataFrame: ...
def montecarlo(sheet_path: PathType, inputs: Union[Mapping[str, str], Sequence[str]],
               outputs: Outputs, client: Any, *, iterations: int = 1000, seed: int = 1,
               latin: bool = False, below: Mapping[str, float] | None = None,
               chunks: int | None = None) -> MonteCarlo: ...
