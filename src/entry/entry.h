// The model entry dialogue: up to three models, then processing, the report and the new-run prompt.
#pragma once

namespace quelmar {

// How a run of the entry dialogue ended.
enum class EntryEnd {
  menu,        // back to the main menu
  stop,        // the user stopped before any model: the program ends with status 0
  inputended,  // standard input ended inside the dialogue: the program ends with status 1
};

// Runs one entry dialogue (main-menu choice 2).
EntryEnd mainseq();

}  // namespace quelmar
