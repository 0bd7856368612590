/* Where the program's link puts the pieces of the static C++ and GCC runtimes that every
   dialogue session runs: the floating-point digits of std::to_chars (its code and its tables of
   powers) and the processor's feature detection that runs at start. Linked where the archives
   come, last, they lay 200 KB away from the dialogue's code and constants, and the kernel, which
   maps a program's pages in 64 KB blocks around each page touched, mapped blocks of their own for
   them. Here their code comes before the program's own (next to the procedure linkage table,
   which every session touches), and the runtimes' constants before the program's, so that the
   program's strings merge among themselves and stay with the code that uses them. Added to the
   default script with INSERT; patterns that match nothing leave the layout as it was. */
SECTIONS
{
  .text.runtime :
  {
    *libstdc++.a:floating_to_chars.o(.text .text.*)
    *libgcc.a:cpuinfo.o(.text .text.*)
  }
}
INSERT BEFORE .text;
SECTIONS
{
  /* The start of the read-only segment, as the default script aligns it before .rodata. */
  . = ALIGN(CONSTANT (MAXPAGESIZE));
  .rodata.runtime :
  {
    *libstdc++.a:*(.rodata .rodata.*)
    *libgcc.a:*(.rodata .rodata.*)
  }
}
INSERT BEFORE .rodata;
