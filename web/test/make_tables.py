#!/usr/bin/env python3
"""Writes the catalogue tables the page's tests model, into DIR:

  catalogue.csv  a catalogue as one is exported: HIP, RA, Dec, Plx, Vmag, SpType, a quoted note
                 holding commas, quotes and a line break, a byte-order mark, CRLF line ends, an
                 empty line, and rows the program refuses (parallax zero or empty, a white dwarf,
                 a comma decimal, a magnitude missing, an unclosed type);
  named.tsv      a TSV with names, distances in parsecs, structure and chemistry columns;
  noheader.csv   a table whose header lacks the type column;
  big.csv        ROWS rows (120,000 by default) in a bright-star catalogue's proportions of
                 spectral types, some refused, for the page's run of a large table;
  draws.csv      for the Monte Carlo mode: parallaxes and magnitudes with their errors (Plx,
                 e_Plx, Vmag, e_Vmag), subtype and class ranges (F3/5V, K0III/IV, G8/K2III),
                 parallaxes that go below 0 in some draws, empty errors, a negative error;
  teff.csv       Gaia's columns with errors and a temperature (teff_gspphot, logg_gspphot)
                 beside a type, ranges among them, for --temperature-from and --subtype-error;
  draws.toml     star files' errors (error = beside a distance in each unit and a magnitude),
                 with each structure and chemistry.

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
    draws = [
        "name,Plx,e_Plx,Vmag,e_Vmag,SpType",
        "Sirius,379.21,1.58,-1.46,0.01,A1V",
        "Vega,130.23,0.36,0.03,0.01,A0Va",
        "Rigel,3.78,0.34,0.13,0.02,B8Ia",
        "Range,8.1,0.9,6.2,0.02,F3/5V",
        "Giant,12.5,0.5,4.2,0.05,K0III/IV",
        "Faint,1.0,0.8,9.0,,F3/5V",
        "Across,5.2,0.3,7.1,0.03,G8/K2III",
        "Supergiant,0.5,0.4,6.8,0.05,B1Ia",
        "Exact,20,,5.5,,G2V",
        "Negative,10,-1,5,0.1,G2V",
    ]
    with open(os.path.join(out, "draws.csv"), "w") as f:
        f.write("\n".join(draws) + "\n")
    teff = [
        "source_id,parallax,parallax_error,phot_g_mean_mag,bp_rp,teff_gspphot,logg_gspphot,"
        "sptype",
        "1,12.1,0.05,7.91,0.82,5772.5,4.4,G2V",
        "2,4.3,0.4,9.12,0.35,7012.0,4.1,F3/5V",
        "3,2.2,0.3,8.44,1.21,4711.0,2.6,K0III/IV",
        "4,0.9,0.2,10.5,-0.1,11240.0,3.9,",
        "5,30.5,0.1,11.9,2.4,3380.5,4.8,M3V",
    ]
    with open(os.path.join(out, "teff.csv"), "w") as f:
        f.write("\n".join(teff) + "\n")
    stars = [
        '[[star]]', 'name = "Vega"', 'distance = { parallax = 0.13023, error = 0.00036 }',
        'magnitude = { value = 0.03, error = 0.01 }', 'type = "A0 V"', 'structure = 3',
        'chemistry = { fit = "metals", Z = 0.02 }', '',
        '[[star]]', 'name = "Procyon"', 'distance = { parsecs = 3.51, error = 0.01 }',
        'magnitude = { value = 0.34, error = 0.02 }', 'type = "F5IV-V"', 'structure = 1.5',
        'chemistry = "population I"', '',
        '[[star]]', 'name = "Arcturus"', 'distance = { light-years = 36.7, error = 0.3 }',
        'magnitude = -0.05', 'type = "K0III/IV"', 'structure = 3.5',
        'chemistry = { X = 0.74, Y = 0.25, CNO = 0.0045 }', '',
        '[[star]]', 'name = "Sun"', 'distance = { au = 1, error = 0.01 }',
        'magnitude = { value = -26.74, error = 0.03 }', 'type = "G1/3 V"', 'structure = 3',
        'chemistry = "helium-rich"',
    ]
    with open(os.path.join(out, "draws.toml"), "w") as f:
        f.write("\n".join(stars) + "\n")
    with open(os.path.join(out, "big.csv"), "w") as f:
        f.write("HIP,RA,Dec,Plx,Vmag,SpType\n")
        for line in big_rows(rows):
            f.write(line + "\n")


main()
