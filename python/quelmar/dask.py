"""Catalogues too large for one machine: quelmar.model_table mapped over a Dask DataFrame."""

import dask.dataframe as dd

from . import _table


def model_table(ddf, structure=3, chemistry="population I", errors="skip", threads=1):
    """Model every row of a Dask DataFrame, partition by partition.

    The same as :func:`quelmar.model_table` for each partition, by ``map_partitions`` with
    the result's ``meta``, so the result is a lazy Dask DataFrame that any scheduler computes:
    threads, a ``distributed.LocalCluster`` of worker processes, or a cluster's workers. A
    partition a worker loses is modelled again by the scheduler, with the same results.

    Parameters
    ----------
    ddf : dask.dataframe.DataFrame
        The catalogue, with the columns :func:`quelmar.model_table` reads.
    structure, chemistry, errors
        As for :func:`quelmar.model_table`.
    threads : int
        C++ threads per partition (default 1: the scheduler's own threads and processes run
        the partitions side by side, the interpreter lock released while they compute).

    Returns
    -------
    dask.dataframe.DataFrame
        One row per input row, the partitions and index of the input.

    Examples
    --------
    >>> import dask.dataframe as dd
    >>> import quelmar.dask
    >>> stars = dd.read_csv("part-*.csv", dtype=str, keep_default_na=False)  # doctest: +SKIP
    >>> models = quelmar.dask.model_table(stars)                               # doctest: +SKIP
    >>> models.to_csv("models-*.csv", index=False)                             # doctest: +SKIP
    """
    if not isinstance(ddf, dd.DataFrame):
        raise TypeError("quelmar.dask.model_table takes a dask.dataframe.DataFrame")
    options = dict(structure=structure, chemistry=chemistry, errors=errors, threads=threads)
    meta = _table.model_table(ddf._meta, **options)
    return ddf.map_partitions(_table.model_table, **options, meta=meta)
