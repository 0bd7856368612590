#!/usr/bin/env python3
"""Writes a catalogue table shaped like Hipparcos for the Monte Carlo mode's scale run.

  hipparcos_table.py OUT.csv [--rows 118000] [--seed 2007]

Columns HIP, Plx (mas), e_Plx (mas), Vmag, e_Vmag, SpType. The rows follow the catalogue's
broad shape rather than its stars:
  - V magnitudes peak near 8.5 with a bright tail to -1.5 and a faint one to 12.4;
  - spectral types come from tests/spectral/catalogue-types.tsv, a bright-star catalogue's mix
    (ranges, class ranges, marks, peculiarity codes and the exotic types that are refused);
  - a star's true distance follows from V and a rough absolute magnitude of its letter and class
    (scattered by 0.6 mag), the parallax being 1000 / distance in pc;
  - the parallax error grows with V as the new reduction's does (about 0.3 mas for the bright
    stars, 1 mas near V = 9, 3 mas at V = 12), scattered by 20 %, and the parallax given is the
    true one plus a Gaussian error of that size: some parallaxes come out at or below 0, as a
    few per cent of the catalogue's do;
  - the magnitude error is 0.002 to 0.02 mag, growing with V.
The same seed writes the same table.
"""

import argparse
import math
import pathlib
import random

ROOT = pathlib.Path(__file__).resolve().parents[1]

# Rough absolute visual magnitudes by letter for dwarfs (V), subgiants (IV), giants (III),
# bright giants (II) and supergiants (I).
DWARF = {"O": -4.5, "B": -1.0, "A": 1.5, "F": 3.3, "G": 5.0, "K": 6.5, "M": 9.0}
CLASS_OFFSET = {"V": None, "IV": 2.5, "III": 0.6, "II": -2.5, "I": -6.0}
GIANT = {"O": -5.5, "B": -2.0, "A": 0.0, "F": 1.0, "G": 0.9, "K": 0.5, "M": -0.5}


def absolute_magnitude(sptype):
    letter = next((ch for ch in sptype if ch in DWARF), "G")
    rest = sptype[sptype.find(letter) + 1:] if letter in sptype else ""
    for roman in ("III", "II", "IV", "I", "V"):
        if roman in rest:
            if roman == "V":
                return DWARF[letter]
            if roman == "III":
                return GIANT[letter]
            if roman == "IV":
                return min(DWARF[letter], CLASS_OFFSET["IV"] + (DWARF[letter] - 3.3) / 3)
            return CLASS_OFFSET[roman]
    # No class given: the catalogue's unclassified stars are mostly dwarfs of A and F and
    # giants of G, K and M.
    return DWARF[letter] if letter in "OBAF" else GIANT[letter]


def vmagnitude(rng):
    while True:
        if rng.random() < 0.85:
            v = rng.gauss(8.6, 1.1)
        else:
            v = 8.6 - abs(rng.gauss(0, 2.6))
        if -1.5 <= v <= 12.4:
            return v


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out")
    parser.add_argument("--rows", type=int, default=118000)
    parser.add_argument("--seed", type=int, default=2007)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    types = []
    with open(ROOT / "tests" / "spectral" / "catalogue-types.tsv", encoding="utf-8") as f:
        next(f)
        for line in f:
            _, _, sptype = line.rstrip("\n").partition("\t")
            if sptype:
                types.append(sptype)
    with open(args.out, "w", encoding="utf-8") as out:
        out.write("HIP,Plx,e_Plx,Vmag,e_Vmag,SpType\n")
        for hip in range(1, args.rows + 1):
            sptype = rng.choice(types)
            v = vmagnitude(rng)
            mv = absolute_magnitude(sptype) + rng.gauss(0, 0.6)
            parsecs = 10 ** ((v - mv + 5) / 5)
            error = (0.25 + 0.7 * 10 ** (0.2 * (v - 9))) * math.exp(rng.gauss(0, 0.2))
            parallax = 1000 / parsecs + rng.gauss(0, error)
            verror = 0.002 + 0.018 * min(1.0, max(0.0, (v - 2) / 10))
            out.write(f"{hip},{parallax:.2f},{error:.2f},{v:.3f},{verror:.3f},"
                      f'"{sptype}"\n')


if __name__ == "__main__":
    main()
