"""Catalogues: a table of stars in, a DataFrame of models out, one row per input row."""

import errno
import os
import pathlib
import re

import numpy as np
import pandas as pd

from . import _arguments, _engine

# The kinds of an output column, as the engine hands its cells on.
_FLOAT, _TEXT, _INT, _BOOL = 0, 1, 2, 3

# The cells numpy turns into texts in one call: a call holds the interpreter lock throughout,
# so a long column is turned in parts and Python's other threads run between them.
_PART = 1 << 15


def _texts_in_parts(values, texts):
    out = []
    for start in range(0, len(values), _PART):
        out.extend(texts(values[start:start + _PART]))
    return out


def _float_texts(values):
    text = values.astype(str)
    text[np.isnan(values)] = ""
    return text.tolist()


def _cells(series):
    """A column as the text cells a catalogue file would hold: numbers in their shortest exact
    form (they read back as the same double), a missing value as an empty cell, a str or bytes
    as it is (the engine reads a str's UTF-8 and bytes as they are, so a cell that is not UTF-8
    is refused where the command line refuses it). A float64 or int64 column is handed over as
    its array, whose texts the engine forms."""
    values = series.to_numpy()
    kind, size = values.dtype.kind, values.dtype.itemsize
    if (kind == "f" and size == 8) or (kind == "i" and size <= 8) or (kind == "u" and size < 8):
        # The engine writes these texts itself, as numpy would (a test holds them to numpy's);
        # another byte order or a narrower integer holds the same values as float64 or int64.
        wide = np.float64 if kind == "f" else np.int64
        return np.ascontiguousarray(values, dtype=wide)
    if kind == "f":
        return _texts_in_parts(values, _float_texts)
    if kind in "iu":
        return _texts_in_parts(values, lambda part: part.astype(str).tolist())
    if kind == "b":
        return ["true" if v else "false" for v in values]
    cells = values.tolist()
    if all(type(v) is str for v in cells):
        return cells
    out = []
    for v in cells:
        if v is None or v is pd.NA or (isinstance(v, float) and v != v):
            out.append("")
        elif isinstance(v, (str, bytes)):
            out.append(v)
        elif isinstance(v, float):
            out.append(repr(v))
        else:
            out.append(str(v))
    return out


def _number_dtype_problem(dtype):
    """What a column's dtype holds, where a number belongs, when it is not numbers or texts."""
    if pd.api.types.is_bool_dtype(dtype):
        return "flags"
    if pd.api.types.is_datetime64_any_dtype(dtype):
        return "dates"
    if pd.api.types.is_timedelta64_dtype(dtype):
        return "time spans"
    if pd.api.types.is_complex_dtype(dtype):
        return "complex numbers"
    return None


def _check_number_columns(frame, numbers):
    """A column where a number belongs (distance, magnitude, structure, extinction) that holds
    flags, dates, time spans or complex numbers is refused by its name and dtype before any row
    is read: its cells would be read as numbers they do not mean (a date as its nanoseconds)."""
    for column, field in numbers:
        dtype = frame.dtypes.iloc[column]
        problem = _number_dtype_problem(dtype)
        if problem is not None:
            name = _arguments.excerpt(frame.columns[column])
            raise TypeError(f"column {name} holds {problem} ({dtype}) where the {field} belongs: "
                            "it takes numbers, or their texts")


# The names of the table files the engine reads, as the command line knows them (and .txt).
_TABLE_SUFFIXES = (".csv", ".tsv", ".txt", ".fits", ".fit", ".fts", ".vot", ".xml", ".ecsv")


def _is_text_table(table):
    """A table file, read by the engine's own table reader whatever its format (CSV, TSV, FITS,
    VOTable, ECSV, gzip of any of them), as the command line reads it: known by its name's
    suffix (after a FITS file's [N] and a .gz) or by its content. A directory, or a file that is
    neither, is refused in one line."""
    if not isinstance(table, (str, os.PathLike)):
        return False
    path = os.fspath(table)
    if os.path.isdir(path):
        raise IsADirectoryError(errno.EISDIR, os.strerror(errno.EISDIR), path)
    name = re.sub(r"\[[0-9]+\]$", "", path).lower()
    if name.endswith(".gz"):
        name = name[:-3]
    if name.endswith(_TABLE_SUFFIXES) or _engine.istablecontent(path):
        return True
    raise ValueError(f"{path}: not a table model_table reads: CSV or TSV (by the name's .csv, "
                     ".tsv or .txt), FITS, VOTable or ECSV, or any of them gzipped")


def _read_path(path):
    """A FITS or VOTable file as a DataFrame, through astropy (CSV and TSV files are read by
    the engine itself). A directory, or a file whose format astropy cannot tell, is refused in
    one line rather than astropy's table of every format it knows."""
    if os.path.isdir(path):
        raise IsADirectoryError(errno.EISDIR, os.strerror(errno.EISDIR), path)
    try:
        from astropy.table import Table
        from astropy.io.registry import IORegistryError
    except ImportError as e:  # pragma: no cover - astropy is installed with the tests
        raise ImportError(f"reading {path} needs astropy (Debian's python3-astropy)") from e
    try:
        table = Table.read(path)
    except IORegistryError:
        raise ValueError(f"{path}: not a table model_table reads: CSV or TSV (by the name's "
                         ".csv, .tsv or .txt), FITS or VOTable") from None
    return _from_astropy(table)


def _from_astropy(table):
    frame = table.to_pandas()
    for c in frame.columns:
        if frame[c].dtype == object:
            frame[c] = [v.decode("utf-8", "surrogateescape") if isinstance(v, bytes) else v
                        for v in frame[c]]
    return frame


def _as_frame(table):
    if isinstance(table, (str, os.PathLike)):
        return _read_path(os.fspath(table))
    if isinstance(table, pd.DataFrame):
        return table
    try:
        from astropy.table import Table
    except ImportError:
        Table = None
    if Table is not None and isinstance(table, Table):
        return _from_astropy(table)
    raise TypeError("model_table takes a pandas DataFrame, an astropy Table, or the path of a "
                    "CSV, TSV, FITS or VOTable file")


def model_table(table, structure=3, chemistry="population I", errors="skip", threads=None,
                draws=None, seed=None, percentiles=None, distance_prior=None,
                subtype_error=None, extinction=None):
    """Model every row of a catalogue: one output row per input row, in order.

    Each row is read as the command line reads a table row (``quelmar FILE.csv``): the same
    column names and aliases (``name``; one of ``distance_ly``, ``distance_pc``,
    ``parallax_mas``, ``parallax_arcsec``, ``distance_au``; ``magnitude`` or ``vmag`` or ``V``;
    ``type`` or ``sptype`` or ``spectral_type``; optional ``structure`` and ``chemistry``),
    the same readings of spectral types and the same refusals. The rows are modelled on C++
    threads while Python waits with the interpreter lock released.

    Parameters
    ----------
    table : pandas.DataFrame, astropy.table.Table, str or os.PathLike
        The catalogue, or the path of a CSV, TSV, FITS or VOTable file (FITS and VOTable
        through astropy).
    structure : {3, 1.5, 3.5}
        Polytropic index of every row without a ``structure`` column.
    chemistry : str
        Chemistry preset of every row without a ``chemistry`` column.
    errors : {"skip", "raise"}
        ``"skip"`` (the default) keeps a refused row, its results missing and its reason in
        the ``error`` column; ``"raise"`` raises :class:`quelmar.StarError` for the first one.
    threads : int, optional
        Threads that model the rows, 1 to 1024 as the command line's ``--jobs`` (default
        None: one per usable core).
    draws : int, optional
        The Monte Carlo mode, as ``quelmar --draws N``: each modelled row is also drawn N times
        (1 to 10,000,000) from the errors its columns give (``parallax_error``, ``e_plx``,
        ``plx_err``, ``parallax_error_mas`` beside a parallax, ``DISTANCE_error`` or
        ``e_DISTANCE`` beside the distance column DISTANCE, in its unit; ``e_vmag``,
        ``vmag_error``, ``magnitude_error``, ``e_v`` for the magnitude; empty, 0 or missing:
        exact), every draw modelled as the row alone, and the summary added behind the model's
        columns. Without it error columns are carried like any other and nothing changes.
    seed : int, optional
        The run's seed, a whole number from 0 to 2**64 - 1 (``--seed``; default the
        command line's). A star's draws depend only on the seed and its own values.
    percentiles : list of float, optional
        The percentiles, each from 0 to 100 and once (``--percentiles``; default 16, 50, 84).
    distance_prior : {"none", "edsd", "edsd:L"}, optional
        ``--distance-prior``: a parallax inverted (the default), or the distance drawn from the
        posterior under an exponentially decreasing space density of length scale L kpc.
    subtype_error : float, optional
        ``--subtype-error``: every type's subtype spread uniformly over +-W subtypes (0 to 10).
    extinction : str or float, optional
        The interstellar extinction A_V, mag, taken off each row's magnitude before its
        absolute magnitude is formed: the name of the column that holds it (for a column the
        reader does not know by name; ``a_v``, ``av``, ``A_V``, ``extinction_v``, ``ebv``,
        ``E(B-V)`` and ``ag_gspphot`` are read without it), or one value for every row of a
        table without an extinction column. An empty cell is no correction for its row, a
        negative or non-numeric one refuses its row, as on the command line; a value that is
        negative, NaN or infinite is refused. With it, or with an extinction column, the
        columns ``visual_magnitude_observed_mag``, ``extinction_A_V_mag`` and
        ``visual_magnitude_corrected_mag`` follow the model's own (before the Monte Carlo
        mode's), as in ``models.csv``. With ``draws``, the column's error (``e_NAME`` or
        ``NAME_error``) draws too.

    Returns
    -------
    pandas.DataFrame
        The input's index; the columns of ``models.csv`` as the command line writes them for a
        table (the row's ``line``, every column the model does not take, carried through
        unchanged, the reading of the type, then every result), and ``error``: empty for a
        modelled row, the reason for a refused one. ``line`` is the row's line in a CSV or TSV
        file, and for a table in memory the line it would have in a CSV file written from it
        with its header (its position plus 2). Whole-number results are ``Int64``, flags
        ``boolean``, both with ``<NA>`` on refused rows. Carried columns keep the input's values
        (a CSV or TSV file's as its text). A cell that is not UTF-8 (bytes, or a str with
        surrogate escapes) does what it does on the command line: a name, type or number
        refuses its row, a carried cell is carried; a text of the result holding such bytes is
        a str with surrogate escapes. With ``draws`` the columns that ``quelmar --draws N
        --csv`` adds to ``models.csv`` follow the model's own, with the same values:
        ``NAME_pP`` for each headline result NAME and percentile P (float64, NaN when no draw
        was modelled), the five ``share_...`` columns, and ``draws``, ``draws_not_modelled``
        and ``draws_not_modelled_REASON`` (``Int64``); a refused row has them all missing.

    Raises
    ------
    ValueError
        When the header lacks a column the model needs or names one twice, or the file is of
        no format it reads; with ``draws``, for a setting out of its range, two columns giving
        the same error, or a draw setting given without ``draws``. A row's negative or
        non-numeric error refuses that row, with its reason in ``error``.
    TypeError
        When a column where a number belongs holds dates, time spans, flags or complex numbers
        (named with its dtype), or an argument is of the wrong kind.
    StarError
        With ``errors="raise"``, for the first refused row.

    Examples
    --------
    >>> import pandas as pd
    >>> stars = pd.DataFrame({"hip": [91262, 677], "parallax_mas": [130.23, 33.62],
    ...                       "vmag": [0.03, 2.07], "sptype": ["A0Va", "B8IVpMnHg"]})
    >>> models = quelmar.model_table(stars)
    >>> models[["hip", "luminosity_mass_radius.mass_Msun", "error"]]   # doctest: +SKIP
    """
    drawing = _arguments.draws(draws, seed, percentiles, distance_prior, subtype_error)
    extinction = _arguments.table_extinction(extinction)
    return _model(table, structure, chemistry, errors, threads, 2, drawing, extinction)


def model_part(part, start, structure, chemistry, errors, threads, drawing=None,
               extinction=None):
    """One part of a larger table in memory whose first row is the larger table's row start
    (from 0): its ``line`` and the ``line N`` names of its unnamed rows are the larger
    table's. drawing: the Monte Carlo mode's settings as _arguments.draws gives them;
    extinction as _arguments.table_extinction gives it."""
    return _model(part, structure, chemistry, errors, threads, start + 2, drawing, extinction)


def _model(table, structure, chemistry, errors, threads, first_line, drawing, extinction=None):
    if errors not in ("skip", "raise"):
        raise ValueError("errors is 'skip' or 'raise'")
    threads = _arguments.threads(threads)
    structure = _arguments.number("structure", 3 if structure is None else structure)
    if not isinstance(chemistry, str):
        raise TypeError("a table's chemistry is a preset's name ('population I', "
                        f"'helium-rich'), not {_arguments.excerpt(chemistry)}; a row's own "
                        "stands in its chemistry column")
    if _is_text_table(table):
        # A CSV or TSV file is read by the command line's own table reader, in the engine,
        # which hands its carried columns on as their text.
        result = _engine.modeltablefile(os.fspath(table), structure, chemistry, threads,
                                        drawing, extinction)
        header, _, _, _ = _engine.tablelayout(result["names"], drawing, extinction)
        index = pd.RangeIndex(len(result["modelled"]))
        frame = None
    else:
        frame = _as_frame(table)
        # A column named by bytes is named by them in the table, as a file's header would be.
        names = [c if isinstance(c, (str, bytes)) else str(c) for c in frame.columns]
        header, _, _, numbers = _engine.tablelayout(names, drawing, extinction)
        _check_number_columns(frame, numbers)
        columns = [_cells(frame.iloc[:, i]) for i in range(len(names))]
        result = _engine.modeltable(names, columns, structure, chemistry, threads, first_line,
                                    drawing, extinction)
        index = frame.index
    modelled = result["modelled"]
    reasons = result["reasons"]
    if errors == "raise" and not modelled.all():
        from . import StarError

        row = int(np.flatnonzero(~modelled)[0])
        path = os.fspath(table) if isinstance(table, (str, os.PathLike)) else None
        line = int(result["lines"][row])
        text = f"{path if path else 'row'}:{line}: {reasons[row]}"
        raise StarError(reasons[row], file=path, line=line, text=text)
    columns_out = {}
    for name, source, kind, values in zip(header, result["sources"], result["kinds"],
                                          result["columns"]):
        if source >= 0:
            # A carried column: the input's own values, of the input's own type.
            columns_out[name] = values if frame is None else frame.iloc[:, source].to_numpy()
        elif kind == _INT:
            # Whole numbers and flags with <NA> where a row has none (a refused row).
            columns_out[name] = pd.arrays.IntegerArray(*values)
        elif kind == _BOOL:
            columns_out[name] = pd.arrays.BooleanArray(*values)
        else:
            # float64, or an object array of str.
            columns_out[name] = values
    columns_out["error"] = reasons
    return pd.DataFrame(columns_out, index=index, copy=False)
