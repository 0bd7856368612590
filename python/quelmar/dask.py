"""Catalogues too large for one machine: quelmar.model_table mapped over a Dask DataFrame."""

import operator

import dask
import dask.dataframe as dd

from . import _arguments, _table


def model_table(ddf, structure=3, chemistry="population I", errors="skip", threads=1,
                draws=None, seed=None, percentiles=None, distance_prior=None,
                subtype_error=None, extinction=None):
    """Model every row of a Dask DataFrame, partition by partition.

    The same as :func:`quelmar.model_table` on the whole frame, one partition at a time, so
    the result is a lazy Dask DataFrame that any scheduler computes: threads, a
    ``distributed.LocalCluster`` of worker processes, or a cluster's workers. A partition a
    worker loses is modelled again by the scheduler, with the same results.

    ``line``, and the ``line N`` name of a row without a name, are the whole frame's: each
    partition is modelled knowing how many rows the partitions before it hold, which the same
    computation counts (a partition's rows are counted as it is loaded, and only the counts
    wait for one another). A row's ``line`` is then its position in the whole frame plus 2, the
    line it has in one CSV file written from the frame with its header, as
    :func:`quelmar.model_table` gives it for the frame in memory.

    Parameters
    ----------
    ddf : dask.dataframe.DataFrame
        The catalogue, with the columns :func:`quelmar.model_table` reads.
    structure, chemistry, errors, draws, seed, percentiles, distance_prior, subtype_error
        As for :func:`quelmar.model_table`, and ``extinction`` too. With ``draws`` every partition adds the Monte
        Carlo mode's columns, with the values the whole frame gets: a star's draws depend only
        on the seed and its own values, never on its partition or its row.
    threads : int
        C++ threads per partition, 1 to 1024 (default 1: the scheduler's own threads and
        processes run the partitions side by side, the interpreter lock released while they
        compute).

    Returns
    -------
    dask.dataframe.DataFrame
        One row per input row, the partitions, divisions and index of the input.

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
    _arguments.threads(threads)
    drawing = _arguments.draws(draws, seed, percentiles, distance_prior, subtype_error)
    options = dict(structure=structure, chemistry=chemistry, errors=errors, threads=threads)
    # The typed empty result, and every refusal of the arguments and the header, before any
    # partition is loaded.
    meta = _table.model_table(ddf._meta, **options, draws=draws, seed=seed,
                              percentiles=percentiles, distance_prior=distance_prior,
                              subtype_error=subtype_error, extinction=extinction)
    options["drawing"] = drawing
    options["extinction"] = _arguments.table_extinction(extinction)
    parts = ddf.to_delayed()
    models, start = [], 0
    for part in parts:
        models.append(dask.delayed(_table.model_part)(part, start, **options))
        # The next partition's first row: a chain of sums of the rows' counts, each counted
        # from the partition as it is loaded for its own modelling.
        start = dask.delayed(operator.add)(start, dask.delayed(len)(part))
    return dd.from_delayed(models, meta=meta, divisions=ddf.divisions, verify_meta=False)
