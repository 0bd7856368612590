#!/bin/bash
# The program keeps its state in the session its caller owns: no object file of the core
# library and nothing of the program itself may hold writable data at namespace scope or in a
# function-local static. Each symbol of a data object is looked up by the section it lives in,
# not by nm's letter: constant tables whose entries point at strings live in .data.rel.ro, which
# is read-only once relocated, and nm shows it as writable data all the same.
#
# Usage: no_writable_data.sh OBJDUMP LIBRARY PROGRAM
# Writable sections: .data and .bss (also .sdata/.sbss, .ldata/.lbss, with -fdata-sections
# suffixes), thread-local .tdata/.tbss, and common symbols; .data.rel.ro is not writable. In the
# linked program the C runtime's and the compiler's own objects are left aside: reserved names
# (__dso_handle, __TMC_END__), crtstuff's completed.N, copies of shared-library data
# (stdout@GLIBC_2.2.5) and exception handling's DW.ref.__gxx_personality_v0.
# The one object of the program's own that may be writable is the signal handler's table of
# temporary files being written, quelmar::(anonymous namespace)::temporaries.
set -u -o pipefail
objdump=$1
library=$2
program=$3

for file in "$library" "$program"; do
  if [ ! -f "$file" ]; then
    echo "missing: $file"
    exit 2
  fi
done

# Prints "file: section name" for every writable data object of the given objdump -t output.
writable() {
  awk -v file="$1" -v linked="$2" -F'\t' '
    # Archive members and the program are headed by "name:     file format ...".
    /file format/ { member = $0; sub(/:.*/, "", member); next }
    NF < 2 { next }
    {
      left = $1
      # The value, a space, seven flag characters: "O" in the last one marks a data object,
      # "d" in the sixth a section symbol. Thread-local variables carry no type letter.
      value = left
      sub(/ .*/, "", value)
      flags = substr(left, length(value) + 2, 7)
      n = split(left, parts, " ")
      section = parts[n]
      m = split($2, right, " ")
      name = right[m]
      threadlocal = section ~ /^\.t(data|bss)(\.|$)/
      if (substr(flags, 7, 1) != "O" && !(threadlocal && substr(flags, 6, 1) != "d")) next
      if (section == "*COM*" || threadlocal) writablesection = 1
      else if (section ~ /^\.data\.rel\.ro(\.|$)/) writablesection = 0
      else if (section ~ /^\.[sl]?(data|bss)(\.|$)/) writablesection = 1
      else writablesection = 0
      if (!writablesection) next
      # Objects of the runtime and the compiler: reserved names, crtstuff, copies of
      # shared-library data, and the personality-routine pointers of exception handling.
      if (name ~ /^__/ || name ~ /^completed\.[0-9]+$/ || name ~ /@/ || name ~ /^DW\.ref\./) next
      # The program also links the C++ runtime statically, whose own locale and exception
      # objects are writable; there only names of the program itself are looked at (every object of
      # the core library is checked above in the archive, whatever its name).
      if (linked && name !~ /quelmar/) next
      # The one exception: the names of the temporary files that a signal handler must remove,
      # which it can find only at a fixed place (src/output/signals.cpp).
      if (name == "_ZN7quelmar12_GLOBAL__N_111temporariesE") next
      print member ": " section " " name
    }'
}

# A failing objdump or awk must fail the check, not pass it with an empty list; and the check
# must have seen the library's own symbols at all.
if ! librarytable=$("$objdump" -t "$library") || ! programtable=$("$objdump" -t "$program"); then
  echo "$objdump failed"
  exit 2
fi
if ! grep -q 'quelmar' <<< "$librarytable"; then
  echo "no symbols of the library were listed by $objdump"
  exit 2
fi
if ! libraryfound=$(writable "$library" 0 <<< "$librarytable") ||
  ! programfound=$(writable "$program" 1 <<< "$programtable"); then
  echo "awk failed"
  exit 2
fi
found=$(printf '%s\n%s' "$libraryfound" "$programfound" | sed '/^$/d')
if [ -n "$found" ]; then
  echo "writable data of the program's own:"
  echo "$found" | sed 's/^/  /'
  if command -v c++filt > /dev/null; then
    echo "demangled:"
    echo "$found" | awk '{ print $NF }' | c++filt | sed 's/^/  /'
  fi
  exit 1
fi
echo "no writable data in $library or $program"
