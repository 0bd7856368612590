#!/usr/bin/env python3
"""Benchmarks of the Python module, reported as ratios measured within one run:

  one star      quelmar.model against the engine's own describe-and-compute of the same star
  table         quelmar.model_table on 100,000 rows against `quelmar -j N --csv` on the same
                rows, at N = 1, 4 and every core this process may run on (--threads chooses
                others), the command line and both forms of model_table alternated round by
                round (--rounds, 3 by default): the fastest of each, and the range of the
                rounds' ratios
  partition     the peak memory of one process modelling one CSV partition, by its size
  cluster       a LocalCluster of 4 worker processes x 3 threads on 1,000,000 generated rows in
                40 CSV partitions on disk against one process modelling the same files on 12
                threads, and each worker's peak memory

Run from the repository with the module built:
  PYTHONPATH=build/python /usr/bin/python3 bench/python_bench.py [--quick] [--only NAME]
"""

import argparse
import os
import pathlib
import resource
import shutil
import subprocess
import sys
import tempfile
import time

import numpy as np
import pandas as pd

import quelmar
from quelmar import _engine

ROOT = pathlib.Path(__file__).resolve().parents[1]


def best_of(repeats, fn):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        fn()
        times.append(time.perf_counter() - start)
    return min(times)


def best_of_with_cpu(repeats, fn, children=False):
    """The least wall-clock time of repeats calls, and the CPU time (every thread's, or the
    child processes') of that call: on a machine shared with other work the CPU time is the
    steadier of the two."""
    who = resource.RUSAGE_CHILDREN if children else resource.RUSAGE_SELF
    best = None
    for _ in range(repeats):
        before = resource.getrusage(who)
        start = time.perf_counter()
        fn()
        wall = time.perf_counter() - start
        after = resource.getrusage(who)
        cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        if best is None or wall < best[0]:
            best = (wall, cpu)
    return best


def call(calls, kwargs):
    # Each result is dropped before the next call, as the engine's loop reuses its run: a list
    # that keeps every result adds the first touch of each one's fresh memory (13 KB a star).
    for _ in range(calls):
        quelmar.model(**kwargs)


def one_star(calls):
    stars = {
        "Sun": dict(name="Sun", distance=1, distance_unit="au", magnitude=-26.74, type="G2 V"),
        "Vega (mu fitted)": dict(name="Vega", distance=25, magnitude=-0.03, type="A0 V",
                                 chemistry=dict(fit="metals", Z=0.02)),
        "Rigel (progenitor)": dict(name="Rigel", distance=900, magnitude=0.12, type="B8 Ia"),
    }
    print(f"one star, {calls} calls each: quelmar.model vs the engine's describe + compute")
    for label, kwargs in stars.items():
        fields = quelmar._fields(**{"distance_unit": "ly", "structure": 3,
                                    "chemistry": "population I", **kwargs})
        # Alternated, the least of seven rounds each: the machine's other work touches both.
        python, engine = float("inf"), float("inf")
        for _ in range(7):
            python = min(python, best_of(1, lambda: call(calls, kwargs)) / calls)
            engine = min(engine, _engine.timecompute(fields, calls) / calls)
        print(f"  {label:20s} model() {python * 1e6:8.1f} us   engine {engine * 1e6:8.1f} us"
              f"   ratio {python / engine:5.3f}")


def generated(n, seed=21):
    """n dwarfs of types O9 to M5 at 5 to 500 pc, with a parallax in mas, as a catalogue."""
    rng = np.random.default_rng(seed)
    typical = {"O9": -4.0, "B0": -3.3, "B5": -1.2, "A0": 0.6, "A5": 1.9, "F0": 2.6,
               "F5": 3.4, "G0": 4.4, "G5": 5.1, "K0": 5.9, "K5": 7.4, "M0": 8.8, "M5": 12.3}
    types = rng.choice(list(typical), size=n)
    pc = rng.uniform(5, 500, size=n)
    absolute = np.array([typical[t] for t in types]) + rng.normal(0, 0.3, size=n)
    return pd.DataFrame({
        "source_id": np.arange(1, n + 1),
        "parallax_mas": np.round(1000 / pc, 4),
        "vmag": np.round(absolute + 5 * np.log10(pc / 10), 3),
        "sptype": [t + " V" for t in types],
    })


def table(rows, binary, threads_list, rounds):
    work = pathlib.Path(tempfile.mkdtemp(prefix="quelmar-bench-"))
    try:
        frame = generated(rows)
        path = work / "rows.csv"
        frame.to_csv(path, index=False)
        print(f"model_table on {rows} rows vs `quelmar -j N --csv DIR rows.csv`, "
              f"{rounds} rounds")
        for threads in threads_list:
            def cli():
                shutil.rmtree(work / "out", ignore_errors=True)
                subprocess.run([binary, "-j", str(threads), "--csv", str(work / "out"),
                                str(path)], check=False, capture_output=True)
            runs = {
                "command": (cli, True),
                "frame": (lambda: quelmar.model_table(frame, threads=threads), False),
                "path": (lambda: quelmar.model_table(path, threads=threads), False),
            }
            # The three alternated, which goes first turning round by round: the machine's other
            # work then touches all of them alike. Each round's ratios compare calls made one
            # after the other; the fastest call of each is reported beside them.
            best = {name: (float("inf"), 0.0) for name in runs}
            ratios = {"frame": [], "path": []}
            order = list(runs)
            for r in range(rounds):
                took = {}
                for name in order[r % 3:] + order[:r % 3]:
                    fn, children = runs[name]
                    took[name] = best_of_with_cpu(1, fn, children=children)
                    if took[name][0] < best[name][0]:
                        best[name] = took[name]
                for name in ratios:
                    ratios[name].append(took["command"][0] / took[name][0])
            (command, command_cpu), (in_memory, memory_cpu), (from_file, file_cpu) = \
                best["command"], best["frame"], best["path"]
            print(f"  {threads:2d} threads, wall: command line {rows / command:7.0f} rows/s   "
                  f"model_table(DataFrame) {rows / in_memory:7.0f} rows/s "
                  f"({command / in_memory:4.2f}x)   model_table(path) {rows / from_file:7.0f}"
                  f" rows/s ({command / from_file:4.2f}x)")
            print(f"  {threads:2d} threads, CPU:  command line {command_cpu:7.2f} s        "
                  f"model_table(DataFrame) {memory_cpu:7.2f} s ({command_cpu / memory_cpu:4.2f}x)"
                  f"        model_table(path) {file_cpu:7.2f} s ({command_cpu / file_cpu:4.2f}x)")
            spans = {name: sorted(v) for name, v in ratios.items()}
            print(f"  {threads:2d} threads, round by round: model_table(DataFrame) "
                  f"{spans['frame'][0]:4.2f}-{spans['frame'][-1]:4.2f}x (median "
                  f"{spans['frame'][len(spans['frame']) // 2]:4.2f}x), model_table(path) "
                  f"{spans['path'][0]:4.2f}-{spans['path'][-1]:4.2f}x (median "
                  f"{spans['path'][len(spans['path']) // 2]:4.2f}x) the command line's rate")
    finally:
        shutil.rmtree(work, ignore_errors=True)


def peak_rss_mb():
    """This process's peak resident memory, MB: the kernel's high-water mark of its own memory
    (getrusage's maxrss would count the parent's too for a process forked from a large one)."""
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024


def cluster(rows, partitions, workers, threads):
    import dask
    import dask.dataframe as dd
    from distributed import Client, LocalCluster

    import quelmar.dask

    work = pathlib.Path(tempfile.mkdtemp(prefix="quelmar-bench-"))
    try:
        frame = generated(rows)
        per = rows // partitions
        for p in range(partitions):
            frame.iloc[p * per:(p + 1) * per].to_csv(work / f"part-{p:03d}.csv", index=False)
        del frame
        files = sorted(work.glob("part-*.csv"))
        column = "luminosity_mass_radius.mass_Msun"

        # One process: every file modelled on all the cluster's threads.
        def one_process():
            total, modelled = 0.0, 0
            for f in files:
                m = quelmar.model_table(f, threads=workers * threads)
                total += m[column].sum()
                modelled += int((m.error == "").sum())
            return total, modelled
        with LocalCluster(n_workers=workers, threads_per_worker=threads, processes=True,
                          dashboard_address=None, memory_limit="2GB") as lc, Client(lc) as client:
            def run():
                ddf = dd.read_csv(str(work / "part-*.csv"), dtype=str, keep_default_na=False,
                                  blocksize=None)
                models = quelmar.dask.model_table(ddf)
                return dask.compute(models[column].sum(), (models.error == "").sum())
            client.run(lambda: __import__("quelmar").model_table)  # imported in every worker
            # Two rounds, alternated, the faster of each: the machine's other work touches both.
            single = distributed_time = float("inf")
            for _ in range(2):
                start = time.perf_counter()
                expected = one_process()
                single = min(single, time.perf_counter() - start)
                start = time.perf_counter()
                total, modelled = run()
                distributed_time = min(distributed_time, time.perf_counter() - start)
            memory = client.run(peak_rss_mb)
        same = modelled == expected[1] and abs(total - expected[0]) <= 1e-9 * abs(expected[0])
        print(f"{rows} rows in {partitions} CSV partitions")
        print(f"  one process, {workers * threads} threads: {rows / single:9.0f} rows/s")
        print(f"  LocalCluster {workers} processes x {threads} threads: "
              f"{rows / distributed_time:9.0f} rows/s "
              f"({single / distributed_time * 100:5.1f}% of one process); same sums: {same}")
        print("  worker peak memory (MB): " +
              ", ".join(f"{v:.0f}" for v in sorted(memory.values())))
    finally:
        shutil.rmtree(work, ignore_errors=True)


def partition_memory(sizes):
    """Peak memory of a fresh process that reads one CSV partition and models it, by size."""
    work = pathlib.Path(tempfile.mkdtemp(prefix="quelmar-bench-"))
    try:
        print("one partition in a fresh process: peak memory and rate on one thread")
        for size in sizes:
            path = work / f"part-{size}.csv"
            generated(size).to_csv(path, index=False)
            code = (
                "import time, quelmar, python_bench\n"
                "start = time.perf_counter()\n"
                f"m = quelmar.model_table({str(path)!r}, threads=1)\n"
                "took = time.perf_counter() - start\n"
                "print(len(m), took, python_bench.peak_rss_mb())\n"
            )
            env = dict(os.environ, PYTHONPATH=os.pathsep.join(
                [str(ROOT / "bench"), os.environ.get("PYTHONPATH", "")]))
            imported = "import quelmar, pandas, python_bench\nprint(python_bench.peak_rss_mb())"
            baseline = subprocess.run([sys.executable, "-c", imported], capture_output=True,
                                      text=True, check=True, env=env)
            done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                                  check=True, env=env)
            rows, took, peak = done.stdout.split()
            print(f"  {int(rows):7d} rows: peak {float(peak):6.0f} MB (after import "
                  f"{float(baseline.stdout):4.0f} MB), {int(rows) / float(took):7.0f} rows/s")
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--quick", action="store_true", help="a tenth of the sizes")
    ap.add_argument("--only", choices=["star", "table", "partition", "cluster"])
    ap.add_argument("--binary", default=str(ROOT / "build" / "quelmar"))
    ap.add_argument("--threads", help="the table's thread counts, comma-separated "
                    "(default: 1, 4 and every core this process may run on)")
    ap.add_argument("--rounds", type=int, default=3,
                    help="the table's rounds at each thread count (default 3)")
    args = ap.parse_args()
    scale = 10 if args.quick else 1
    if args.only in (None, "star"):
        one_star(2000 // scale)
    if args.only in (None, "table"):
        cores = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count()
        threads = [int(t) for t in args.threads.split(",")] if args.threads else \
            sorted({1, min(4, cores), cores})
        table(100_000 // scale, args.binary, threads, max(1, args.rounds))
    if args.only in (None, "partition"):
        partition_memory([10_000 // scale, 25_000 // scale, 100_000 // scale])
    if args.only in (None, "cluster"):
        cluster(1_000_000 // scale, 40, 4, 3)
    return 0


if __name__ == "__main__":
    sys.exit(main())
