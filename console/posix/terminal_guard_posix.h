// The POSIX back end's signal handling, which keeps a signal from leaving the
// terminal coloured, and the writes that its handlers and the back end share.
#pragma once

#include <cstddef>
#include <string_view>

// Catches SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGTSTP (those not ignored by
// whoever started the program) to reset the terminal's colour on the way out
// and around a stop.
void install_terminal_guard();

// The colour the text being written should have, which a stop's handler
// sends again after `fg`: set before it is written, cleared before the
// terminal's own colour comes back. Shorter than ANSI_COLOUR_CAPACITY
// (console/ansi_colour.h): a longer one is not kept, and no colour is then
// due.
void set_due_colour(std::string_view sequence);
void clear_due_colour();

// Writes all of it to standard output, waiting on a non-blocking one.
// Async-signal-safe. Returns 0, or the errno of the failure; ETIMEDOUT when
// a handler's time to write has run out.
int write_all_to_output(const char* bytes, std::size_t length);

// Waits until the descriptor is ready for the event (POLLIN, POLLOUT), or a
// handler's time to write has run out.
void wait_for(int descriptor, short event);
