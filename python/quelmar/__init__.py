"""QUELMAR in Python: model main-sequence stars from a notebook cell or a whole catalogue.

Every number comes from QUELMAR's C++ engine, the same doubles the command line writes to
its JSON export; this package only hands them over as Python objects and pandas tables.

Examples
--------
>>> import quelmar
>>> sun = quelmar.model(name="Sun", distance=1, distance_unit="au",
...                     magnitude=-26.74, type="G2 V")
>>> sun.luminosity_mass_radius.mass_Msun              # doctest: +SKIP
0.9995...
"""

import os

from . import _arguments, _engine, _interpreter
from ._model import Group, StarModel

_interpreter.check()

__all__ = [
    "Group",
    "StarError",
    "StarModel",
    "model",
    "model_table",
    "read_starfile",
    "run",
]

__version__ = _engine.version

_UNITS = ("ly", "pc", "parallax_arcsec", "parallax_mas", "au")


class StarError(ValueError):
    """A star QUELMAR refuses, with the same words as the command line.

    Attributes
    ----------
    file, line, column : str, int, int or None
        Where the refused star stands, for a star file (``None`` for a call's arguments).
    field : str or None
        The field at fault for a call's arguments (``"type"``, ``"chemistry.X"``, ...).
    message : str
        The reason in words.
    errors : list of StarError
        Every refusal found; the exception itself is the first of them.

    Examples
    --------
    >>> try:
    ...     quelmar.model(name="X", distance=-1, magnitude=1, type="G2 V")
    ... except quelmar.StarError as e:
    ...     print(e.field, e.message)                   # doctest: +SKIP
    distance ...
    """

    def __init__(self, message, file=None, line=None, column=None, field=None, text=None,
                 errors=None):
        self.message = message
        self.file = file
        self.line = line
        self.column = column
        self.field = field
        self.errors = errors if errors is not None else [self]
        if text is None:
            text = f"{field}: {message}" if field else message
        if len(self.errors) > 1:
            text += f" (and {len(self.errors) - 1} more)"
        super().__init__(text)

    def __reduce__(self):
        return (_starerror, (self.message, self.file, self.line, self.column, self.field,
                             str(self), self.errors))


def _starerror(message, file, line, column, field, text, errors):
    e = StarError.__new__(StarError)
    e.message, e.file, e.line, e.column, e.field = message, file, line, column, field
    e.errors = errors
    ValueError.__init__(e, text)
    return e


# The keys of a chemistry dict, in lower case, and how each is written.
_OWN = {"x": "X", "y": "Y", "cno": "CNO"}
_FITTED = {"fit": "fit", "z": "Z"}
_OWN_FORM = "a chemistry of your own is dict(X=..., Y=..., CNO=...)"
_FITTED_FORM = "a fitted chemistry is dict(fit='metals'|'iron'|'U-238', Z=...)"


def _chemistry_fields(chemistry):
    if isinstance(chemistry, str):
        return {"chemistry": "preset", "preset": chemistry}
    if isinstance(chemistry, dict):
        keys = {str(k).lower(): (k, v) for k, v in chemistry.items()}
        wanted, form = (_FITTED, _FITTED_FORM) if "fit" in keys else (_OWN, _OWN_FORM)
        for key, (given, _) in keys.items():
            if key not in wanted:
                raise ValueError(f"chemistry has a key {_arguments.excerpt(given)} that it does "
                                 f"not take: {form}")
        for key, written in wanted.items():
            if key not in keys:
                raise ValueError(f"chemistry lacks {written}: {form}")
        value = {key: v for key, (_, v) in keys.items()}
        if "fit" in keys:
            return {"chemistry": "fit", "fit": str(value["fit"]),
                    "z": _arguments.number("chemistry Z", value["z"])}
        return {"chemistry": "custom",
                **{key: _arguments.number(f"chemistry {written}", value[key])
                   for key, written in _OWN.items()}}
    raise TypeError("chemistry is a name ('population I', 'helium-rich') or a dict")


def _fields(name, distance, distance_unit, magnitude, type, structure, chemistry,
            extinction=None):
    if distance_unit not in _UNITS:
        raise ValueError(f"distance_unit must be one of {', '.join(map(repr, _UNITS))}, "
                         f"not {distance_unit!r}")
    # A name or type given as bytes is handed on as its bytes, to be read as UTF-8.
    fields = {"name": "" if name is None else name if isinstance(name, bytes) else str(name),
              "nameblanks": True, "unit": distance_unit,
              "structure": _arguments.number("structure", structure)}
    if distance is not None:
        fields["distance"] = _arguments.number("distance", distance)
    if magnitude is not None:
        fields["magnitude"] = _arguments.number("magnitude", magnitude)
    if type is not None:
        fields["type"] = type if isinstance(type, bytes) else str(type)
    if extinction is not None:
        # Checked by the engine as a star file's A_V is: a negative or NaN one refuses the star.
        fields["extinction"] = _arguments.number("extinction", extinction)
    fields.update(_chemistry_fields(chemistry))
    return fields


def _described(fields):
    star, refusals, reading = _engine.describe(fields)
    if star is None:
        errors = [StarError(message, field=field) for field, message in refusals]
        first = errors[0]
        raise StarError(first.message, field=first.field, errors=errors)
    return StarModel(star, reading)


def model(name, distance=None, distance_unit="ly", magnitude=None, type=None, structure=3,
          chemistry="population I", *, extinction=None, parallax_error=None,
          distance_error=None, magnitude_error=None, extinction_error=None, draws=None,
          seed=None, percentiles=None, distance_prior=None, subtype_error=None):
    """Model one star from what can be observed of it.

    The star is read by the same rules as a star file or a catalogue row and computed by the
    engine; the result holds every value of the JSON export.

    Parameters
    ----------
    name : str
        The star's name: UTF-8, blanks allowed, at most 49 bytes (a name that is not UTF-8,
        as bytes or surrogate escapes, is refused as the command line refuses it).
    distance : float
        The distance, in ``distance_unit``.
    distance_unit : {"ly", "pc", "parallax_arcsec", "parallax_mas", "au"}
        Light-years (the default), parsecs, parallax in arc-seconds or milli-arc-seconds, or
        astronomical units.
    magnitude : float
        Apparent visual magnitude m.
    type : str
        Spectral type in MK notation: ``"G2 V"``, ``"K0III"``, ``"F3/5V"``, ...
    structure : {3, 1.5, 3.5}
        Polytropic index n of the structure.
    chemistry : str or dict
        ``"population I"`` (the default) or ``"helium-rich"``; ``dict(X=..., Y=..., CNO=...)``
        for a composition of your own; ``dict(fit="metals", Z=...)`` (or ``"iron"``,
        ``"U-238"``) to fit the mean molecular weight to the observed luminosity.
    extinction : float, optional
        The interstellar extinction A_V, mag, taken off ``magnitude`` before the absolute
        magnitude is formed, as a star file's ``extinction = { A_V = ... }``: 0 or more and
        finite, else the star is refused (field ``"extinction"``). With it the model's
        ``extinction`` group holds ``visual_magnitude_observed_mag``, ``A_V_mag`` and
        ``visual_magnitude_corrected_mag``, and the report names the extinction.
    parallax_error, distance_error : float, optional
        The 1-sigma error of the distance, in ``distance_unit``: ``parallax_error`` for a
        parallax, ``distance_error`` for any unit. Read only with ``draws``; 0 or None: exact.
    magnitude_error : float, optional
        The 1-sigma error of the magnitude, mag. Read only with ``draws``.
    extinction_error : float, optional
        The 1-sigma error of ``extinction``, mag. Read only with ``draws``; a draw below 0 is
        held at 0.
    draws : int, optional
        The Monte Carlo mode (``quelmar --draws N``): the star is also drawn N times (1 to
        10,000,000) from its errors, each draw modelled as the star alone.
    seed, percentiles, distance_prior, subtype_error
        As for :func:`quelmar.model_table`; the same star gives the same draws there and here.

    Returns
    -------
    StarModel
        With ``draws``, also ``draws`` (a DataFrame, one row per draw), ``percentiles`` and
        ``draw_summary``; see :class:`StarModel`.

    Raises
    ------
    StarError
        When the star is refused; ``errors`` lists every refusal with its field.
    ValueError
        With ``draws``: an error that is negative or not a number, a setting out of its range,
        or an error or draw setting given without ``draws`` (or ``parallax_error`` for a
        distance that is no parallax), each in one line.
    TypeError
        When ``distance``, ``magnitude``, ``structure`` or a chemistry number is no real
        number (a bool, a text, a complex number, a date).
    ValueError
        When ``distance_unit`` is unknown, or a chemistry dict has a key it does not take or
        lacks one it needs (the message names the key).

    Examples
    --------
    >>> sirius = quelmar.model(name="Sirius A", distance=2.64, distance_unit="pc",
    ...                        magnitude=-1.46, type="A1 V")
    >>> sirius.luminosity_mass_radius.radius_Rsun      # doctest: +SKIP
    >>> sirius.profile.plot(x="r_R", y="density_kg_m3")  # doctest: +SKIP
    >>> sirius = quelmar.model(name="Sirius A", distance=379.21, distance_unit="parallax_mas",
    ...                        parallax_error=1.58, magnitude=-1.46, magnitude_error=0.01,
    ...                        type="A1 V", draws=1000, seed=1)
    >>> sirius.percentiles.loc["luminosity_mass_radius.luminosity_Lsun"]  # doctest: +SKIP
    """
    fields = _fields(name, distance, distance_unit, magnitude, type, structure, chemistry,
                     extinction)
    errors = {"parallax_error": parallax_error, "distance_error": distance_error,
              "magnitude_error": magnitude_error, "extinction_error": extinction_error}
    drawing = _arguments.draws(draws, seed, percentiles, distance_prior, subtype_error)
    if drawing is None:
        for key, value in errors.items():
            if value is not None:
                raise ValueError(f"{key} applies with draws=N, and it is not given")
        return _described(fields)
    if parallax_error is not None and not distance_unit.startswith("parallax"):
        raise ValueError(f"parallax_error is the error of a parallax, and the distance is in "
                         f"{distance_unit!r}: give distance_error")
    if parallax_error is not None and distance_error is not None:
        raise ValueError("parallax_error and distance_error both give the distance's error")
    distance_err = parallax_error if parallax_error is not None else distance_error
    distance_err = _arguments.number("the distance's error", distance_err)
    magnitude_err = _arguments.number("magnitude_error", magnitude_error)
    extinction_err = _arguments.number("extinction_error", extinction_error)
    if extinction_err is not None and extinction is None:
        raise ValueError("extinction_error is the error of the extinction, and none is given")
    star = _described(fields)
    drawn = _engine.drawstar(fields, 0.0 if distance_err is None else distance_err,
                             0.0 if magnitude_err is None else magnitude_err,
                             0.0 if extinction_err is None else extinction_err, drawing)
    if drawn["refusals"]:
        # The engine refused the star as given for its draws: as the single model would be.
        errors = [StarError(message, field=field) for field, message in drawn["refusals"]]
        raise StarError(errors[0].message, field=errors[0].field, errors=errors)
    star._drawn = drawn
    return star


def run(stars, file="quelmar.txt"):
    """The report of one run of up to three stars, as the dialogue writes it.

    Parameters
    ----------
    stars : sequence of StarModel or dict
        One to three stars, each a result of :func:`model` (or :func:`read_starfile`) or a
        dict of :func:`model`'s keyword arguments; they become models 0, 1 and 2 of the run.
    file : str
        The report file's name the header names (``quelmar.txt``, as the dialogue's).

    Returns
    -------
    str
        The report's text, identical to the dialogue's ``quelmar.txt`` for the same answers
        but for its second line, the date and time of this call.

    Examples
    --------
    >>> text = quelmar.run([dict(name="Sun_n3", distance=1, distance_unit="au",
    ...                          magnitude=-26.74, type="G2 V", structure=3),
    ...                     dict(name="Sun_n1.5", distance=1, distance_unit="au",
    ...                          magnitude=-26.74, type="G2 V", structure=1.5)])
    >>> text.splitlines()[2]                           # doctest: +SKIP
    '2 models processed in this run, 0-1.'
    """
    handles = []
    for s in stars:
        if isinstance(s, dict):
            s = model(**s)
        if not isinstance(s, StarModel):
            raise TypeError("run() takes StarModel results or dicts of model() arguments")
        handles.append(s._star)
    report, _ = _engine.run(handles, str(file))
    return report.decode("utf-8", "surrogateescape")


def read_starfile(path, threads=None):
    """Read and model every star of a star file (TOML ``[[star]]`` tables).

    Parameters
    ----------
    path : str or os.PathLike
        The star file.
    threads : int, optional
        Threads that compute the stars, 1 to 1024 as the command line's ``--jobs`` (default
        None: one per usable core); anything else raises TypeError or ValueError.

    Returns
    -------
    list of StarModel
        One per star, in file order; ``source`` holds each star's file and line.

    Raises
    ------
    StarError
        When the file has an error: the first one, with ``file``, ``line``, ``column`` and
        ``message`` as the command line prints them (``str(e)`` is its ``FILE:LINE:COLUMN:
        message`` line), and every one in ``errors``. Nothing is modelled then.

    Examples
    --------
    >>> stars = quelmar.read_starfile("examples/stars.toml")   # doctest: +SKIP
    >>> [s.name for s in stars][:2]                           # doctest: +SKIP
    ['Sun', 'Sirius_A_Alpha_CMa']
    """
    stars, errors = _engine.readstarfile(os.fspath(path), _arguments.threads(threads))
    if errors:
        all_errors = [StarError(m, file=f, line=ln or None, column=col or None, text=t)
                      for f, ln, col, m, t in errors]
        first = all_errors[0]
        raise StarError(first.message, file=first.file, line=first.line, column=first.column,
                        text=str(first), errors=all_errors)
    return [StarModel(star, None, (f, line)) for star, f, line in stars]


try:
    from ._table import model_table
except ImportError as _missing:  # pragma: no cover - the tests run with pandas
    _why = str(_missing)

    def model_table(*args, **kwargs):
        """Model every row of a catalogue (this needs pandas and numpy)."""
        raise ImportError(f"quelmar.model_table needs pandas and numpy: {_why}")


def __getattr__(name):
    # quelmar.dask imports Dask, so it is loaded on first use rather than with the package.
    if name == "dask":
        import importlib

        return importlib.import_module(".dask", __name__)
    raise AttributeError(f"module 'quelmar' has no attribute {name!r}")
