#!/usr/bin/env python3
"""Writes the catalogue tables the page's tests model, into DIR:

  catalogue.csv  a catalogue as one is exported: HIP, RA, Dec, Plx, Vmag, SpType, a quoted note
                 holding commas, quotes and a line break, a byte-order mark, CRLF line ends, an
                 empty line, and rows the program refuses (parallax zero or empty, a white dwarf,
                 a comma decimal, a magnitude missing, an unclosed type);
  named.tsv      a TSV with names, distances in parsecs, structure and chemistry columns;
  noheader.csv   a table whose header lacks the type column;
  big.csv        ROWS rows (120,000 by default) in a bright-star catalogue's proportions of
                 spectral types, some refused, for the page's run of a large table.

Usage: make_tables.py DIR [ROWS]
"""
import os
import sys

# Types in roughly a bright-star catalogue's proportions, as the table benchmark writes them.
TYPES = [
    "K0III", "G8III", "A0V", "B9V", "F5V", "K1III", "G5", "K2III",
    "F8V", "A2V", "K5III", "B8V", "G0V", "M0III", "F2IV/V", "G8/K0III",
    "F3/5V", "K0III-IV", "A0(III)", "A7Vn", "B8IVp", "A1V+DA", "M2IIIe", "ApSi",
    "K2/3III", "B2IV-V", "G9III:", "kA2hA5mA7V", "K1IIICN0.5", "DA2", "M3S", "F0",
]


def big_rows(rows):
    for i in range(rows):
        yield "%d,%.4f,%.4f,%.2f,%.2f,%s" % (
            i + 1, (i * 7919 % 360000) / 1000.0, (i * 104729 % 180000) / 1000.0 - 90,
            2 + (i * 37 % 1980) / 10.0, -1 + (i * 53 % 1000) / 100.0,
            TYPES[(i * 31 + i // 7) % len(TYPES)])


def main():
    out = sys.argv[1]
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 120000
    os.makedirs(out, exist_ok=True)
    catalogue = [
        "HIP,RA,Dec,Plx,Vmag,SpType,Note",
        '32349,101.2872,-16.7161,379.21,-1.46,A1V,"the brightest, ""Dog Star"""',
        "71683,219.9021,-60.8340,747.1,-0.01,G2V,",
        "",
        '91262,279.2347,38.7837,130.23,0.03,A0Va,"a standard\r\nof photometry"',
        "24436,78.6345,-8.2016,3.78,0.13,B8Ia,",
        "27989,88.7929,7.4071,6.55,0.42,M1-2Ia-Iab,variable",
        "37279,114.8255,5.2250,285.93,0.34,F5IV-V,",
        "11767,37.9546,89.2641,7.54,1.97,F7Ib-IIv SB,Polaris",
        "32350,101.2872,-16.7161,379.21,8.44,DA2,Sirius B",
        "99999,0,0,0,5.00,G2V,parallax zero",
        "99998,0,0,,5.00,G2V,parallax empty",
        '99997,0,0,"12,5",5.00,G2V,comma decimal',
        "99996,0,0,12.5,,G2V,magnitude missing",
        "=1+1,0,0,50,4.5,K0III,a name that looks like a formula",
    ]
    with open(os.path.join(out, "catalogue.csv"), "wb") as f:
        f.write(b"\xef\xbb\xbf" + "\r\n".join(catalogue).encode() + b"\r\n")
    named = [
        "name\tdistance_pc\tmagnitude\ttype\tstructure\tchemistry",
        "Sirius\t2.64\t-1.46\tA1 V\t3\tpopulation I",
        "Altair\t5.13\t0.77\tA7 V\t1.5\thelium rich",
        "Rigel\t264\t0.13\tB8 Ia\t3\tpopulation I",
        "Deneb\t802\t1.25\tA2 Ia\t3.5\tpopulation I",
        "Proxima\t1.3\t11.13\tM5.5 Ve\t1.5\tpopulation I",
        "Bad_structure\t10\t5\tG2 V\t2\tpopulation I",
    ]
    with open(os.path.join(out, "named.tsv"), "w") as f:
        f.write("\n".join(named) + "\n")
    with open(os.path.join(out, "noheader.csv"), "w") as f:
        f.write("HIP,Plx,Vmag\n1,10,5\n")
    with open(os.path.join(out, "big.csv"), "w") as f:
        f.write("HIP,RA,Dec,Plx,Vmag,SpType\n")
        for line in big_rows(rows):
            f.write(line + "\n")


main()
