// Ctrl+C while the program waits at its menu in a console whose colour was
// changed meanwhile (as if a coloured screen were being written): the program
// ends, and the console has the colour it had when the program started. Then
// Ctrl+C again and again while many coloured screens typed ahead are being
// written, each at another moment: the console's colour comes back every time.
// What is typed ahead is the caller's (the test's model of the sessions):
// answers to the menu, one line, given after the start's. Given a part, the
// probe makes only that part's share of the typed-ahead tries, and the try
// at the menu in the first part alone, so that parts can run side by side.
//
//   console_ctrl_c_probe.exe PATH-OF-mirokante.exe TYPED-AHEAD [PART PARTS]
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "tests/windows/console_probe.h"

namespace {

constexpr WORD CYAN = FOREGROUND_GREEN | FOREGROUND_BLUE;
constexpr int MOST_WAITS = 300;  // of 100 ms each
constexpr int TYPED_AHEAD_TRIES = 24;

WORD current_attributes(HANDLE console) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(console, &info);
  return info.wAttributes;
}

// Whether a row of the screen so far holds `text`.
bool screen_holds(HANDLE console, const wchar_t* text) {
  for (const Row& row : read_screen(console)) {
    if (row.characters.find(text) != std::wstring::npos) {
      return true;
    }
  }
  return false;
}

// The menu's quit item, and the about screen's credit.
bool menu_shown(HANDLE console) {
  return screen_holds(console, L"00.");
}

bool about_shown(HANDLE console) {
  return screen_holds(console, L"product by");
}

// One try: Ctrl+C `delay` ms after the first coloured screen came out.
struct Interrupted {
  bool ended;       // within 10 s
  WORD attributes;  // of the console, once it had ended
};

// Ctrl+C to the console's programs; the probe's own colour is put back
// after the program's is read, and a program that did not end is ended.
Interrupted interrupt(HANDLE console, ProbedProgram& started) {
  GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  const bool ended = WaitForSingleObject(started.process.hProcess, 10000) == WAIT_OBJECT_0;
  const WORD attributes = current_attributes(console);
  SetConsoleTextAttribute(console, WHITE_ON_BLUE);
  CloseHandle(started.input);
  if (!ended) {
    TerminateProcess(started.process.hProcess, 1);
  }
  return {ended, attributes};
}

int interrupt_typed_ahead(HANDLE console, const wchar_t* program, const std::string& ahead,
                          DWORD delay) {
  SetConsoleTextAttribute(console, WHITE_ON_BLUE);
  const COORD origin{0, 0};
  DWORD cleared = 0;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(console, &info);
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  FillConsoleOutputCharacterW(console, L' ', cells, origin, &cleared);
  SetConsoleCursorPosition(console, origin);
  ProbedProgram started;
  if (!start_in_console(console, program, started)) {
    std::printf("cannot start the program\n");
    return 1;
  }
  type_into(started, START_ANSWER);
  type_into(started, ahead.c_str());
  for (int wait = 0; wait < MOST_WAITS * 10 && !about_shown(console); ++wait) {
    Sleep(10);
  }
  Sleep(delay);
  const Interrupted interrupted = interrupt(console, started);
  if (!interrupted.ended) {
    std::printf("typed ahead, Ctrl+C after %lu ms: the program did not end\n", delay);
    return 1;
  }
  if (interrupted.attributes != WHITE_ON_BLUE) {
    std::printf("typed ahead, Ctrl+C after %lu ms: console attributes 0x%02X, expected 0x%02X\n",
                delay, interrupted.attributes, WHITE_ON_BLUE);
    return 1;
  }
  return 0;
}

// Ctrl+C at the menu, after the console's colour was changed meanwhile.
int interrupt_at_menu(HANDLE console, const wchar_t* program) {
  ProbedProgram started;
  if (!start_in_console(console, program, started)) {
    std::printf("cannot start the program\n");
    return 1;
  }
  type_into(started, START_ANSWER);
  for (int wait = 0; wait < MOST_WAITS && !menu_shown(console); ++wait) {
    Sleep(100);
  }
  Sleep(200);  // the program now waits for a menu choice
  SetConsoleTextAttribute(console, CYAN);
  const Interrupted interrupted = interrupt(console, started);
  int failures = 0;
  if (!interrupted.ended) {
    std::printf("the program did not end on Ctrl+C\n");
    ++failures;
  }
  if (interrupted.attributes != WHITE_ON_BLUE) {
    std::printf("console attributes 0x%02X after Ctrl+C, expected 0x%02X\n", interrupted.attributes,
                WHITE_ON_BLUE);
    ++failures;
  }
  return failures;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const long part = argc == 5 ? std::wcstol(argv[3], nullptr, 10) : 0;
  const long parts = argc == 5 ? std::wcstol(argv[4], nullptr, 10) : 1;
  if ((argc != 3 && argc != 5) || parts < 1 || part < 0 || part >= parts) {
    std::fprintf(stderr, "usage: console_ctrl_c_probe PROGRAM TYPED-AHEAD [PART PARTS]\n");
    return 2;
  }
  const std::string ahead = typed_line(argv[2]);
  // The probe itself stays to look at the console afterwards.
  SetConsoleCtrlHandler([](DWORD) -> BOOL { return TRUE; }, TRUE);
  HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
  const WORD before = current_attributes(console);
  SetConsoleTextAttribute(console, WHITE_ON_BLUE);

  int failures = part == 0 ? interrupt_at_menu(console, argv[1]) : 0;
  for (int try_number = 0; try_number < TYPED_AHEAD_TRIES; ++try_number) {
    // Spread over the first screens, at moments that fall differently
    // against the colour changes each time.
    if (try_number % parts == part) {
      failures +=
          interrupt_typed_ahead(console, argv[1], ahead, static_cast<DWORD>(try_number * 37 % 400));
    }
  }
  SetConsoleTextAttribute(console, before);
  std::printf(failures == 0 ? "the console's colour came back\n" : "%d faults\n", failures);
  return failures == 0 ? 0 : 1;
}
