// The main menu loop and the whole program run: banner, sample stars, menu and dispatch.
#include <cstdio>

#include "console/console.h"
#include "entry/entry.h"
#include "output/output.h"
#include "shell/shell.h"

namespace quelmar {

namespace {

// The status of an ending the user chose: a report of this process that could not be written
// still makes it 1, so that a script can tell.
int chosenend(const session& s) {
  return s.reportfailed ? 1 : 0;
}

}  // namespace

int mainmenu(session& s) {
  console& con = s.con;
  bool running = true;
  while (running) {
    say(con, "\nQUELMAR - MAIN SEQUENCE STAR MODELING.\n");
    say(con, "Basic results for the models you define are written to %s.\n", s.reportname);
    say(con, "THIS FILE IS REWRITTEN when quelmar.exe is executed, so save files.\n");
    say(con, "Quelmar.txt is written to the same directory quelmar.exe inhabits.\n");
    say(con, "Schwarzschild Main Sequence chemical default: X=0.75, Y=0.23, Z=0.02.\n");
    say(con, "STAR       Derived Properties [Book] || Observed Properties || III=Giant\n");
    say(con, "NAME(Constella) M/Msun R/Rsun  L/Lsun Distance mag m Spectrum->Tsurf\n");
    say(con, "Sun             1.0    1.0     1.0    1 AU    -26.74  G2       5770K\n");
    say(con, "Aldebaran(Tau)        40.0(bhm)125    68 LY    0.86   K5 III   3400K\n");
    say(con, "Altair(Aquila)                 11     16 LY    0.77   A7 V     8190K\n");
    say(con, "Antares(Sco)   10-15   700(bhm)9000   520 LY   0.92   M1 Ib    3100K\n");
    say(con, "Arcturus(Boo)    4      25(bhm)115    37 LY   -0.06   K2 III   4200K\n");
    say(con, "Bellatrix(Ori)                 4000   470 LY   1.64   B2 III   22100K\n");
    say(con, "Deneb(Cygnus)   25      60(bhm)60,000 1600 LY  1.26   A2 Ia    9700K\n");
    say(con, "Denebola(Leo)                  20     43 LY    2.14   A3 V     9360K\n");
    say(con, "Duhbe(Ursa Ma)                 145    105 LY   1.81   K0 III   5249K\n");
    say(con, "Gienah(Corvus)                 1200   450 LY   2.6    B8 III   13400K(zom)\n");
    say(con, "Hamal(Aries)                   70      75 LY   2.00   K2 III   4210K\n");
    say(con, "Regulus(Leo)            5(bhm) 160     85 LY   1.36   B7 V     13000K\n");
    say(con, "Rigel(Orion)     50    50(bhm) 57,000 900 LY   0.14   B8 Ia    12000K\n");
    say(con, "Sirius(Ca.Ma.)   2.35 1.8(bhm) 23     8.7 LY  -1.42   A1       10265K\n");
    say(con, "Enter 1 to display more sample input - main sequence star data & help.\n");
    say(con, "      2 to compute from distance, visual magnitude, and spectral type,\n");
    say(con, "      3 to exit QUELMAR, 4 to view spectral-type vs. temp.: ");
    short choice = 0;
    if (!readchoice(con, choice)) {
      say(con, "\nEnd of input.\nExit QUELMAR.\n");
      return chosenend(s);
    }
    say(con, "Entered %d\n", choice);
    if (choice == 1) {
      showscreens(con, Screen::listmainseq);
    } else if (choice == 2) {
      const EntryEnd end = mainseq(s);
      // The dialogue has printed its own farewell in both cases.
      if (end == EntryEnd::stop) return chosenend(s);
      if (end == EntryEnd::inputended) return 1;
    } else if (choice == 3) {
      running = false;
    } else if (choice == 4) {
      showscreens(con, Screen::tsurf);
    } else if (choice == 5) {
      // Not offered by the menu, but it works.
      showscreens(con, Screen::spectraldata);
    } else {
      // No line break: the next banner begins with one.
      say(con, "Input select switch underfined. Try again.");
    }
  }
  say(con, "Exit QUELMAR.\n");
  return chosenend(s);
}

int runquelmar(std::FILE* in, std::FILE* out, const char* reportname, runwriter afterreport,
               void* context) {
  session s;
  startsession(s, in, out);
  s.reportname = reportname;
  s.afterreport = afterreport;
  s.afterreportcontext = context;
  return runsession(s);
}

int runsession(session& s) {
  std::FILE* out = s.con.out;
  int status = mainmenu(s);
  // Output that could not be written (a full disk, a closed pipe) is told on standard error,
  // since the console itself cannot carry the message.
  const bool writefailed = std::fflush(out) != 0 || std::ferror(out) != 0;
  if (writefailed) {
    tell("error writing standard output");
    status = 1;
  }
  return status;
}

}  // namespace quelmar
