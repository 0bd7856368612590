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
