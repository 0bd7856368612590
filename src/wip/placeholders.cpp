// Temporary definitions of routines that are being written, so that the library links while
// the subsystems are built in parallel. Each one is deleted here when its real definition lands.
// This file must be empty of definitions, and then removed, before the program is complete.
#include "entry/entry.h"
#include "nuclear/nuclear.h"
#include "physics/physics.h"
#include "report/report.h"
#include "shell/shell.h"

namespace quelmar {

}  // namespace quelmar
