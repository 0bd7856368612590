"""Catalogues: a table of stars in, a DataFrame of models out, one row per input row."""

import functools
import os
import pathlib

import numpy as np
import pandas as pd

from . import _engine

# The kinds of an output column, as the engine's table door parses its cells.
_FLOAT, _TEXT, _INT, _BOOL = 0, 1, 2, 3


def _cells(series):
    """A column as the text cells a catalogue file would hold: numbers in their shortest exact
    form (they read back as the same double), a missing value as an empty cell. A float64 or
    int64 column is handed over as its array, whose texts the engine forms."""
    values = series.to_numpy()
    if values.dtype in (np.float64, np.int64):
        # The engine writes these texts itself, as numpy would (a test holds them to numpy's).
        return np.ascontiguousarray(values)
    if values.dtype.kind == "f":
        text = values.astype(str)
        text[np.isnan(values)] = ""
        return text.tolist()
    if values.dtype.kind in "iu":
        return values.astype(str).tolist()
    if values.dtype.kind == "b":
        return ["true" if v else "false" for v in values]
    cells = values.tolist()
    if all(type(v) is str for v in cells):
        return cells
    out = []
    for v in cells:
        if v is None or v is pd.NA or (isinstance(v, float) and v != v):
            out.append("")
        elif isinstance(v, bytes):
            out.append(v.decode("utf-8", "surrogateescape"))
        elif isinstance(v, float):
            out.append(repr(v))
        else:
            out.append(str(v))
    return out


def _flatten(doc, prefix="", into=None):
    into = {} if into is None else into
    for key, value in doc.items():
        if isinstance(value, dict):
            _flatten(value, f"{prefix}{key}.", into)
        elif not isinstance(value, list):
            into[prefix + key] = value
    return into


# Reference stars that between them fill every column: a dwarf, a fitted mu, a fractional
# subtype and a supernova progenitor. Their values give each output column its kind.
_REFERENCES = pd.DataFrame({
    "name": ["Sun", "Vega", "Proxima", "Rigel"],
    "distance_ly": ["1.5813953488372092e-05", "25", "4.2", "900"],
    "magnitude": ["-26.74", "-0.03", "11.05", "0.12"],
    "type": ["G2 V", "A0 V", "M5.5 V", "B8 Ia"],
    "chemistry": ["population I", "population I", "population I", "population I"],
})


def _numeric(cell):
    try:
        float(cell)
        return True
    except ValueError:
        return False


@functools.lru_cache(maxsize=None)
def _kinds():
    """Each output column's kind, by name: from the JSON export's types where the column is a
    value of the model object, else from what the reference rows hold in it."""
    from . import model

    names = list(_REFERENCES.columns)
    header, _ = _engine.tablelayout(names)
    result = _engine.modeltable(names, [_cells(_REFERENCES[c]) for c in names],
                                [_TEXT] * len(header), 3.0, "population I", 1)
    json_types = {}
    references = [
        model(row.name, distance=float(row.distance_ly), magnitude=float(row.magnitude),
              type=row.type)
        for row in _REFERENCES.itertuples()
    ] + [model("Vega", distance=25, magnitude=-0.03, type="A0 V",
               chemistry=dict(fit="metals", Z=0.02))]
    for star in references:
        for path, value in _flatten(star.to_dict()).items():
            if value is not None:
                json_types.setdefault(path, type(value))
    kinds = {}
    for name, column in zip(header, result["columns"]):
        t = json_types.get(name)
        if t is not None:
            kinds[name] = {bool: _BOOL, int: _INT, float: _FLOAT}.get(t, _TEXT)
            continue
        cells = [c for c in column if c != ""]
        if cells and all(_numeric(c) for c in cells):
            integral = all(c.lstrip("-").isdigit() for c in cells)
            kinds[name] = _INT if integral else _FLOAT
        else:
            kinds[name] = _TEXT
    return kinds


def _is_text_table(table):
    return isinstance(table, (str, os.PathLike)) and \
        pathlib.Path(os.fspath(table)).suffix.lower() in (".csv", ".tsv", ".txt")


def _read_path(path):
    """A FITS or VOTable file as a DataFrame, through astropy (CSV and TSV files are read by
    the engine itself)."""
    try:
        from astropy.table import Table
    except ImportError as e:  # pragma: no cover - astropy is installed with the tests
        raise ImportError(f"reading {path} needs astropy (Debian's python3-astropy)") from e
    return _from_astropy(Table.read(path))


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


def model_table(table, structure=3, chemistry="population I", errors="skip", threads=None):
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
        Threads that model the rows (default: one per usable core).

    Returns
    -------
    pandas.DataFrame
        The input's index; the columns of ``models.csv`` as the command line writes them for a
        table (the row's ``line``, every column the model does not take, carried through
        unchanged, the reading of the type, then every result), and ``error``: empty for a
        modelled row, the reason for a refused one. ``line`` is the row's line in a CSV or TSV
        file, and for a table in memory the line it would have in a CSV file written from it
        with its header (its position plus 2). Whole-number results are ``Int64``, flags ``boolean``,
        both with ``<NA>`` on refused rows. Carried columns keep the input's values (a CSV or
        TSV file's as its text).

    Raises
    ------
    ValueError
        When the header lacks a column the model needs or names one twice.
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
    if errors not in ("skip", "raise"):
        raise ValueError("errors is 'skip' or 'raise'")
    kinds = _kinds()
    if threads is None:
        threads = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else 0
    if _is_text_table(table):
        # A CSV or TSV file is read by the command line's own table reader, in the engine.
        result = _engine.modeltablefile(os.fspath(table), kinds, float(structure),
                                        str(chemistry), int(threads))
        header, _ = _engine.tablelayout(result["names"])
        inputs = result["inputs"]
        index = pd.RangeIndex(len(result["modelled"]))

        def carried(source):
            return np.array(inputs[source], dtype=object)
    else:
        frame = _as_frame(table)
        names = [str(c) for c in frame.columns]
        header, _ = _engine.tablelayout(names)
        columns = [_cells(frame.iloc[:, i]) for i in range(len(names))]
        result = _engine.modeltable(names, columns, [kinds.get(h, _TEXT) for h in header],
                                    float(structure), str(chemistry), int(threads))
        index = frame.index

        def carried(source):
            return frame.iloc[:, source].to_numpy()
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
    for position, name in enumerate(header):
        source = result["sources"][position]
        if source >= 0:
            # A carried column: the input's own values, of the input's own type.
            columns_out[name] = carried(source)
            continue
        kind = kinds.get(name, _TEXT)
        values = result["columns"][position]
        if kind in (_INT, _BOOL):
            # Whole numbers and flags with <NA> where a row has none (a refused row).
            missing = np.isnan(values)
            known = np.where(missing, 0, values)
            if kind == _INT:
                columns_out[name] = pd.arrays.IntegerArray(known.astype(np.int64), missing)
            else:
                columns_out[name] = pd.arrays.BooleanArray(known != 0, missing)
        elif kind == _FLOAT:
            columns_out[name] = values
        else:
            columns_out[name] = np.array(values, dtype=object)
    columns_out["error"] = np.array(reasons, dtype=object)
    return pd.DataFrame(columns_out, index=index, columns=list(columns_out), copy=False)
