// What the command line asks for, and the texts that answer it.
#pragma once

#include <string_view>

// more_than_one: every argument is an option, but only one is answered.
enum class Request { session, usage, version, bad_argument, more_than_one };

struct CommandLine {
  Request request;
  std::string_view bad_argument;  // the first argument not understood
};

CommandLine read_command_line(int argc, const char* const* argv);

// Answers a request other than the session; returns the exit status.
int answer_command_line(const CommandLine& command_line);
