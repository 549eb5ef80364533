// What the console probes share: the colour they give the console, the
// program started in this console with a pipe for its input, and what they
// type into it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

inline constexpr WORD WHITE_ON_BLUE =
    FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE | FOREGROUND_INTENSITY | BACKGROUND_BLUE;

// One row of the console's screen: its characters and their attributes.
struct Row {
  std::wstring characters;
  std::vector<WORD> attributes;
};

// The rows written so far.
inline std::vector<Row> read_screen(HANDLE console) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(console, &info);
  std::vector<Row> rows;
  for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
    Row row{std::wstring(info.dwSize.X, L' '), std::vector<WORD>(info.dwSize.X)};
    DWORD read = 0;
    ReadConsoleOutputCharacterW(console, row.characters.data(), info.dwSize.X, {0, y}, &read);
    ReadConsoleOutputAttribute(console, row.attributes.data(), info.dwSize.X, {0, y}, &read);
    rows.push_back(row);
  }
  return rows;
}

struct ProbedProgram {
  PROCESS_INFORMATION process{};
  HANDLE input = nullptr;  // the write end of the program's standard input
};

// Starts the program with this console as its output; false if it cannot.
inline bool start_in_console(HANDLE console, const wchar_t* program, ProbedProgram& started) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE input_read = nullptr;
  CreatePipe(&input_read, &started.input, &inherited, 0);
  SetHandleInformation(started.input, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input_read;
  startup.hStdOutput = console;
  startup.hStdError = console;
  std::wstring command = L"\"" + std::wstring(program) + L"\"";
  const bool created = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &started.process) != 0;
  CloseHandle(input_read);
  return created;
}

inline void type_into(const ProbedProgram& started, const char* typed) {
  DWORD written = 0;
  WriteFile(started.input, typed, static_cast<DWORD>(std::char_traits<char>::length(typed)),
            &written, nullptr);
}

// The start question's yes, which leads to the menu, and the menu's quit.
inline constexpr const char* START_ANSWER = "1\n";
inline constexpr const char* QUIT_ANSWER = "0\n";

// Answers given on the probe's command line (the test's model of the
// sessions), as the program's input carries them: ASCII, the line ended.
inline std::string typed_line(const wchar_t* answers) {
  std::string line;
  for (const wchar_t* at = answers; *at != L'\0'; ++at) {
    line += *at < 0x80 ? static_cast<char>(*at) : '?';
  }
  return line + "\n";
}
