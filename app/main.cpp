/*
 * Runs the session when no arguments are given, and otherwise answers the command line.
 */
#include "app/command_line.h"
#include "menu/program_flow.h"

int main(int argc, char** argv) {
  const CommandLine command_line = read_command_line(argc, argv);
  if (command_line.request == Request::session) {
    return run_program();
  }
  return answer_command_line(command_line);
}
