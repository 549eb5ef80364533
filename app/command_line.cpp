/*
 * Turns the program's arguments into one request and answers the requests that need no session.
 * read_command_line only classifies and writes nothing; answer_command_line then picks the
 * language and writes either the usage or version to standard output through the console, or a
 * refusal to standard error. The two meet only in CommandLine, whose text still belongs to argv.
 */
#include "app/command_line.h"

#include "console/console.h"
#include "menu/program_version.h"

namespace {

// Differs from the 1 that finish_console returns for failed output, so a caller can tell the two
// apart.
constexpr int BAD_USAGE_STATUS = 2;

// Windows programs also take "/?"; the build says whether this is one.
constexpr bool WINDOWS_OPTIONS = MIROKANTE_WINDOWS_OPTIONS;

// The usage in the user's language; both say the same.
constexpr Text USAGE =
    text<Utf8("Usage: mirokante [--help | --version]\n"
              "\n"
              "An interactive console program in Japanese that estimates an average body\n"
              "weight, a basic daily calorie consumption and an obesity degree from a\n"
              "height and a weight. It takes no arguments: run it and answer its\n"
              "questions with numbers, ended by Enter.\n"
              "\n"
              "Options:\n"
              "  -h, --help  show this help and exit (\"/?\" too on Windows)\n"
              "  --version   show the version and exit\n"
              "\n"
              "The manual: man mirokante (in Japanese: man -L ja mirokante); on Windows,\n"
              "README.txt beside the program.\n")>;

constexpr Text JAPANESE_USAGE =
    text<Utf8("使い方: mirokante [--help | --version]\n"
              "\n"
              "身長と体重から、平均体重・一日の基本的な消費カロリー・肥満度を求める、\n"
              "日本語の対話式コンソールプログラムです。引数は取りません。起動して、\n"
              "質問に数で答えてください（答えは Enter キーで終わります）。\n"
              "\n"
              "オプション:\n"
              "  -h, --help  この使い方を表示して終了します（Windows では \"/?\" も同じ）\n"
              "  --version   バージョンを表示して終了します\n"
              "\n"
              "説明書: man mirokante（日本語版: man -L ja mirokante）。Windows では、\n"
              "プログラムと同じフォルダーの README.txt です。\n")>;

constexpr Text VERSION = text<"mirokante " + PROGRAM_VERSION + "\n">;

// The refusals, in the user's language like the usage; the unknown argument
// stands between the two halves of its message.
struct Refusal {
  Text one_option;
  Text unknown_before;
  Text unknown_after;
};

constexpr Refusal ENGLISH_REFUSAL = {
    text<Utf8("mirokante: one option at a time; try 'mirokante --help'\n")>,
    text<Utf8("mirokante: unknown argument '")>, text<Utf8("'; try 'mirokante --help'\n")>};
constexpr Refusal JAPANESE_REFUSAL = {
    text<Utf8("mirokante: オプションは一度に一つだけです。'mirokante --help' "
              "で使い方を表示できます。\n")>,
    text<Utf8("mirokante: 引数 '")>,
    text<Utf8("' は使えません。'mirokante --help' で使い方を表示できます。\n")>};

// Written the way the screens are, so that a full non-blocking pipe or a
// Windows console gets it as it gets them, in the locale's character set.
int answer_with(const Text& answer) {
  open_console_for_messages();
  write_text(answer);
  // Output to a file or pipe may still sit in the console's buffer; this delivers it, and turns
  // the 0 into 1 if a write failed.
  return finish_console(0);
}

// Where WINDOWS_OPTIONS is false, "/?" fails this test and is refused as an unknown argument.
bool is_help(std::string_view argument) {
  return argument == "--help" || argument == "-h" || (WINDOWS_OPTIONS && argument == "/?");
}

bool is_option(std::string_view argument) {
  return is_help(argument) || argument == "--version";
}

}  // namespace

CommandLine read_command_line(int argc, const char* const* argv) {
  if (argc <= 1) {
    return {Request::session, {}};
  }
  // Unknown arguments are looked for before the count is checked, so "--help x" is refused for
  // "x", while "--help --version" passes the loop and becomes more_than_one.
  for (int i = 1; i < argc; ++i) {
    if (!is_option(argv[i])) {
      // The view points into argv, which must outlive the result.
      return {Request::bad_argument, argv[i]};
    }
  }
  if (argc > 2) {
    return {Request::more_than_one, {}};
  }
  // Exactly one argument is left here and it passed is_option, so not being help means
  // "--version".
  return {is_help(argv[1]) ? Request::usage : Request::version, {}};
}

int answer_command_line(const CommandLine& command_line) {
  const bool japanese = user_language_is_japanese();
  const Refusal& refusal = japanese ? JAPANESE_REFUSAL : ENGLISH_REFUSAL;
  switch (command_line.request) {
    case Request::usage:
      return answer_with(japanese ? JAPANESE_USAGE : USAGE);
    case Request::version:
      return answer_with(VERSION);
    case Request::more_than_one:
      write_to_standard_error({in_message_form(refusal.one_option)});
      return BAD_USAGE_STATUS;
    case Request::bad_argument:
      // The argument goes out on its own between the halves, because only that call escapes
      // control characters; a refusal does not open the console.
      write_to_standard_error({in_message_form(refusal.unknown_before)});
      write_argument_to_standard_error(command_line.bad_argument);
      write_to_standard_error({in_message_form(refusal.unknown_after)});
      return BAD_USAGE_STATUS;
    case Request::session:
      break;  // run_program's, never an answer
  }
  return 0;
}
