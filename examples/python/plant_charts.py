#!/usr/bin/env python3
"""The plant evaluation from Python: NPV, a tornado chart and a Monte Carlo
histogram of NPV, saved as PNG files.

    PYTHONPATH=build/python /usr/bin/python3 examples/python/plant_charts.py --out charts/

Writes tornado.png and npv_histogram.png into the output folder and prints
the NPV, the IRR, the break-even product price and the P10/P50/P90 of NPV.
"""

import argparse
import os
import pathlib

import matplotlib

matplotlib.use("Agg")  # files only: no window is needed
import matplotlib.pyplot as plt  # noqa: E402

import quire  # noqa: E402

HERE = pathlib.Path(__file__).resolve().parent
PLANT = HERE.parent / "plant" / "plant.qsf"

# The inputs of the study: cell, what it is.
INPUTS = {
    "B223": "Product price (kUSD/t)",
    "B218": "Ethanol price (kUSD/t)",
    "B219": "Acetic acid price (kUSD/t)",
    "B24": "Capacity (t/yr)",
    "B47": "Discount rate (%)",
    "B46": "Income tax rate (%)",
}
NPV, IRR = "B14", "B15"


def tornado(sheet, out):
    r = quire.sensitivity(sheet, {cell: "-20%:+20%" for cell in INPUTS}, [NPV])
    bars = r.tornado.iloc[::-1]  # the largest swing on top
    base = r.base[NPV]
    fig, ax = plt.subplots(figsize=(8, 4.5))
    labels = [INPUTS[c] for c in bars.input]
    low = bars.low_output.astype(float) - base
    high = bars.high_output.astype(float) - base
    ax.barh(labels, low, left=base, color="#c0504d", label="input -20 %")
    ax.barh(labels, high, left=base, color="#4f81bd", label="input +20 %")
    ax.axvline(base, color="black", linewidth=0.8)
    ax.set_xlabel("Net present value (kUSD)")
    ax.set_title("Plant NPV: sensitivity to each input (±20 %)")
    ax.legend(loc="lower right")
    fig.tight_layout()
    path = out / "tornado.png"
    fig.savefig(path, dpi=100)
    plt.close(fig)
    return path


def histogram(sheet, out, iterations, seed):
    m = quire.montecarlo(
        sheet,
        {
            "B223": "triangular(0.95,1.1,1.2)",
            "B218": "triangular(0.5,0.55,0.65)",
            "B219": "pert(0.6,0.7,0.85)",
            "B47": "uniform(8,12)",
        },
        [NPV, IRR], iterations=iterations, seed=seed, below={NPV: 0})
    npv = m.iterations[NPV].astype(float)
    stats = m.stats[NPV]
    fig, ax = plt.subplots(figsize=(8, 4.5))
    ax.hist(npv, bins=50, color="#4f81bd", edgecolor="white")
    for p in ("p10", "p50", "p90"):
        ax.axvline(stats[p], color="black", linestyle="--", linewidth=0.8)
        ax.annotate(p.upper(), (stats[p], ax.get_ylim()[1] * 0.95), ha="center")
    ax.set_xlabel("Net present value (kUSD)")
    ax.set_ylabel("Iterations")
    ax.set_title(f"Plant NPV over {iterations} iterations "
                 f"(P(loss) = {stats['below']:.1%})")
    fig.tight_layout()
    path = out / "npv_histogram.png"
    fig.savefig(path, dpi=100)
    plt.close(fig)
    return path, stats


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sheet", default=str(PLANT), help="the plant worksheet")
    parser.add_argument("--out", default=".", help="folder for the PNG files")
    parser.add_argument("--iterations", type=int, default=5000)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    out = pathlib.Path(args.out)
    os.makedirs(out, exist_ok=True)

    with quire.open(args.sheet) as sheet:
        sheet.recalc()
        print(f"net present value (kUSD):    {sheet.display(NPV)}")
        print(f"internal rate of return (%): {sheet.display(IRR)}")
        even = quire.goalseek(sheet, "B223", NPV, 0, bounds=(0.5, 2.0))
        print(f"break-even product price (kUSD/t): {even['value']:.4f}")
        print(f"tornado chart: {tornado(sheet, out)}")
        path, stats = histogram(sheet, out, args.iterations, args.seed)
        print(f"NPV P10 / P50 / P90 (kUSD): {stats['p10']:.0f} / {stats['p50']:.0f} / "
              f"{stats['p90']:.0f}")
        print(f"histogram: {path}")


if __name__ == "__main__":
    main()
