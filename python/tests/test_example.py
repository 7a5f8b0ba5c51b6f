"""The example script runs and writes its charts."""

import os
import subprocess
import sys

from conftest import ROOT


def test_plant_charts_example(tmp_path):
    script = ROOT / "examples" / "python" / "plant_charts.py"
    env = dict(os.environ, MPLBACKEND="Agg")
    run = subprocess.run([sys.executable, str(script), "--out", str(tmp_path), "--iterations", "400"],
                         capture_output=True, text=True, env=env, timeout=300)
    assert run.returncode == 0, run.stderr
    assert "net present value (kUSD):    14,553.37" in run.stdout
    for name in ("tornado.png", "npv_histogram.png"):
        data = (tmp_path / name).read_bytes()
        assert data.startswith(b"\x89PNG") and len(data) > 10000
