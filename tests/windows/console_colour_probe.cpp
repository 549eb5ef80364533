// Runs the program in this console after giving the console a colour of its
// own (white on blue), feeds it a session through a pipe (the start, the
// caller's answers at the menu, the quit), and then reads the console's
// screen back: each row the caller expects must be there, in the colour the
// caller gives it, the console's own (white on blue again rather than some
// fixed default) where it gives none.
//
//   console_colour_probe.exe PATH-OF-mirokante.exe ANSWERS EXPECTED...
//
// Each EXPECTED is "COLOUR|TEXT": an ANSI foreground number (36 for cyan) or
// "plain", then the row's text, in ASCII with \uXXXX for any other
// character, as the probe prints rows back.
#include <windows.h>

#include <cstddef>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "tests/windows/console_probe.h"

namespace {

// The attribute of every visible character of the row, or 0 when they differ.
WORD row_colour(const Row& row) {
  WORD colour = 0;
  for (std::size_t x = 0; x < row.characters.size(); ++x) {
    if (row.characters[x] == L' ' || row.characters[x] == L'\x3000') {
      continue;
    }
    if (colour != 0 && row.attributes[x] != colour) {
      return 0;
    }
    colour = row.attributes[x];
  }
  return colour;
}

struct Expectation {
  std::wstring shown;  // as given
  std::wstring text;   // as compared
  WORD colour;
  int seen = 0;
};

// An attribute word as a failure names it: "cyan (0x03)", "white on dark
// blue (0x1F)"; the colours by the names the program gives them.
std::string attribute_name(WORD attributes) {
  static const char* const COLOURS[16] = {"black",     "dark blue",    "dark green",  "cyan",
                                          "dark red",  "dark magenta", "dark yellow", "grey",
                                          "dark grey", "blue",         "green",       "bright cyan",
                                          "red",       "magenta",      "yellow",      "white"};
  char code[16];
  std::snprintf(code, sizeof code, " (0x%02X)", attributes);
  std::string name = COLOURS[attributes & 0x0F];
  if ((attributes & 0xF0) != 0) {
    name = name + " on " + COLOURS[(attributes >> 4) & 0x0F];
  }
  return name + code;
}

// The first visible character of the row not in `colour`.
std::size_t first_off_column(const Row& row, WORD colour) {
  for (std::size_t x = 0; x < row.characters.size(); ++x) {
    const bool blank = row.characters[x] == L' ' || row.characters[x] == L'\x3000';
    if (!blank && row.attributes[x] != colour) {
      return x;
    }
  }
  return 0;
}

// The row's text in ASCII, anything else as \uXXXX, so that a failure
// reads the same whatever the console's code page.
std::string ascii(const std::wstring& text) {
  std::string shown;
  for (const wchar_t character : text) {
    if (character >= L' ' && character < 0x7F) {
      shown += static_cast<char>(character);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(character));
      shown += escaped;
    }
  }
  return shown;
}

// A row as it is compared: without its blanks, and with a run of one
// character other than ASCII taken once, as the console may keep a
// double-width character in one cell or in two.
std::wstring compared(const std::wstring& text) {
  std::wstring kept;
  for (const wchar_t character : text) {
    const bool blank = character == L' ' || character == L'\x3000' || character == L'\0';
    const bool repeated = character >= 0x80 && !kept.empty() && kept.back() == character;
    if (!blank && !repeated) {
      kept += character;
    }
  }
  return kept;
}

// An ANSI foreground number as the console's attribute: 30 to 37, and 90 to
// 97 bright; 0 for any other.
WORD console_colour(long ansi) {
  const bool bright = ansi >= 90 && ansi <= 97;
  if (!bright && (ansi < 30 || ansi > 37)) {
    return 0;
  }
  const long bits = ansi - (bright ? 90 : 30);
  return static_cast<WORD>(
      ((bits & 1) != 0 ? FOREGROUND_RED : 0) | ((bits & 2) != 0 ? FOREGROUND_GREEN : 0) |
      ((bits & 4) != 0 ? FOREGROUND_BLUE : 0) | (bright ? FOREGROUND_INTENSITY : 0));
}

// "36|\u8AA0..." as an expectation; false where it is not one.
bool read_expectation(const wchar_t* argument, Expectation& expected) {
  const std::wstring given = argument;
  const std::size_t bar = given.find(L'|');
  if (bar == std::wstring::npos) {
    return false;
  }
  const std::wstring colour = given.substr(0, bar);
  expected.colour =
      colour == L"plain" ? WHITE_ON_BLUE : console_colour(std::wcstol(colour.c_str(), nullptr, 10));
  std::wstring text;
  for (std::size_t at = bar + 1; at < given.size(); ++at) {
    if (given.compare(at, 2, L"\\u") == 0 && at + 6 <= given.size()) {
      text += static_cast<wchar_t>(std::wcstol(given.substr(at + 2, 4).c_str(), nullptr, 16));
      at += 5;
    } else {
      text += given[at];
    }
  }
  expected.shown = text;
  expected.text = compared(text);
  return expected.colour != 0 && !expected.text.empty();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<Expectation> expectations(argc > 3 ? argc - 3 : 0);
  for (int at = 3; at < argc; ++at) {
    if (!read_expectation(argv[at], expectations[at - 3])) {
      std::fprintf(stderr, "not an expected row: %s\n", ascii(argv[at]).c_str());
      return 2;
    }
  }
  if (argc < 4) {
    std::fprintf(stderr, "usage: console_colour_probe PROGRAM ANSWERS COLOUR|TEXT...\n");
    return 2;
  }
  HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO before{};
  GetConsoleScreenBufferInfo(console, &before);
  SetConsoleTextAttribute(console, WHITE_ON_BLUE);

  ProbedProgram started;
  if (!start_in_console(console, argv[1], started)) {
    std::fprintf(stderr, "cannot start the program\n");
    return 1;
  }
  type_into(started, (START_ANSWER + typed_line(argv[2]) + QUIT_ANSWER).c_str());
  CloseHandle(started.input);
  const PROCESS_INFORMATION& process = started.process;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);

  const std::vector<Row> rows = read_screen(console);
  SetConsoleTextAttribute(console, before.wAttributes);

  int failures = 0;
  for (std::size_t y = 0; y < rows.size(); ++y) {
    const Row& row = rows[y];
    const std::wstring text = compared(row.characters);
    for (Expectation& expected : expectations) {
      if (text != expected.text) {
        continue;
      }
      ++expected.seen;
      if (row_colour(row) != expected.colour) {
        const std::size_t x = first_off_column(row, expected.colour);
        std::printf(
            "row %zu, column %zu: %s, expected %s\n  row: %s\n", y + 1, x + 1,
            attribute_name(row.attributes[x]).c_str(), attribute_name(expected.colour).c_str(),
            ascii(row.characters.substr(0, row.characters.find_last_not_of(L' ') + 1)).c_str());
        ++failures;
      }
    }
  }
  for (const Expectation& expected : expectations) {
    if (expected.seen == 0) {
      std::printf("not on the screen: %s\n", ascii(expected.shown).c_str());
      ++failures;
    }
  }
  if (status != 0) {
    std::printf("exit status %lu, expected 0\n", status);
    ++failures;
  }
  std::printf(failures == 0 ? "colours as expected\n" : "%d faults\n", failures);
  return failures == 0 ? 0 : 1;
}
