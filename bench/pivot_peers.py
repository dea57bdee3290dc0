#!/usr/bin/python3
"""The dynamic report's load and regroup against pandas and DuckDB on the same rows, in one run.

    /usr/bin/python3 bench/pivot_peers.py [--build build] [--repetitions 3] [--min-seconds 1]

Runs build/bench/bench_pivot on SQLite (its load, bare fetch, regroups and bare group-by), keeping
the month it generated (QUENDRAL_BENCH_PIVOT_ROWS), then the two peers on that month's rows:

- pandas (Debian's python3-pandas, run by /usr/bin/python3): the load reads the statement the
  program's driver receives from the same SQLite file (read_sql_query), takes the dates as dates,
  encodes the dimensions and makes the first view; a regroup makes a view from the rows held in
  memory.
- DuckDB (the npm package @duckdb/node-api, `npm ci --prefix bench/pivot_peers`): the load reads
  the same rows from a CSV file this script writes first (untimed) and makes the first view; the
  regroup makes it again from its table (bench/pivot_peers/duckdb_pivot.mjs).

The views are bench_pivot's: dimensions on rows and columns, the amount summed, the entries
counted and the cost-centre amount averaged as the program's definition does it (the sum of the
amounts over the count of every entry, NULL amounts adding nothing), totals and subtotals on both
axes, the rows sorted by their total amount (descending, within their parent, subtotals and the
total after their members) and one screen (40 rows) of cells formatted. Two regroups are timed,
as the program's: the same layout made again (BM_RecomputeSameLayout: branch and movement kind on
rows, the side on columns) and the cycle of layouts BM_Regroup goes through (the axes exchanged,
then the movement kind moved to the other axis, one change a pass).

pandas encodes the three dimensions at its load (each a code a row, as the cube does); a regroup
is one group-by of the rows on those codes, rolled up into the totals and subtotals from its
groups. DuckDB groups its table once a regroup in the same way (the finest groups, then the
grouping sets of the layout over them) and lays out the rows and columns in JavaScript.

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


def load_average():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


DIMENSIONS = ["CD_FILIAL", "CD_MOVIMENTO", "TP_TRANSA"]
CODES = [d + "#" for d in DIMENSIONS]
FACTS = ["amount", "count", "centre"]
SUMS = FACTS + ["centres"]  # and the cost-centre amounts that are not NULL
# A total or subtotal's place in a key: after every member.
TOTAL = 2 ** 31 - 1
# Rows, then columns: the layout of BM_RecomputeSameLayout, and the layouts BM_Regroup goes
# through from it (the axes exchanged, then the movement kind moved to the other axis, first).
SAME_LAYOUT = (["CD_FILIAL", "CD_MOVIMENTO"], ["TP_TRANSA"])
LAYOUT_CYCLE = [(["TP_TRANSA"], ["CD_FILIAL", "CD_MOVIMENTO"]),
                (["CD_MOVIMENTO", "TP_TRANSA"], ["CD_FILIAL"]),
                (["CD_FILIAL"], ["CD_MOVIMENTO", "TP_TRANSA"]),
                (["CD_MOVIMENTO", "CD_FILIAL"], ["TP_TRANSA"]),
                (["TP_TRANSA"], ["CD_MOVIMENTO", "CD_FILIAL"])]


def encode(rows):
    """Each dimension's code a row (its members in value order), kept beside the rows."""
    for dimension, code in zip(DIMENSIONS, CODES):
        rows[code] = pd.factorize(rows[dimension], sort=True)[0]
    return rows


def pandas_view(rows, layout=SAME_LAYOUT):
    """A regroup's view of the encoded rows: the formatted screen and the number of rows."""
    row_keys, column_keys = [[d + "#" for d in keys] for keys in layout]
    # One group-by of the rows on the codes; the amount summed, the entries and the cost-centre
    # amounts (without NULLs) summed for the average.
    finest = rows.groupby(CODES, sort=False).agg(
        amount=("VLR_LANC", "sum"), count=("CD_LANC", "count"), centre=("VLR_CENTRO_CUSTO", "sum"),
        centres=("VLR_CENTRO_CUSTO", "count")).reset_index()
    # Rolled up: every level of the rows against every level of the columns, a total or subtotal
    # marked TOTAL in the levels below it.
    levels = []
    for r in range(len(row_keys) + 1):
        for c in range(len(column_keys) + 1):
            keys = row_keys[:r] + column_keys[:c]
            part = finest.groupby(keys, sort=False)[SUMS].sum().reset_index() if keys \
                else pd.DataFrame([finest[SUMS].sum()])
            levels.append(part.assign(**{k: TOTAL for k in row_keys[r:] + column_keys[c:]}))
    cells = pd.concat(levels, ignore_index=True)
    # A cell without a cost-centre amount has no average, as a sum of no values is blank.
    cells["centre"] = (cells["centre"] / cells["count"]).where(cells["centres"] > 0)
    cells = cells.drop(columns="centres")
    table = cells.set_index(row_keys + column_keys).unstack(column_keys).sort_index(axis=1)
    table = pd.concat([table[fact] for fact in FACTS], axis=1, keys=FACTS)  # the facts in their order

    # Siblings by their total amount, descending, within their parent; totals after members.
    total_amount = table[("amount",) + (TOTAL,) * len(column_keys)]
    paths = table.index.to_frame(index=False)
    order = {}
    for level, key in enumerate(row_keys):
        ancestor = paths[row_keys[:level + 1]].assign(**{k: TOTAL for k in row_keys[level + 1:]})
        ancestor = pd.MultiIndex.from_frame(ancestor) if len(row_keys) > 1 else pd.Index(ancestor[key])
        order[f"total{level}"] = (paths[key] == TOTAL).to_numpy()
        order[f"amount{level}"] = -total_amount.reindex(ancestor).to_numpy()
        order[f"member{level}"] = paths[key].to_numpy()
    table = table.iloc[pd.DataFrame(order).sort_values(list(order), kind="stable").index]

    screen = [["" if v != v else f"{v:.2f}" for v in row] for row in table.head(SCREEN_ROWS).itertuples(index=False)]
    return screen, len(table)


def pandas_load(database, statement):
    with sqlite3.connect(database) as connection:
        rows = pd.read_sql_query(statement, connection)
    rows["DT_MOV"] = pd.to_datetime(rows["DT_MOV"])
    encode(rows)
    pandas_view(rows)
    return rows


def mean_pass_ms(make_view, min_seconds):
    """The mean of the passes of make_view(pass) made in min_seconds."""
    passes = 0
    start = time.perf_counter()
    while True:
        make_view(passes)
        passes += 1
        if time.perf_counter() - start >= min_seconds:
            break
    return (time.perf_counter() - start) * 1e3 / passes


def run_pandas(database, statement, repetitions, min_seconds):
    load_ms, same_ms, cycle_ms = [], [], []
    for _ in range(repetitions):
        start = time.perf_counter()
        rows = pandas_load(database, statement)
        load_ms.append((time.perf_counter() - start) * 1e3)
        same_ms.append(mean_pass_ms(lambda _: pandas_view(rows), min_seconds))
        cycle_ms.append(mean_pass_ms(lambda n: pandas_view(rows, LAYOUT_CYCLE[n % len(LAYOUT_CYCLE)]), min_seconds))
    return {"version": pd.__version__, "load_ms": load_ms, "same_layout_ms": same_ms, "cycle_ms": cycle_ms,
            "rows": len(rows), "rows_shown": pandas_view(rows)[1],
            "screen": pandas_view(rows)[0]}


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
    if panda["screen"] != duck["screen"]:
        print("the peers' first screens differ:", file=sys.stderr)
        for ours_row, their_row in zip(panda["screen"], duck["screen"]):
            if ours_row != their_row:
                print(f"  pandas {ours_row}\n  DuckDB {their_row}", file=sys.stderr)
                break
    sides = {
        "bench_pivot BM_Load/Sqlite": ours["BM_Load/Sqlite"],
        "bench_pivot BM_BareFetch/Sqlite": ours["BM_BareFetch/Sqlite"],
        "bench_pivot BM_Regroup": ours["BM_Regroup"],
        "bench_pivot BM_RecomputeSameLayout": ours["BM_RecomputeSameLayout"],
        "bench_pivot BM_BareGroupBy": ours["BM_BareGroupBy"],
        "pandas load": panda["load_ms"],
        "pandas same layout": panda["same_layout_ms"],
        "pandas cycle of layouts": panda["cycle_ms"],
        "DuckDB load (from CSV)": duck["load_ms"],
        "DuckDB same layout": duck["same_layout_ms"],
        "DuckDB cycle of layouts": duck["cycle_ms"],
    }
    for name, values in sides.items():
        print(line(name, values))
    median = {name: statistics.median(values) for name, values in sides.items()}
    print("ratios of medians:")
    for ours_name, peer in [("bench_pivot BM_Load/Sqlite", "pandas load"),
                            ("bench_pivot BM_Load/Sqlite", "DuckDB load (from CSV)"),
                            ("bench_pivot BM_Regroup", "pandas cycle of layouts"),
                            ("bench_pivot BM_Regroup", "DuckDB cycle of layouts"),
                            ("bench_pivot BM_RecomputeSameLayout", "pandas same layout"),
                            ("bench_pivot BM_RecomputeSameLayout", "DuckDB same layout")]:
        low = min(sides[ours_name]) / max(sides[peer])
        high = max(sides[ours_name]) / min(sides[peer])
        print(f"  {ours_name} / {peer} = {median[ours_name] / median[peer]:.3f}x "
              f"(at the extremes {low:.3f}-{high:.3f}x)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
