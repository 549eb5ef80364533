// Runs the program in this console after giving the console a colour of its
// own (white on blue), feeds it a session through a pipe (the start, the
// caller's answers at the menu, the quit), and then reads the console's
// screen back: the banner and the about text must be cyan, the version line
// dark yellow, and every other text, prompts included, white on blue again
// rather than some fixed default.
//
//   console_colour_probe.exe PATH-OF-mirokante.exe ANSWERS
#include <windows.h>

#include <cstddef>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "tests/windows/console_probe.h"

namespace {

constexpr WORD CYAN = FOREGROUND_GREEN | FOREGROUND_BLUE;
constexpr WORD DARK_YELLOW = FOREGROUND_RED | FOREGROUND_GREEN;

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

// How a row is recognised. ASCII is safest: the console may keep a
// double-width character in one cell or in two.
enum class Match { whole_row, beginning, character };

struct Expectation {
  Match match;
  std::wstring marker;
  WORD colour;
  const char* what;
  int seen = 0;
};

std::wstring trimmed(const std::wstring& text) {
  const std::size_t first = text.find_first_not_of(L' ');
  if (first == std::wstring::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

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

bool matches(const Expectation& expected, const std::wstring& text) {
  switch (expected.match) {
    case Match::whole_row:
      return text == expected.marker;
    case Match::beginning:
      return text.rfind(expected.marker, 0) == 0;
    case Match::character:
      return text.find(expected.marker) != std::wstring::npos;
  }
  return false;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: console_colour_probe PROGRAM ANSWERS\n");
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

  Expectation expectations[] = {
      {Match::whole_row, std::wstring(31, L'*'), CYAN, "banner rule"},
      {Match::whole_row, L"*" + std::wstring(29, L' ') + L"*", CYAN, "banner blank row"},
      {Match::whole_row, std::wstring(41, L'_'), DARK_YELLOW, "version rule"},
      {Match::whole_row, std::wstring(51, L'_'), CYAN, "about top rule"},
      {Match::whole_row, std::wstring(52, L'_'), CYAN, "about bottom rule"},
      {Match::whole_row, L"product by pelgrista58", CYAN, "credit line"},
      {Match::whole_row, std::wstring(74, L'*'), WHITE_ON_BLUE, "menu rule"},
      {Match::beginning, L"00.", WHITE_ON_BLUE, "menu quit row"},
      {Match::beginning, L"1. ", WHITE_ON_BLUE, "menu measures row"},
      {Match::beginning, L"11. ", WHITE_ON_BLUE, "menu information row"},
      {Match::character, L"\x5f15", WHITE_ON_BLUE, "continue prompt"},  // 引, in no other row
      {Match::character, L"\x8d77", WHITE_ON_BLUE, "start question"},   // 起
      {Match::character, L"\xff1c", WHITE_ON_BLUE, "menu heading"},     // ＜
      {Match::character, L"\x8aa0", CYAN, "about text"},                // 誠
  };
  int failures = 0;
  for (std::size_t y = 0; y < rows.size(); ++y) {
    const Row& row = rows[y];
    const std::wstring text = trimmed(row.characters);
    for (Expectation& expected : expectations) {
      if (!matches(expected, text)) {
        continue;
      }
      ++expected.seen;
      if (row_colour(row) != expected.colour) {
        const std::size_t x = first_off_column(row, expected.colour);
        std::printf(
            "%s, row %zu, column %zu: %s, expected %s\n  row: %s\n", expected.what, y + 1, x + 1,
            attribute_name(row.attributes[x]).c_str(), attribute_name(expected.colour).c_str(),
            ascii(row.characters.substr(0, row.characters.find_last_not_of(L' ') + 1)).c_str());
        ++failures;
      }
    }
  }
  for (const Expectation& expected : expectations) {
    if (expected.seen == 0) {
      std::printf("%s: not on the screen\n", expected.what);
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
