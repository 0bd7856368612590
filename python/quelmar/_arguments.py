"""The checks of a call's arguments made before any work, each refusal one plain line."""

import numbers

# The threads a call may ask for, as the command line's --jobs takes them.
_MOST_THREADS = 1024

# The most characters of a value a message quotes, as the command line quotes a cell.
_EXCERPT = 80


def excerpt(value):
    """repr(value), cut to at most 80 characters with "..." after a cut."""
    try:
        text = repr(value)
    except Exception:  # a value whose repr fails or is refused (an int of 5,000 digits)
        name = type(value).__name__
        return f"{'an' if name[:1] in 'aeiou' else 'a'} {name} too long to write out"
    return text if len(text) <= _EXCERPT else text[:_EXCERPT] + "..."


def threads(asked):
    """The threads asked for as the engine takes them (0: one per usable core, for None)."""
    if asked is None:
        return 0
    words = f"threads is a whole number from 1 to {_MOST_THREADS} (or None: one per usable " \
            f"core), not {excerpt(asked)}"
    if isinstance(asked, bool) or not isinstance(asked, numbers.Integral):
        raise TypeError(words)
    if not 1 <= asked <= _MOST_THREADS:
        raise ValueError(words)
    return int(asked)


def number(field, value):
    """A number argument as a float; None stays None (the engine refuses it as missing). A bool,
    a text or any other value that is not a real number is refused by its field's name."""
    if value is None:
        return None
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise TypeError(f"{field} is a number, not {excerpt(value)}")
    return float(value)


# The most draws of one star, and the largest seed, as the command line's --draws and --seed.
_MOST_DRAWS = 10_000_000
_MOST_SEED = 2**64 - 1


def _not_whole(value):
    return isinstance(value, bool) or not isinstance(value, numbers.Integral)


def draws(draws, seed=None, percentiles=None, distance_prior=None, subtype_error=None):
    """The Monte Carlo mode's settings as the engine takes them (None without draws). A setting
    given without draws, a draw count or seed that is no whole number in its range, or a
    percentile, prior or subtype error of the wrong kind is refused in one line; the engine
    refuses the values it cannot draw under in its own words."""
    settings = dict(seed=seed, percentiles=percentiles, distance_prior=distance_prior,
                    subtype_error=subtype_error)
    if draws is None:
        for name, value in settings.items():
            if value is not None:
                raise ValueError(f"{name} applies with draws=N, and it is not given")
        return None
    if _not_whole(draws) or not 1 <= draws <= _MOST_DRAWS:
        words = f"draws is a whole number of draws from 1 to {_MOST_DRAWS}, not {excerpt(draws)}"
        raise (TypeError if _not_whole(draws) else ValueError)(words)
    if seed is not None and (_not_whole(seed) or not 0 <= seed <= _MOST_SEED):
        words = f"seed is a whole number from 0 to {_MOST_SEED}, not {excerpt(seed)}"
        raise (TypeError if _not_whole(seed) else ValueError)(words)
    if percentiles is not None:
        if isinstance(percentiles, (str, bytes)) or not hasattr(percentiles, "__iter__"):
            raise TypeError(f"percentiles is a list of numbers from 0 to 100, not "
                            f"{excerpt(percentiles)}")
        percentiles = [number("a percentile", p) for p in percentiles]
    if distance_prior is not None and not isinstance(distance_prior, str):
        raise TypeError(f"distance_prior is 'none', 'edsd' or 'edsd:L', not "
                        f"{excerpt(distance_prior)}")
    return {"draws": int(draws), "seed": None if seed is None else int(seed),
            "percentiles": percentiles, "prior": distance_prior,
            "subtype_error": number("subtype_error", subtype_error)}


# The command line's words for an extinction it cannot take off the magnitude.
EXTINCTION_RULE = "extinction A_V must be a finite number, 0 or more"


def table_extinction(extinction):
    """A table's extinction= as the engine takes it: None; the name of the A_V column (a str or
    bytes, as a column is named); or an A_V in magnitudes for every row, a real number that is
    finite and 0 or more by the command line's rule (one line refuses any other)."""
    if extinction is None or isinstance(extinction, (str, bytes)):
        return extinction
    if isinstance(extinction, bool) or not isinstance(extinction, numbers.Real):
        raise TypeError(f"extinction is the name of a column of A_V or an A_V in magnitudes for "
                        f"every row, not {excerpt(extinction)}")
    value = float(extinction)
    if not (value >= 0 and value != float("inf")):
        raise ValueError(f"{EXTINCTION_RULE}, not {excerpt(extinction)}")
    return value
