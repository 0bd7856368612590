#!/usr/bin/env python3
"""Writes console sessions with extreme values into a folder, one NAME.in each: distances from
1e-300 to 1e300 in every unit, magnitudes up to +-1e300, also at the farthest and nearest
distances, the end subtypes of every letter for dwarfs and giants, every letter in every
structure at +-1e4, compositions at their edges, a megabyte token and binary bytes. The node engine must print and write exactly what the terminal program does for each.

A distance the program refuses (its light-years overflow or vanish) is asked again; the
terminal program decides which distances those are, and such sessions then answer 1."""
import os
import subprocess
import sys
import tempfile


def session(distance, name="Star", structure="0", magnitude="4.8", spectral="G\n2\n8",
            chemistry="1"):
    """One model's answers, then the end of the run and of the program."""
    return (f"2\n{distance}\n{name}\n{structure}\n{magnitude}\n{spectral}\n{chemistry}\n"
            "5\n1\n3\n").encode("latin-1")


def refused(native, answers):
    """Whether the terminal program refuses the session's first distance."""
    with tempfile.TemporaryDirectory() as work:
        run = subprocess.run([native], input=answers, cwd=work, capture_output=True, check=False)
    return b"is an illegal value. Try again." in run.stdout


DISTANCES = ["1e-300", "1e-250", "1e-200", "1e-150", "1e-100", "1e-50", "1", "1e50", "1e100",
             "1e150", "1e200", "1e250", "1e300"]
MAGNITUDES = ["-1e300", "-1e100", "-1e10", "-1e4", "-1e3", "-100", "100", "1e3", "1e4", "1e10",
              "1e100", "1e300"]


def distance_session(native, unit, value, **answers):
    """A session at the given distance, answering 1 light-year when the program refuses it."""
    first = session(f"{unit}\n{value}", **answers)
    if refused(native, first):
        return session(f"{unit}\n{value}\n1", **answers)
    return first


def sessions(native):
    for unit in "1234":
        for value in DISTANCES:
            yield f"distance_unit{unit}_{value}", distance_session(native, unit, value)
        # The structures n = 1.5 and 3.5 at both ends of the range.
        for value in ["1e-300", "1e300"]:
            for structure in "12":
                yield f"distance_unit{unit}_{value}_n{structure}", distance_session(
                    native, unit, value, structure=structure)
    for magnitude in MAGNITUDES:
        for structure in "012":
            yield f"magnitude_{magnitude}_n{structure}", session(
                "1\n10", structure=structure, magnitude=magnitude)
    # Magnitudes beyond any star at distances beyond any star's.
    for magnitude in ["-1e300", "1e300"]:
        for value in ["1e-300", "1e300"]:
            for structure in "012":
                yield f"magnitude_{magnitude}_ly{value}_n{structure}", distance_session(
                    native, "1", value, structure=structure, magnitude=magnitude)
    for distance, magnitude in [("4\n1", "-26.74"), ("2\n1e5", "-1e4"), ("3\n1e-300", "1e4")]:
        name = distance.replace("\n", "_")
        yield f"far_and_bright_{name}_{magnitude}", session(distance, magnitude=magnitude)
    for letter in "OBAFGKM":
        for subtype in ["0", "10"]:
            for klass in ["8", "3", "1"]:
                yield f"type_{letter}{subtype}_class{klass}", session(
                    "1\n10", spectral=f"{letter}\n{subtype}\n{klass}")
        # Every letter in every structure, as bright and as faint as a number allows.
        for structure in "012":
            for magnitude in ["-1e4", "1e4"]:
                yield f"type_{letter}5_n{structure}_{magnitude}", session(
                    "1\n10", structure=structure, magnitude=magnitude,
                    spectral=f"{letter}\n5\n8")
    compositions = {
        "x0": "3\n0\n0.98\n0.0089087",
        "y0": "3\n0.98\n0\n0.0089087",
        "x1": "3\n1\n0\n0",
        "fit_metals": "4\n-0.5",
        "fit_iron": "5\n-0.5",
        "fit_uranium": "6\n-1e300",
    }
    for what, chemistry in compositions.items():
        for structure in "012":
            yield f"chemistry_{what}_n{structure}", session(
                "1\n10", structure=structure, chemistry=chemistry)
    yield "megabyte_name", session("1\n10", name="A" * (1 << 20))
    yield "megabyte_magnitude", session("1\n10", magnitude="-" + "7" * (1 << 20))
    binary = "".join(chr(b) for b in range(1, 256) if chr(b) not in " \t\n\v\f\r")
    yield "binary_name", session("1\n10", name=binary[:20] + "\0" + binary[20:])


def main():
    native, folder = os.path.abspath(sys.argv[1]), sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    for name, answers in sessions(native):
        with open(os.path.join(folder, f"{name}.in"), "wb") as out:
            out.write(answers)


if __name__ == "__main__":
    main()
