#!/usr/bin/env python3
"""The Monte Carlo mode at catalogue scale: a Hipparcos-sized table (hipparcos_table.py) with
its parallax and magnitude errors, every star drawn N times, through the command line and
through quelmar.dask on a LocalCluster.

  cli    quelmar -j J --draws N --csv DIR TABLE, under /usr/bin/time -v: wall time, CPU time
         and peak resident memory, and the draws per second
  dask   the same table in CSV partitions, quelmar.dask.model_table(ddf, draws=N) on a
         LocalCluster of W worker processes x T threads; wall time, the stars modelled, the
         sum of one percentile column (to compare with the command line's models.csv) and each
         worker's peak memory

Run from the repository with the program and the module built (a Release build is what the
figures in docs/scale.md use):
  PYTHONPATH=build-bench/python /usr/bin/python3 bench/hipparcos_bench.py \\
      --program build-bench/quelmar [--rows 118000] [--draws 1000] [--only cli|dask]
"""

import argparse
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
COLUMN = "luminosity_mass_radius.mass_Msun_p50"


def load():
    with open("/proc/loadavg") as f:
        return f.read().split()[0]


def peak_rss_mb():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def run_cli(program, table, draws, jobs, work):
    out = work / "cli"
    command = ["/usr/bin/time", "-v", str(program), "-j", str(jobs), "--draws", str(draws),
               "--csv", str(out), str(table)]
    print(f"  load average before: {load()}", flush=True)
    start = time.perf_counter()
    done = subprocess.run(command, capture_output=True, text=True)
    wall = time.perf_counter() - start
    timing = done.stderr
    peak = re.search(r"Maximum resident set size \(kbytes\): (\d+)", timing)
    user = re.search(r"User time \(seconds\): ([\d.]+)", timing)
    system = re.search(r"System time \(seconds\): ([\d.]+)", timing)
    summary = [line for line in timing.splitlines() if line.startswith("quelmar:")]
    import pandas as pd
    models = pd.read_csv(out / "models.csv", usecols=[COLUMN, "draws"])
    drawn = int(models["draws"].sum())
    cpu = float(user.group(1)) + float(system.group(1))
    print(f"  status {done.returncode}; {summary[-1] if summary else ''}")
    print(f"  {len(models)} stars modelled, {drawn} draws in {wall:.1f} s wall, {cpu:.0f} s CPU "
          f"({drawn / wall:,.0f} draws/s; {cpu / drawn * 1e6:.1f} us of CPU a draw)")
    print(f"  peak resident memory {int(peak.group(1)) / 1024:.1f} MB; load average after: "
          f"{load()}")
    print(f"  sum of {COLUMN}: {models[COLUMN].sum():.12g}", flush=True)


def run_dask(table, draws, workers, threads, partitions, work):
    import dask
    import dask.dataframe as dd
    import pandas as pd
    from distributed import Client, LocalCluster

    import quelmar.dask

    frame = pd.read_csv(table, dtype=str, keep_default_na=False)
    per = -(-len(frame) // partitions)
    for p in range(partitions):
        frame.iloc[p * per:(p + 1) * per].to_csv(work / f"part-{p:04d}.csv", index=False)
    rows = len(frame)
    del frame
    with LocalCluster(n_workers=workers, threads_per_worker=threads, processes=True,
                      dashboard_address=None, memory_limit="4GB") as lc, Client(lc) as client:
        client.run(lambda: __import__("quelmar").model_table)  # imported in every worker
        before = client.run(peak_rss_mb)
        print(f"  load average before: {load()}", flush=True)
        ddf = dd.read_csv(str(work / "part-*.csv"), dtype=str, keep_default_na=False,
                          blocksize=None)
        models = quelmar.dask.model_table(ddf, draws=draws)
        start = time.perf_counter()
        total, modelled, drawn = dask.compute(models[COLUMN].sum(), (models.error == "").sum(),
                                              models["draws"].sum())
        wall = time.perf_counter() - start
        after = client.run(peak_rss_mb)
    print(f"  {rows} rows in {partitions} partitions, {workers} processes x {threads} threads")
    print(f"  {modelled} stars modelled, {int(drawn)} draws in {wall:.1f} s "
          f"({drawn / wall:,.0f} draws/s); load average after: {load()}")
    print("  worker peak memory (MB), after import -> at the end: " +
          ", ".join(f"{before[w]:.0f} -> {after[w]:.0f}" for w in sorted(after)))
    print(f"  sum of {COLUMN}: {total:.12g}", flush=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--program", default=str(ROOT / "build-bench" / "quelmar"))
    ap.add_argument("--rows", type=int, default=118000)
    ap.add_argument("--draws", type=int, default=1000)
    ap.add_argument("--jobs", type=int, default=15)
    ap.add_argument("--workers", type=int, default=5)
    ap.add_argument("--threads", type=int, default=3)
    ap.add_argument("--partitions", type=int, default=120)
    ap.add_argument("--only", choices=["cli", "dask"])
    args = ap.parse_args()
    work = pathlib.Path(tempfile.mkdtemp(prefix="quelmar-hipparcos-"))
    try:
        table = work / "hipparcos.csv"
        subprocess.run([sys.executable, str(ROOT / "bench" / "hipparcos_table.py"), str(table),
                        "--rows", str(args.rows)], check=True)
        print(f"{args.rows} Hipparcos-like rows, {args.draws} draws a star, {os.cpu_count()} CPUs")
        if args.only in (None, "cli"):
            print(f"command line, -j {args.jobs}:")
            run_cli(args.program, table, args.draws, args.jobs, work)
        if args.only in (None, "dask"):
            print("quelmar.dask on a LocalCluster:")
            run_dask(table, args.draws, args.workers, args.threads, args.partitions, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
