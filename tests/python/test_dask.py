"""A catalogue on Dask: partitions modelled on threads, on worker processes, and after a worker
is killed mid-run give the frame one process gives."""

import csv
import os
import signal
import time

import numpy as np
import pandas as pd
import pytest

import quelmar

dd = pytest.importorskip("dask.dataframe")
distributed = pytest.importorskip("distributed")
import quelmar.dask  # noqa: E402

from conftest import run_cli  # noqa: E402


def generated(n, seed):
    rng = np.random.default_rng(seed)
    types = rng.choice(["O9 V", "B5 V", "A0V", "F3/5V", "G2 V", "K0III", "M5.5Ve", "DA2"], n)
    return pd.DataFrame({
        "source_id": np.arange(n) + 1000,
        "parallax_mas": np.round(rng.uniform(-1, 200, n), 3),
        "vmag": np.round(rng.uniform(-1, 12, n), 2),
        "sptype": types,
    })


def write_parts(directory, frame, parts):
    for p, chunk in enumerate(np.array_split(frame, parts)):
        chunk.to_csv(directory / f"part-{p:02d}.csv", index=False)
    return str(directory / "part-*.csv")


def test_threads_scheduler_equals_one_call():
    frame = generated(800, 1)
    ddf = dd.from_pandas(frame, npartitions=5)
    models = quelmar.dask.model_table(ddf)
    expected = quelmar.model_table(frame)
    pd.testing.assert_frame_equal(models._meta, expected.iloc[:0])
    # Every row's line is the whole frame's, as one call gives it.
    pd.testing.assert_frame_equal(models.compute(scheduler="threads"), expected)
    assert (expected.error != "").any() and (expected.error == "").any()
    with pytest.raises(TypeError):
        quelmar.dask.model_table(frame)


def write_bytes_csv(path, frame):
    """frame as a CSV file, a bytes cell as its bytes (no cell needs quotes)."""
    with open(path, "wb") as f:
        f.write(b",".join(c.encode() for c in frame.columns) + b"\n")
        for row in frame.itertuples(index=False):
            f.write(b",".join(v if isinstance(v, bytes) else str(v).encode() for v in row) +
                    b"\n")


def unnamed(n, seed):
    """Rows without a name or id column (each named "line N"), every 7th refused for its
    distance, and one with a name that is not UTF-8."""
    frame = generated(n, seed).drop(columns="source_id")
    frame["parallax_mas"] = frame["parallax_mas"].astype(object)
    frame.loc[::7, "parallax_mas"] = -5.0
    frame["ra"] = np.arange(n) * 0.5
    frame.insert(0, "name", [""] * n)
    frame = frame.astype({"name": object})
    frame.loc[n // 3, "name"] = b"Bad\xffName"
    return frame


@pytest.mark.parametrize("rows, partitions, source", [
    (2600, 37, "frame"),
    (1000, 1, "frame"),
    (2000, 9, "csv parts"),
], ids=["37 partitions", "one partition", "csv parts"])
def test_lines_and_line_names_are_the_whole_tables(tmp_path, rows, partitions, source):
    """line, and the "line N" name of a row without a name, are those the command line gives
    the same rows as one CSV file, and those of one model_table call on the whole frame: never
    a partition's own count from 2."""
    frame = unnamed(rows, partitions)
    whole = tmp_path / "whole.csv"
    write_bytes_csv(whole, frame)
    done = run_cli(["--csv", "out", str(whole)], tmp_path)
    assert done.returncode == 4, done.stderr.decode()
    cli = {}
    for name in ("models.csv", "refused.csv"):
        with open(tmp_path / "out" / name, newline="", encoding="utf-8",
                  errors="surrogateescape") as f:
            cli.update({int(r["line"]): (r["name"], r.get("reason", ""))
                        for r in csv.DictReader(f)})
    if source == "frame":
        ddf = dd.from_pandas(frame, npartitions=partitions)
    else:
        # Parts written from the rows and read back as texts, as a catalogue on disk is (a
        # byte that is not UTF-8 as its surrogate escape).
        for p, chunk in enumerate(np.array_split(frame, partitions)):
            write_bytes_csv(tmp_path / f"part-{p:02d}.csv", chunk)
        ddf = dd.read_csv(str(tmp_path / "part-*.csv"), dtype=str, keep_default_na=False,
                          encoding_errors="surrogateescape")
    got = quelmar.dask.model_table(ddf).compute(scheduler="threads")
    one = quelmar.model_table(frame)
    assert list(got.line) == list(one.line) == list(range(2, rows + 2)) == sorted(cli)
    assert list(got.name) == list(one.name)
    assert [(n, e) for n, e in zip(got.name, got.error)] == [cli[line] for line in got.line]
    assert got.name.iloc[rows // 2] == f"line {rows // 2 + 2}"
    assert got.error.iloc[rows // 3].startswith("name: name is not valid UTF-8 text")
    # The first refused row of whichever partition raises first, under the table's line.
    with pytest.raises(quelmar.StarError) as raised:
        quelmar.dask.model_table(ddf, errors="raise").compute(scheduler="threads")
    e = raised.value
    assert cli[e.line][1] == e.message and str(e) == f"row:{e.line}: {e.message}"


def cluster(workers):
    return distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                    dashboard_address=None, silence_logs=40)


def whole_table_of(parts, **options):
    """One model_table call on every part's rows read as texts, as Dask reads them."""
    rows = [pd.read_csv(p, dtype=str, keep_default_na=False) for p in sorted(parts)]
    return quelmar.model_table(pd.concat(rows, ignore_index=True), **options)


def test_worker_processes_equal_one_process(tmp_path):
    pattern = write_parts(tmp_path, generated(3000, 2), 6)
    expected = whole_table_of(tmp_path.glob("part-*.csv"))
    with cluster(2) as lc, distributed.Client(lc) as client:
        ddf = dd.read_csv(pattern, dtype=str, keep_default_na=False)
        got = quelmar.dask.model_table(ddf).compute().reset_index(drop=True)
        assert len(client.scheduler_info()["workers"]) == 2
    pd.testing.assert_frame_equal(got, expected)


def test_a_killed_worker_loses_no_row(tmp_path):
    frame = generated(24000, 3)
    pattern = write_parts(tmp_path, frame, 24)
    expected = whole_table_of(tmp_path.glob("part-*.csv"), threads=4)
    with cluster(2) as lc, distributed.Client(lc) as client:
        ddf = dd.read_csv(pattern, dtype=str, keep_default_na=False)
        parts = client.compute(quelmar.dask.model_table(ddf).to_delayed())
        distributed.wait(parts, return_when="FIRST_COMPLETED")
        pids = client.run(os.getpid)
        busy = [w for w, tasks in client.processing().items() if tasks]
        assert busy, "every partition finished before a worker could be killed"
        os.kill(pids[busy[0]], signal.SIGKILL)
        got = pd.concat(client.gather(parts), ignore_index=True)
        # The nanny started a new worker process in the killed one's place.
        deadline = time.monotonic() + 30
        while pids[busy[0]] in client.run(os.getpid).values() and time.monotonic() < deadline:
            time.sleep(0.2)
        assert pids[busy[0]] not in client.run(os.getpid).values()
    pd.testing.assert_frame_equal(got, expected)
