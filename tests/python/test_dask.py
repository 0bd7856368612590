"""A catalogue on Dask: partitions modelled on threads, on worker processes, and after a worker
is killed mid-run give the frame one process gives."""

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
    got = models.compute(scheduler="threads")
    # Rows of an in-memory partition are numbered from that partition's start.
    lengths = list(ddf.map_partitions(len).compute())
    starts = np.repeat(np.cumsum([0] + lengths[:-1]), lengths)
    pd.testing.assert_frame_equal(got.drop(columns="line"), expected.drop(columns="line"))
    assert list(got.line) == list(expected.line - starts)
    assert (got.error != "").any() and (got.error == "").any()
    with pytest.raises(TypeError):
        quelmar.dask.model_table(frame)


def cluster(workers):
    return distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                    dashboard_address=None, silence_logs=40)


def test_worker_processes_equal_one_process(tmp_path):
    pattern = write_parts(tmp_path, generated(3000, 2), 6)
    expected = pd.concat([quelmar.model_table(p) for p in sorted(tmp_path.glob("part-*.csv"))],
                         ignore_index=True)
    with cluster(2) as lc, distributed.Client(lc) as client:
        ddf = dd.read_csv(pattern, dtype=str, keep_default_na=False)
        got = quelmar.dask.model_table(ddf).compute().reset_index(drop=True)
        assert len(client.scheduler_info()["workers"]) == 2
    # A CSV partition's lines count from its own file's header in both.
    pd.testing.assert_frame_equal(got, expected)


def test_a_killed_worker_loses_no_row(tmp_path):
    frame = generated(24000, 3)
    pattern = write_parts(tmp_path, frame, 24)
    expected = pd.concat([quelmar.model_table(p, threads=4)
                          for p in sorted(tmp_path.glob("part-*.csv"))], ignore_index=True)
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
