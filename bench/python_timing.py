#!/usr/bin/env python3
"""Speed of the Python package, by hand (never part of the tests).

    PYTHONPATH=build/python /usr/bin/python3 bench/python_timing.py

Prints medians over several repetitions:
  - a put and a read of one cell from Python, without and with the update
    recalculation it triggers (target: at most 2 us plus the recalculation);
  - Sheet.to_frame of 1,000 x 20 numbers and of 1,000 x 20 mixed cells
    (target: under 5 ms);
  - quire.montecarlo on the plant in iterations per second, beside the
    command line's `quire montecarlo` when the build has it (target: within
    10 %).
"""

import argparse
import pathlib
import re
import statistics
import subprocess
import time

import quire

ROOT = pathlib.Path(__file__).resolve().parents[1]
PLANT = ROOT / "examples" / "plant" / "plant.qsf"
MC_INPUTS = {"B223": "triangular(1.0,1.1,1.3)", "B218": "triangular(0.5,0.55,0.65)",
             "B219": "pert(0.6,0.7,0.85)", "B47": "uniform(8,12)", "B24": "uniform(45000,55000)",
             "B46": "uniform(20,30)"}
MC_OUTPUTS = ["B14", "B15", "B16"]


def median_of(fn, repeats):
    return statistics.median(fn() for _ in range(repeats))


def per_call(loop, n):
    t = time.perf_counter()
    loop(n)
    return (time.perf_counter() - t) / n


def put_and_read(repeats):
    n = 200_000
    with quire.Sheet.new() as s:
        s["A1"] = 1.0
        s["B1"] = "+A1*2"

        def manual(k):
            for i in range(k):
                s["A1"] = float(i)
                s["B1"]

        bare = median_of(lambda: per_call(manual, n), repeats)
        s.auto = True
        auto = median_of(lambda: per_call(manual, n), repeats)
    with quire.open(str(PLANT)) as plant:
        plant.auto = True

        def plant_loop(k):
            for i in range(k):
                plant["B223"] = 1.0 + (i % 100) * 0.002
                plant["B14"]

        on_plant = median_of(lambda: per_call(plant_loop, 20_000), repeats)
        plant.auto = False

        def plant_manual(k):
            for i in range(k):
                plant["B223"] = 1.0 + (i % 100) * 0.002
                plant["B14"]

        plant_bare = median_of(lambda: per_call(plant_manual, n), repeats)
    print(f"put + read, one formula, manual:           {bare * 1e6:7.3f} us")
    print(f"put + read, one formula, auto update:      {auto * 1e6:7.3f} us")
    print(f"put + read of the plant's price, manual:   {plant_bare * 1e6:7.3f} us")
    print(f"put + read of the plant's price, auto:     {on_plant * 1e6:7.3f} us "
          "(the update recalculation of NPV, IRR and the cash flow included)")


def to_frame(repeats):
    import pandas as pd
    numbers = pd.DataFrame({f"c{j}": [float(i * 20 + j) for i in range(1000)] for j in range(20)})
    mixed = numbers.astype(object)
    mixed.iloc[::7, ::3] = "text"
    for label, frame in (("numbers", numbers), ("mixed", mixed)):
        with quire.from_frame(frame, at="A1") as s:
            t = median_of(lambda: per_call(lambda k: [s.to_frame("A1..T1001") for _ in range(k)], 20),
                          repeats)
        print(f"to_frame 1,000 x 20 {label}:{' ' * (22 - len(label))}{t * 1e3:7.3f} ms")


def montecarlo(repeats, iterations):
    def python_rate():
        t = time.perf_counter()
        quire.montecarlo(str(PLANT), MC_INPUTS, MC_OUTPUTS, iterations=iterations, seed=1)
        return iterations / (time.perf_counter() - t)

    def library_rate():
        from quire import _studies
        study = _studies.load_study(str(PLANT), MC_OUTPUTS)
        texts = _studies.mc_texts(MC_INPUTS)
        t = time.perf_counter()
        study.montecarlo(texts, iterations, 1)
        return iterations / (time.perf_counter() - t)

    rate = median_of(python_rate, repeats)
    print(f"quire.montecarlo on the plant, one job:    {rate:9.0f} iterations/s")
    inner = median_of(library_rate, repeats)
    print(f"  the study library's run alone:           {inner:9.0f} iterations/s "
          f"(the package at {rate / inner:.0%} of it)")
    exe = ROOT / "build" / "cli" / "quire"
    if not exe.exists() or subprocess.run([str(exe), "montecarlo", "--help"],
                                          capture_output=True).returncode != 0:
        print("quire montecarlo: not in this build; no comparison")
        return
    args = [str(exe), "montecarlo", str(PLANT), "--out", ",".join(MC_OUTPUTS),
            "--iterations", str(iterations), "--seed", "1", "--jobs", "1"]
    for name, dist in MC_INPUTS.items():
        args += ["--input", f"{name}={dist}"]

    def cli_rate():
        t = time.perf_counter()
        run = subprocess.run(args, capture_output=True, text=True)
        if run.returncode != 0:
            raise SystemExit(f"quire montecarlo failed: {run.stderr.strip()}")
        return iterations / (time.perf_counter() - t)

    cli = median_of(cli_rate, repeats)
    print(f"quire montecarlo on the plant, one job:    {cli:9.0f} iterations/s "
          f"(Python at {rate / cli:.0%} of it)")


def main():
    parser = argparse.ArgumentParser(description="Speed of the Python package")
    parser.add_argument("--repeats", type=int, default=5)
    parser.add_argument("--iterations", type=int, default=20000)
    args = parser.parse_args()
    put_and_read(args.repeats)
    to_frame(args.repeats)
    montecarlo(args.repeats, args.iterations)


if __name__ == "__main__":
    main()
