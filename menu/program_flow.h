// The whole program: the banner, the start question and the menu loop.
#pragma once

// Runs the whole session and returns the exit status.
int run_program();
