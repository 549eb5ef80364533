// What the console probes share: the colour they give the console, and the
// program started in this console with a pipe for its input.
#pragma once

#include <windows.h>

#include <string>

inline constexpr WORD WHITE_ON_BLUE =
    FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE | FOREGROUND_INTENSITY | BACKGROUND_BLUE;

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
