#!/usr/bin/python3
"""Writes a made-up catalogue's spectral types, one a line, in the proportions a bright-star
catalogue shows them: mostly plain giants and dwarfs ("K0III", "G8III", "A0V", "B9V", "F5V"),
then ranges, class ranges, uncertainty marks, peculiarity and abundance codes, composites, Am
notation, bare letters and old prefixes, a few rare forms, some of which the reader does not
take, and a few percent of types the program does not model (white dwarfs, Wolf-Rayet,
carbon and S stars, brown dwarfs).

Each line is "KIND<TAB>TYPE": KIND is "mk" for a type of the letters O to M, which the reader is
meant to read, and "exotic" for a type of a kind that is refused by design. The output is fixed
by the seed, so the committed mix can be written again:

    /usr/bin/python3 tools/catalogue_types.py > tests/spectral/catalogue-types.tsv
"""

import argparse
import random
import sys

LETTERS = "OBAFGKM"

# Share of each letter among the modelled types, and the subtypes catalogues write for it
# with their weights.
LETTER_WEIGHTS = {"O": 0.6, "B": 12, "A": 17, "F": 16, "G": 17, "K": 31, "M": 6.4}
SUBTYPES = {
    "O": (["4", "5", "6", "6.5", "7", "7.5", "8", "8.5", "9", "9.5", "9.7"],
          [1, 1, 2, 1, 2, 1, 2, 1, 3, 3, 1]),
    "B": (["0", "0.5", "1", "1.5", "2", "2.5", "3", "4", "5", "6", "7", "8", "9", "9.5"],
          [2, 1, 3, 1, 5, 1, 5, 2, 4, 3, 3, 7, 9, 3]),
    "A": (["0", "1", "2", "3", "4", "5", "6", "7", "8", "9"],
          [12, 6, 6, 5, 2, 3, 2, 3, 2, 2]),
    "F": (["0", "2", "3", "4", "5", "6", "7", "8", "9"],
          [5, 4, 3, 2, 6, 4, 3, 3, 1]),
    "G": (["0", "1", "2", "3", "5", "6", "7", "8", "9"],
          [5, 2, 3, 2, 5, 2, 2, 9, 4]),
    "K": (["0", "0.5", "1", "1.5", "2", "2.5", "3", "4", "5", "7"],
          [20, 1, 10, 1, 9, 1, 7, 4, 5, 1]),
    "M": (["0", "0.5", "1", "1.5", "2", "3", "4", "5", "6", "7", "8"],
          [6, 1, 5, 1, 4, 4, 3, 2, 1, 1, 1]),
}
# The classes written for each letter, "" for none, with their weights.
CLASSES = {
    "O": (["V", "III", "I", "If", "Ia", "Ib", "II", ""], [4, 2, 1, 1, 1, 1, 1, 1]),
    "B": (["V", "IV", "III", "II", "Ib", "Iab", "Ia", ""], [45, 10, 15, 3, 2, 1, 2, 22]),
    "A": (["V", "IV", "III", "II", "Ib", "Ia", "Iab", "Va", ""], [48, 8, 8, 1, 1, 1, 1, 2, 30]),
    "F": (["V", "IV", "III", "II", "Ib", "Iab", "Vw", ""], [52, 10, 5, 1, 1, 1, 1, 29]),
    "G": (["III", "V", "IV", "II", "Ib", "IIIa", "IIIb", ""], [40, 25, 8, 2, 1, 2, 2, 20]),
    "K": (["III", "V", "IV", "II", "Iab", "IIIa", "IIIb", ""], [62, 10, 2, 3, 1, 2, 3, 17]),
    "M": (["III", "V", "II", "Iab", "IIIab", "Ve", ""], [60, 6, 2, 2, 4, 3, 23]),
}
CLASS_RANGES = ["IV/V", "III/IV", "III-IV", "IV-V", "II/III", "II-III", "Ia-Iab", "Ib-II",
                "Iab-Ib", "V/IV", "III/II", "Ia/ab"]
PECULIARITIES = {
    "O": ["f", "(f)", "((f))", "e", "n", "nn", "(n)"],
    "B": ["e", "n", "nn", "ne", "nne", "p", "pSi", "pHgMn", "pSi Cr", "pHe", "He-wk", "s",
          "shell", "(e)", "pe", "var"],
    "A": ["n", "nn", "m", "p", "pSi", "pSrCrEu", "p Sr Cr", "pEuCr", "s", "e", "shell",
          "(n)", "pec", "k", "wl"],
    "F": ["n", "s", "w", "m", "p", "e", "wl", "comp"],
    "G": ["CN-1", "CN1", "CN-0.5", "Fe-1", "Fe-0.5", "Ba0.5", "Ba1", "CH-1", "wl", "w",
          "CN+1", "p", "e", "var"],
    "K": ["CN-1", "CN1", "CN0.5", "CN-0.5", "Fe-1", "Fe-0.5", "Fe-2", "Ba0.3", "Ba1",
          "CH-1", "k", "e", "var", "p", "Fe-0.5 CH-0.5"],
    "M": ["e", "var", "s", "Ba0.5", "p"],
}
# Rare forms catalogues write; the reader takes some, and refuses the others with their part
# named.
RARE = ["M5e-M9e", "M6e-M8e", "O9Vz", "O8Vz", "sdOB", "MS", "M3S", "G8III/K0III",
          "K0III/K1III", "B0.5IV-V:nnpe?", "A0:p Si", "F5V...", "Kp", "G5 V+", "B2/3Vnpe+sh",
          "A2/3mA8-F0", "K2III Hdel1", "F0V lB"]
EXOTIC = {
    "D": ["DA", "DA2", "DA3", "DB", "DC", "DZ", "DA1.5", "DQ6", "DAZ"],
    "W": ["WC8", "WN7", "WC5+O6", "WN6", "WR", "WC9"],
    "C": ["C5,4", "C6,3", "C7,2", "C4,5", "C2,3", "C-N5", "C5II"],
    "R": ["R5", "R8", "R2", "R0"],
    "N": ["N3", "N0", "Nb", "N5"],
    "S": ["S4/2", "S3.5e", "S6,8", "SC", "S4,7e"],
    "L": ["L2", "L5", "L0.5"],
    "T": ["T6", "T8"],
    "Y": ["Y0"],
}
EXOTIC_WEIGHTS = {"D": 30, "W": 6, "C": 25, "R": 4, "N": 8, "S": 20, "L": 3, "T": 2, "Y": 1}


def pick(rng, choices, weights):
    return rng.choices(choices, weights=weights)[0]


def plain(rng, letter):
    return letter + pick(rng, *SUBTYPES[letter]) + pick(rng, *CLASSES[letter])


def nextletter(letter):
    return LETTERS[LETTERS.index(letter) + 1] if letter != "M" else None


def subtyperange(rng, letter):
    subtypes, weights = SUBTYPES[letter]
    first = pick(rng, subtypes, weights)
    value = float(first)
    nxt = nextletter(letter)
    if value >= 8 and nxt is not None and rng.random() < 0.6:
        end = nxt + "0"
    else:
        ends = [s for s in subtypes if float(s) > value]
        end = rng.choice(ends) if ends else str(int(value) + 1)
    return letter + first + rng.choice("//-") + end + pick(rng, *CLASSES[letter])


def classrange(rng, letter):
    return letter + pick(rng, *SUBTYPES[letter]) + rng.choice(CLASS_RANGES)


def marked(rng, letter):
    subtype = pick(rng, *SUBTYPES[letter])
    cls = pick(rng, *CLASSES[letter]) or "V"
    form = rng.randrange(6)
    if form == 0:
        return letter + subtype + cls + ":"
    if form == 1:
        return letter + subtype + ":" + cls
    if form == 2:
        return letter + subtype + "(" + cls + ")"
    if form == 3:
        return letter + subtype + cls + "?"
    if form == 4:
        return letter + "(" + subtype + ")" + cls
    return letter + subtype + ":" + cls + ":"


def peculiar(rng, letter):
    return plain(rng, letter) + rng.choice(["", "", " "]) + rng.choice(PECULIARITIES[letter])


def composite(rng, letter):
    second = rng.choice(["DA", "K2III", "F", "A", "B9V", "G5V", "K0III", "A2V", "DA2", "WD",
                         "M2III", "F5V", "K1IV", "B", "G"])
    return plain(rng, letter) + rng.choice(["+", "+", " + "]) + second


def amstar(rng):
    k = rng.choice(["A0", "A1", "A2", "A3", "A5"])
    h = rng.choice(["A3", "A5", "A7", "A8", "F0"])
    m = rng.choice(["A7", "F0", "F2", "F3", "F5"])
    form = rng.randrange(4)
    if form == 0:
        return "k" + k + "h" + h + "m" + m + rng.choice(["V", "IV", "", "(IV)", " III"])
    if form == 1:
        return "A" + rng.choice(["m", "2m", "3m", "1m", "5m"])
    if form == 2:
        return "Am"
    return "k" + k + "h" + h + "m" + m


def bare(rng, letter):
    return rng.choice([letter, letter, "(" + letter + ")w", letter + "wl", "Ap", "ApSi",
                       "Bp", "Be", letter + "III", letter + " V"])


def prefixed(rng, letter):
    prefix = rng.choice(["sd", "d", "g", "c"])
    if prefix == "sd":
        return "sd" + rng.choice(["B", "O", "B5", "G5", "K7", "M1"])
    if prefix == "d":
        return "d" + rng.choice(["M3e", "M2", "K5", "M4.5e", "G0", "F5"])
    if prefix == "g":
        return "g" + rng.choice(["K0", "G8", "K2", "M1", "K4"])
    return "c" + rng.choice(["F5", "G0", "K2", "A2"])


def spaced(rng, letter):
    subtype = pick(rng, *SUBTYPES[letter])
    cls = pick(rng, *CLASSES[letter]) or "V"
    return rng.choice([letter + " " + subtype + " " + cls, letter + subtype + " " + cls,
                       letter + subtype + cls + " ", " " + letter + subtype + cls])


# The forms of the modelled types and their share.
FORMS = [(plain, 70.0), (subtyperange, 8.0), (classrange, 5.5), (marked, 3.0),
         (peculiar, 7.0), (composite, 2.0), (amstar, 1.0), (bare, 1.2), (prefixed, 0.5),
         (spaced, 1.4), (None, 0.4)]


def modelled(rng):
    form = pick(rng, [f for f, _ in FORMS], [w for _, w in FORMS])
    if form is None:
        return rng.choice(RARE)
    if form is amstar:
        return amstar(rng)
    letter = pick(rng, list(LETTER_WEIGHTS), list(LETTER_WEIGHTS.values()))
    return form(rng, letter)


def exotic(rng):
    kind = pick(rng, list(EXOTIC_WEIGHTS), list(EXOTIC_WEIGHTS.values()))
    return rng.choice(EXOTIC[kind])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rows", type=int, default=30000, help="number of types (30000)")
    parser.add_argument("--seed", type=int, default=20, help="random seed (20)")
    parser.add_argument("--exotic", type=float, default=0.025,
                        help="share of types of a kind not modelled (0.025)")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    out = sys.stdout
    out.write("kind\ttype\n")
    for _ in range(args.rows):
        if rng.random() < args.exotic:
            out.write("exotic\t" + exotic(rng) + "\n")
        else:
            out.write("mk\t" + modelled(rng) + "\n")


if __name__ == "__main__":
    main()
