"""The result of modelling one star: the JSON export's model object as attributes."""

import html
import json

from . import _engine

try:
    import pandas as _pd
except ImportError:  # pragma: no cover - the tests run with pandas
    _pd = None
try:
    import numpy as _np
except ImportError:  # pragma: no cover
    _np = None

from . import _interpreter as _engine_interpreter


def _frame(rows):
    """A list of JSON row objects as a DataFrame; without pandas, an ImportError that says which
    interpreter the module was built for, never a value of another kind."""
    if _pd is None:
        raise ImportError(_engine_interpreter.missing("pandas", "a star's tables are DataFrames"))
    return _pd.DataFrame.from_records(rows, columns=list(rows[0]) if rows else None)


def _wrap(value):
    if isinstance(value, dict):
        return Group(value)
    if isinstance(value, list) and value and isinstance(value[0], dict):
        return _frame(value)
    return value


class Group:
    """A read-only view of one object of the JSON export: its keys as attributes.

    Examples
    --------
    >>> sun = quelmar.model(name="Sun", distance=1, distance_unit="au",
    ...                     magnitude=-26.74, type="G2 V")
    >>> sun.luminosity_mass_radius.mass_Msun           # doctest: +SKIP
    0.99955...
    >>> sun.luminosity_mass_radius["radius_Rsun"]      # doctest: +SKIP
    0.99579...
    """

    __slots__ = ("_data",)

    def __init__(self, data):
        object.__setattr__(self, "_data", data)

    def __getattr__(self, name):
        try:
            return _wrap(self._data[name])
        except KeyError:
            raise AttributeError(name) from None

    def __setattr__(self, name, value):
        raise AttributeError("a model's results are read-only")

    def __getitem__(self, key):
        return _wrap(self._data[key])

    def __contains__(self, key):
        return key in self._data

    def __iter__(self):
        return iter(self._data)

    def keys(self):
        """The keys of this object, in the export's order."""
        return self._data.keys()

    def __dir__(self):
        return list(self._data)

    def to_dict(self):
        """A deep copy of this object as plain dicts and lists."""
        return json.loads(json.dumps(self._data))

    def __repr__(self):
        inner = ", ".join(f"{k}={self._data[k]!r}" for k in list(self._data)[:4])
        more = ", ..." if len(self._data) > 4 else ""
        return f"Group({inner}{more})"

    def __reduce__(self):
        return (Group, (self._data,))


# The key results of the compact notebook view: (label, path in the model object). A path that
# the export no longer has is left out of the view rather than failing it.
_SUMMARY = (
    ("L / Lsun", ("luminosity_mass_radius", "luminosity_Lsun")),
    ("M / Msun", ("luminosity_mass_radius", "mass_Msun")),
    ("R / Rsun", ("luminosity_mass_radius", "radius_Rsun")),
    ("T surface / K", ("input", "surface_temperature_K")),
    ("Lpp (Chiu, screened) / Lsun", ("fusion_luminosities", "pp_chiu_screened_Lsun")),
)


def _lookup(data, path):
    for key in path:
        if not isinstance(data, dict) or key not in data:
            return None
        data = data[key]
    return data


class StarModel:
    """One modelled star: every result of the JSON export as an attribute.

    The attributes are the members of the JSON export's model object (``docs/json.md``), under
    the same names, units at the end of each: nested objects (``input``,
    ``luminosity_mass_radius``, ``diagnosis``, ...) are read-only groups with attributes of
    their own, ``profile`` (and ``light_curve``, for a supernova progenitor) are pandas
    DataFrames, JSON ``null`` is ``None``. Every number is the double the engine computed,
    bit for bit the one ``quelmar --json`` writes.

    Attributes
    ----------
    type_reading : dict
        How the spectral type was read: ``given``, ``letter``, ``subtype``, ``class``,
        ``class_code``, ``note`` (``"exact"``, ``"range mean"``, ...).
    source : tuple or None
        ``(file, line)`` of the star's ``[[star]]`` table for a star read from a star file.
    draws : pandas.DataFrame or None
        With ``quelmar.model(..., draws=N)``: one row per draw, in draw order, the values drawn
        (the distance under its unit's column name, ``parallax_mas``, ``distance_pc``, ...,
        ``magnitude``, for a star given an extinction ``a_v`` as drawn and held at 0,
        ``type_subtype``, ``type_class_code``), ``reason`` (``"modelled"`` or why
        the draw was not: ``"parallax"``, ``"distance"``, ``"subtype"``, ``"refused"``), and the
        draw's 21 headline results and five flags under the summary's names (NaN and <NA> for
        a draw not modelled). None without draws.
    percentiles : pandas.DataFrame or None
        The percentiles of the modelled draws: one row per headline result (its models.csv
        column name), one column per percentile (``p16``, ``p50``, ``p84``), the values
        ``model_table(..., draws=N)`` gives for the same star.
    draw_summary : dict or None
        The whole summary under the columns ``model_table(..., draws=N)`` adds (``NAME_pP``,
        ``share_supernova_progenitor``, ..., ``draws``, ``draws_not_modelled``,
        ``draws_not_modelled_REASON``), the same values.

    Examples
    --------
    >>> vega = quelmar.model(name="Vega", distance=25, magnitude=-0.03, type="A0 V",
    ...                      chemistry=dict(fit="metals", Z=0.02))
    >>> vega.luminosity_mass_radius.luminosity_Lsun   # doctest: +SKIP
    54.9...
    >>> vega.profile[["r_R", "temperature_K"]].head(2)  # doctest: +SKIP
    >>> print(vega.report()[:60])                       # doctest: +SKIP
    """

    __slots__ = ("_star", "_doc", "type_reading", "source", "_drawn")

    def __init__(self, star, type_reading=None, source=None):
        self._star = star
        self._doc = None
        self.type_reading = type_reading
        self.source = source
        self._drawn = None

    @property
    def draws(self):
        """The star's draws, one row per draw (None without draws)."""
        d = self._drawn
        if d is None:
            return None
        reasons = _np.array(d["reason_names"], dtype=object)[d["reason"]]
        columns = {d["distance_column"]: d["distance"], "magnitude": d["magnitude"]}
        if "extinction" in d:
            columns["a_v"] = d["extinction"]
        columns.update({"type_subtype": d["subtype"], "type_class_code": d["class_code"],
                        "reason": reasons})
        for name, values in zip(d["quantity_names"], d["quantities"]):
            columns[name] = values
        not_modelled = reasons != "modelled"
        for name, values in zip(d["flag_names"], d["flags"]):
            columns[name] = _pd.arrays.BooleanArray(values, not_modelled)
        return _pd.DataFrame(columns, index=_pd.RangeIndex(len(reasons), name="draw"))

    @property
    def percentiles(self):
        """The percentiles of the modelled draws, a result a row (None without draws)."""
        d = self._drawn
        if d is None:
            return None
        return _pd.DataFrame(d["percentiles"], index=d["quantity_names"],
                             columns=d["percentile_names"])

    @property
    def draw_summary(self):
        """The summary under model_table's draw columns (None without draws)."""
        d = self._drawn
        if d is None:
            return None
        return dict(zip(d["summary_columns"], d["summary_values"]))

    def _model(self):
        if self._doc is None:
            self._doc = json.loads(self._star.json())["models"][0]
        return self._doc

    def __getattr__(self, name):
        if name.startswith("_"):
            raise AttributeError(name)
        data = self._model()
        if name in data:
            return _wrap(data[name])
        raise AttributeError(f"a model has no result named {name!r}")

    def __dir__(self):
        return sorted(set(object.__dir__(self)) | set(self._model()) | {"light_curve"})

    @property
    def light_curve(self):
        """The supernova light curve as a DataFrame, or None for a star that is no progenitor."""
        supernova = self._model().get("supernova")
        if not supernova:
            return None
        return _frame(supernova["light_curve"])

    def to_dict(self):
        """The model as the JSON export's model object: plain dicts, lists and numbers.

        Examples
        --------
        >>> d = quelmar.model(name="Sun", distance=1, distance_unit="au",
        ...                   magnitude=-26.74, type="G2 V").to_dict()
        >>> d["diagnosis"]["code"]                         # doctest: +SKIP
        'underluminous'
        """
        return json.loads(self._star.json())["models"][0]

    def to_json(self):
        """The JSON document of this star's run, exactly as ``quelmar --json`` writes it."""
        return self._star.json()

    def report(self, file=None):
        """The star's report, as the star files' face writes it to ``file``.

        The header names ``file`` as the report's name: by default ``NAME.txt``, the name
        ``quelmar --report-dir DIR`` gives the star's report inside DIR (the name made safe for
        a file name); ``quelmar -o FILE star.toml`` writes the same text to FILE for
        ``report(FILE)``, and ``--report-dir DIR`` for ``report("DIR/NAME.txt")``. The second
        line is the date and time of this call. Bytes of a name that are not UTF-8 come back as
        surrogate escapes, so ``text.encode("utf-8", "surrogateescape")`` gives the file's
        bytes.

        Examples
        --------
        >>> text = sun.report("reports/Sun.txt")          # doctest: +SKIP
        >>> text.splitlines()[0]                            # doctest: +SKIP
        'QUELMAR : Main Sequence Modeling. Report_File = reports/Sun.txt.'
        """
        if file is None:
            file = self._star.reportname()
        return self._star.report(str(file)).decode("utf-8", "surrogateescape")

    def __reduce__(self):
        # A star's draws travel as the engine gave them; the star itself is computed again.
        return (_restore, (self._star.description(), self.type_reading, self.source,
                           self._drawn))

    def __repr__(self):
        m = self._model()
        lmr = m.get("luminosity_mass_radius", {})
        words = _lookup(m, ("diagnosis", "code"))
        return (
            f"<StarModel {m.get('name')!r}: L={lmr.get('luminosity_Lsun')!r} Lsun, "
            f"M={lmr.get('mass_Msun')!r} Msun, R={lmr.get('radius_Rsun')!r} Rsun, {words}>"
        )

    def _repr_html_(self):
        m = self._model()
        cells = []
        for label, path in _SUMMARY:
            value = _lookup(m, path)
            if isinstance(value, float):
                cells.append(f"<tr><th>{label}</th><td>{value:.6g}</td></tr>")
        verdict = _lookup(m, ("diagnosis", "text")) or ""
        spectral = _lookup(m, ("input",)) or {}
        typetext = "{}{} {}".format(
            spectral.get("spectral_letter", ""),
            spectral.get("spectral_subtype", ""),
            spectral.get("luminosity_class", ""),
        ).strip()
        progenitor = (
            "<p>Type II supernova progenitor.</p>" if m.get("progenitor") else ""
        )
        return (
            f"<div><b>{html.escape(str(m.get('name')))}</b> {html.escape(typetext)}"
            f"<table>{''.join(cells)}</table>"
            f"<p>{html.escape(verdict)}</p>{progenitor}</div>"
        )


def _restore(description, type_reading, source, drawn=None):
    star = StarModel(_engine.fromdescription(description), type_reading, source)
    star._drawn = drawn
    return star
