#include "app/command_line.h"

#include "console/console.h"

namespace {

constexpr int BAD_USAGE_STATUS = 2;

// Windows programs also take "/?"; the build says whether this is one.
constexpr bool WINDOWS_OPTIONS = MIROKANTE_WINDOWS_OPTIONS;

constexpr Text USAGE =
    text<Utf8("Usage: mirokante [--help | --version]\n"
              "\n"
              "An interactive console program in Japanese that estimates an average body\n"
              "weight, a basic daily calorie consumption and an obesity degree from a\n"
              "height and a weight. It takes no arguments: run it and answer its\n"
              "questions with numbers, ended by Enter.\n"
              "\n"
              "Options:\n"
              "  --help     show this help and exit (\"/?\" too on Windows)\n"
              "  --version  show the version and exit\n"
              "\n"
              "The manual: man mirokante (in Japanese: man -L ja mirokante); on Windows,\n"
              "README.txt beside the program.\n")>;

constexpr Text VERSION = text<Utf8("mirokante " MIROKANTE_VERSION "\n")>;

// Written the way the screens are, so that a terminal, a full non-blocking
// pipe or a Windows console gets it as it gets them.
int answer_with(const Text& answer) {
  open_console();
  write_text(answer);
  return finish_console(0);
}

bool is_help(std::string_view argument) {
  return argument == "--help" || (WINDOWS_OPTIONS && argument == "/?");
}

bool is_option(std::string_view argument) {
  return is_help(argument) || argument == "--version";
}

}  // namespace

CommandLine read_command_line(int argc, const char* const* argv) {
  if (argc <= 1) {
    return {Request::session, {}};
  }
  for (int i = 1; i < argc; ++i) {
    if (!is_option(argv[i])) {
      return {Request::bad_argument, argv[i]};
    }
  }
  if (argc > 2) {
    return {Request::more_than_one, {}};
  }
  return {is_help(argv[1]) ? Request::usage : Request::version, {}};
}

int answer_command_line(const CommandLine& command_line) {
  switch (command_line.request) {
    case Request::usage:
      return answer_with(USAGE);
    case Request::version:
      return answer_with(VERSION);
    case Request::more_than_one:
      write_to_standard_error({"mirokante: one option at a time; try 'mirokante --help'\n"});
      return BAD_USAGE_STATUS;
    case Request::bad_argument:
    case Request::session:
      break;
  }
  write_to_standard_error(
      {"mirokante: unknown argument '", command_line.bad_argument, "'; try 'mirokante --help'\n"});
  return BAD_USAGE_STATUS;
}
