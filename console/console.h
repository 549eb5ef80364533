// The program's only contact with the terminal: texts out, colours, numbers in.
// Call open_console first and finish_console last; everything else in between,
// in any order.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "console/attributes.h"
#include "console/number_reader.h"
#include "console/result_row.h"
#include "console/text.h"

// Finds the output and remembers its colour, which every restore brings back.
void open_console();
// The same for the command line's answers, which are written in the
// character set of the user's locale wherever they go.
void open_console_for_messages();

// Whether the user's language is Japanese.
bool user_language_is_japanese();

void write_text(const Text& text);
void write_texts(std::span<const Text> texts);
// The texts in a colour, then the saved colour again.
void write_texts_in_colour(Attributes colour, std::span<const Text> texts);

// Writes the row with the value in plain decimal where its "%d" stood.
void write_number_text(const ResultRow& row, std::int64_t value);

// Reads one decimal integer; what ended it stays unread. Once a write has
// failed, nothing more is read: the input counts as ended.
NumberRead read_number();

// Drops the rest of the current line, through its LF or CR.
void discard_line();

// Delivers what is still held and returns the exit status: `status`, or 1
// when some output could not be written or the input could not be read
// (each reported on standard error when it happened).
int finish_console(int status);

// For the command line's complaints, written at once: pieces of plain
// ASCII text.
void write_to_standard_error(std::initializer_list<std::string_view> pieces);
// The user's own argument in a complaint: its control characters (and a
// UTF-8 locale's C1 controls) as octal escapes such as \033, and a
// backslash doubled, as GNU tools quote one, so that it cannot drive the
// terminal.
void write_argument_to_standard_error(std::string_view argument);
// A text's form in the character set of the user's locale, for messages.
std::string_view in_message_form(const Text& text);
