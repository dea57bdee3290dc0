#!/usr/bin/python3
"""The dynamic report's load and regroup against pandas and DuckDB on the same rows, in one run.

    /usr/bin/python3 bench/pivot_peers.py [--build build] [--repetitions 3] [--min-seconds 1]

Runs build/bench/bench_pivot on SQLite (its load, bare fetch, regroups and bare group-by), keeping
the month it generated (QUENDRAL_BENCH_PIVOT_ROWS), then the two peers on that month's rows:

- pandas (Debian's python3-pandas, run by /usr/bin/python3): the load reads the statement the
  program's driver receives from the same SQLite file (read_sql_query), takes the dates as dates
  and makes the first view; the regroup makes the view again from the rows held in memory.
- DuckDB (the npm package @duckdb/node-api, `npm ci --prefix bench/pivot_peers`): the load reads
  the same rows from a CSV file this script writes first (untimed) and makes the first view; the
  regroup makes it again from its table (bench/pivot_peers/duckdb_pivot.mjs).

The view is the one bench_pivot's regroup shows: branch and movement kind on rows, the side on
columns, the amount summed, the entries counted, the cost-centre amount averaged, each side's and
the row's totals, branch subtotals and the grand total, rows sorted by their total amount
(descending, each branch's kinds under it) and one screen (40 rows) of cells formatted.

Prints each side's repetitions and the ratios of medians, with the load average at the start and
the end.
"""
import argparse
import json
import os
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

import pandas as pd

HERE = os.path.dirname(os.path.abspath(__file__))
SCREEN_ROWS = 40
KEYS = ["CD_FILIAL", "CD_MOVIMENTO"]
SIDE = "TP_TRANSA"


def load_average():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


def facts(frame):
    """The three facts of each group of `frame` (a DataFrame or a groupby)."""
    return frame.agg(amount=("VLR_LANC", "sum"), count=("CD_LANC", "count"), centre=("VLR_CENTRO_CUSTO", "mean"))


def pandas_view(rows):
    """The regroup's view from the rows in memory: the formatted screen and the number of rows."""
    by_cell = facts(rows.groupby(KEYS + [SIDE], sort=False)).unstack(SIDE)
    by_row = facts(rows.groupby(KEYS, sort=False))
    by_branch_side = facts(rows.groupby(["CD_FILIAL", SIDE], sort=False)).unstack(SIDE)
    by_branch = facts(rows.groupby("CD_FILIAL", sort=False))
    by_side = facts(rows.groupby(SIDE, sort=False))
    overall = pd.DataFrame(
        {"amount": [rows["VLR_LANC"].sum()], "count": [rows["CD_LANC"].count()],
         "centre": [rows["VLR_CENTRO_CUSTO"].mean()]})

    detail = by_cell.copy()
    detail.columns = [f"{side}_{fact}" for fact, side in detail.columns]
    detail = detail.join(by_row.add_prefix("total_"))
    subtotal = by_branch_side.copy()
    subtotal.columns = [f"{side}_{fact}" for fact, side in subtotal.columns]
    subtotal = subtotal.join(by_branch.add_prefix("total_"))
    grand = pd.DataFrame([{f"{side}_{fact}": by_side.loc[side, fact] for side in by_side.index
                           for fact in ("amount", "count", "centre")}])
    grand = grand.join(overall.add_prefix("total_"))

    # The branches by their subtotal, each branch's kinds by their total, the subtotal first.
    branch_order = subtotal["total_amount"].sort_values(ascending=False).index
    detail = detail.reset_index().sort_values(["CD_FILIAL", "total_amount"], ascending=[True, False])
    subtotal = subtotal.reset_index()
    subtotal["CD_MOVIMENTO"] = None
    rank = {branch: i for i, branch in enumerate(branch_order)}
    table = pd.concat([subtotal.assign(level=0), detail.assign(level=1)], ignore_index=True)
    table["rank"] = table["CD_FILIAL"].map(rank)
    table = table.sort_values(["rank", "level"], kind="stable").drop(columns=["rank", "level"])
    table = pd.concat([table, grand.assign(CD_FILIAL=None, CD_MOVIMENTO=None)], ignore_index=True)

    screen = [[f"{v:.2f}" if isinstance(v, float) else ("" if v is None else str(v)) for v in row]
              for row in table.head(SCREEN_ROWS).itertuples(index=False)]
    return screen, len(table)


def pandas_load(database, statement):
    with sqlite3.connect(database) as connection:
        rows = pd.read_sql_query(statement, connection)
    rows["DT_MOV"] = pd.to_datetime(rows["DT_MOV"])
    pandas_view(rows)
    return rows


def run_pandas(database, statement, repetitions, min_seconds):
    load_ms, regroup_ms = [], []
    for _ in range(repetitions):
        start = time.perf_counter()
        rows = pandas_load(database, statement)
        load_ms.append((time.perf_counter() - start) * 1e3)
        passes = 0
        start = time.perf_counter()
        while True:
            pandas_view(rows)
            passes += 1
            if time.perf_counter() - start >= min_seconds:
                break
        regroup_ms.append((time.perf_counter() - start) * 1e3 / passes)
    return {"version": pd.__version__, "load_ms": load_ms, "regroup_ms": regroup_ms, "rows": len(rows),
            "rows_shown": pandas_view(rows)[1]}


def run_duckdb(database, statement, repetitions, min_seconds, folder):
    csv = os.path.join(folder, "rows.csv")
    with sqlite3.connect(database) as connection:
        pd.read_sql_query(statement, connection).to_csv(csv, index=False)
    script = os.path.join(HERE, "pivot_peers", "duckdb_pivot.mjs")
    out = subprocess.run(["node", script, csv, str(repetitions), str(min_seconds)], check=True,
                         capture_output=True, text=True, cwd=os.path.join(HERE, "pivot_peers"))
    return json.loads(out.stdout)


def run_bench_pivot(build, database, repetitions):
    out = os.path.join(os.path.dirname(database), "bench_pivot.json")
    environment = dict(os.environ, QUENDRAL_BENCH_PIVOT_ROWS=database)
    for name in [k for k in environment if k.startswith("QUENDRAL_PG_")]:
        del environment[name]  # SQLite only: the peers read the SQLite month
    subprocess.run([os.path.join(build, "bench", "bench_pivot"),
                    "--benchmark_filter=BM_(BareFetch|Load)/Sqlite|BM_Regroup|BM_RecomputeSameLayout|BM_BareGroupBy",
                    f"--benchmark_repetitions={repetitions}", f"--benchmark_out={out}",
                    "--benchmark_out_format=json"], check=True, env=environment, stdout=subprocess.DEVNULL)
    with open(out) as f:
        runs = json.load(f)["benchmarks"]
    times = {}
    for run in runs:
        if run.get("run_type") != "iteration":
            continue
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[run["time_unit"]]
        times.setdefault(run["run_name"], []).append(run["real_time"] * scale)
    return times


def line(name, values):
    return f"  {name:34} median {statistics.median(values):9.2f} ms  (n={len(values)}, " \
           f"{min(values):.2f}-{max(values):.2f})"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    parser.add_argument("--repetitions", type=int, default=3)
    parser.add_argument("--min-seconds", type=float, default=1.0)
    options = parser.parse_args()

    start_load = load_average()
    with tempfile.TemporaryDirectory() as folder:
        database = os.path.join(folder, "month.sqlite")
        ours = run_bench_pivot(options.build, database, options.repetitions)
        with open(database + ".sql") as f:
            statement = f.read()
        panda = run_pandas(database, statement, options.repetitions, options.min_seconds)
        duck = run_duckdb(database, statement, options.repetitions, options.min_seconds, folder)

    print(f"load average {start_load:.1f} at the start, {load_average():.1f} at the end; "
          f"{panda['rows']} rows, pandas {panda['version']}, DuckDB {duck['version']}")
    print(f"rows shown: pandas {panda['rows_shown']}, DuckDB {duck['rows_shown']}")
    sides = {
        "bench_pivot BM_Load/Sqlite": ours["BM_Load/Sqlite"],
        "bench_pivot BM_BareFetch/Sqlite": ours["BM_BareFetch/Sqlite"],
        "bench_pivot BM_Regroup": ours["BM_Regroup"],
        "bench_pivot BM_RecomputeSameLayout": ours["BM_RecomputeSameLayout"],
        "bench_pivot BM_BareGroupBy": ours["BM_BareGroupBy"],
        "pandas load": panda["load_ms"],
        "pandas regroup": panda["regroup_ms"],
        "DuckDB load (from CSV)": duck["load_ms"],
        "DuckDB regroup": duck["regroup_ms"],
    }
    for name, values in sides.items():
        print(line(name, values))
    median = {name: statistics.median(values) for name, values in sides.items()}
    print("ratios of medians:")
    for ours_name, peer in [("bench_pivot BM_Load/Sqlite", "pandas load"),
                            ("bench_pivot BM_Load/Sqlite", "DuckDB load (from CSV)"),
                            ("bench_pivot BM_Regroup", "pandas regroup"),
                            ("bench_pivot BM_Regroup", "DuckDB regroup"),
                            ("bench_pivot BM_RecomputeSameLayout", "pandas regroup"),
                            ("bench_pivot BM_RecomputeSameLayout", "DuckDB regroup")]:
        low = min(sides[ours_name]) / max(sides[peer])
        high = max(sides[ours_name]) / min(sides[peer])
        print(f"  {ours_name} / {peer} = {median[ours_name] / median[peer]:.3f}x "
              f"(at the extremes {low:.3f}-{high:.3f}x)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
