"""Which Python the engine was built for, and what is said when another one imports it."""

import os
import sys
import warnings

from . import _engine


def built_for():
    """The interpreter the engine was built for, as CMake found it."""
    return _engine.python_executable


def _same(a, b):
    try:
        return os.path.realpath(a) == os.path.realpath(b)
    except (OSError, TypeError, ValueError):
        return False


def missing(package, why):
    """The words for a package this interpreter lacks."""
    here = sys.executable or "this Python"
    if _same(here, built_for()):
        return f"{why}, and this Python ({here}) has no {package}: install it (Debian's python3-{package})"
    return (f"{why}, and this Python ({here}) has no {package}; quelmar was built for "
            f"{built_for()}, which has it with the packages the README names: run that one, "
            f"or configure the build with -DPython_EXECUTABLE={here}")


def check():
    """A warning when the engine is imported into another interpreter than its own: its packages
    (pandas, numpy, dask) are then that interpreter's, which may lack them."""
    here = sys.executable
    if here and built_for() and not _same(here, built_for()):
        warnings.warn(f"quelmar was built for {built_for()} and is imported into {here}: "
                      "the packages it uses (pandas, numpy, dask) are this Python's; run "
                      f"{built_for()}, or configure the build with -DPython_EXECUTABLE={here}",
                      RuntimeWarning, stacklevel=3)
