#pragma once

// Gives the program a runtime directory where the session has none (root's shell after su, a
// service, a remote login): XDG_RUNTIME_DIR is set to a folder of the user's own in the temporary
// directory, made private on first use, as the toolkit would make it itself but with a warning at
// every start. A folder there that is not the user's own, or open to others, is left alone and the
// variable stays unset. Called before the application object is made.
void EnsureRuntimeDirectory();
