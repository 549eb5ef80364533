// The console back end on Linux and macOS. A terminal gets UTF-8 (unless its
// locale is Shift_JIS) and ANSI colours; a file or pipe gets the exact
// Shift_JIS bytes and no escape sequences. Descriptors left non-blocking by
// a parent are waited for, and a terminal is never left coloured by a signal.
#include <errno.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <clocale>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/ansi_colour.h"
#include "console/platform.h"

namespace {

// The colour a signal handler sends again after a stop: `due` is the
// sequence of the colour the text being written should have (empty: the
// terminal's own). The main line empties it before it changes the bytes, so
// wherever a signal falls the handler sends a whole sequence or none.
char due_sequence[24];
volatile std::sig_atomic_t due_length = 0;

// Set when a handler's bounded write has run out of time.
volatile std::sig_atomic_t deadline_passed = 0;

void wait_for(int descriptor, short event) {
  pollfd watched{descriptor, event, 0};
  while (::poll(&watched, 1, -1) < 0 && errno == EINTR && deadline_passed == 0) {
  }
}

// Async-signal-safe. Returns 0, or the errno of the failure.
int write_all(const char* bytes, std::size_t length) {
  while (length > 0) {
    if (deadline_passed != 0) {
      return ETIMEDOUT;
    }
    const ssize_t written = ::write(STDOUT_FILENO, bytes, length);
    if (written > 0) {
      bytes += written;
      length -= static_cast<std::size_t>(written);
    } else if (written == 0) {
      return EIO;  // nothing taken from a non-empty buffer would repeat forever
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      wait_for(STDOUT_FILENO, POLLOUT);
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

// Whether standard input and output were terminals at the start: one that
// has gone answers no question about itself any more.
bool input_was_terminal = false;
bool output_was_terminal = false;

// A terminal that has gone (its window closed, its line hung up) sends
// SIGHUP and fails every read and write with EIO, in either order. The run
// always ends by the SIGHUP, as it would had the signal come first; unless
// SIGHUP is ignored (nohup), where the failure is reported.
void end_by_hangup_if_gone(int error, bool terminal) {
  if (error == EIO && terminal) {
    ::raise(SIGHUP);
  }
}

const char* write_bytes(std::string_view bytes) {
  const int error = write_all(bytes.data(), bytes.size());
  end_by_hangup_if_gone(error, output_was_terminal);
  return error == 0 ? nullptr : std::strerror(error);
}

// A terminal that takes no output at all must not keep a signalled program
// from ending or stopping: a handler's write gives up after this long.
constexpr long HANDLER_WRITE_SECONDS = 2;
// After the deadline the timer fires again at this pace, so that a tick that
// falls between the check of deadline_passed and a blocking write is
// followed by one that interrupts it.
constexpr long HANDLER_RETRY_MICROSECONDS = 50000;

void note_deadline(int) {
  deadline_passed = 1;
}

// Writes from inside a handler, for at most HANDLER_WRITE_SECONDS. The real
// timer is the program's own for that time, whatever the parent left SIGALRM
// as: caught without restarting, and repeating, so a stalled write always
// returns.
void write_within_deadline(const char* bytes, std::size_t length) {
  struct sigaction deadline {};
  struct sigaction before {};
  deadline.sa_handler = note_deadline;
  sigemptyset(&deadline.sa_mask);
  ::sigaction(SIGALRM, &deadline, &before);
  sigset_t alarm_only;
  sigset_t mask_before;
  sigemptyset(&alarm_only);
  sigaddset(&alarm_only, SIGALRM);
  ::sigprocmask(SIG_UNBLOCK, &alarm_only, &mask_before);
  deadline_passed = 0;
  itimerval timer{};
  timer.it_value.tv_sec = HANDLER_WRITE_SECONDS;
  timer.it_interval.tv_usec = HANDLER_RETRY_MICROSECONDS;
  itimerval timer_before{};
  ::setitimer(ITIMER_REAL, &timer, &timer_before);
  write_all(bytes, length);
  ::setitimer(ITIMER_REAL, &timer_before, nullptr);
  ::sigprocmask(SIG_SETMASK, &mask_before, nullptr);
  ::sigaction(SIGALRM, &before, nullptr);
  deadline_passed = 0;
}

// Set by SIGCONT. A continue that comes while the stop handler still writes
// (an `fg` or `kill -CONT` right after ^Z) has already asked the program to
// go on: stopping after it would wait for a second one that never comes.
volatile std::sig_atomic_t continued = 0;

void note_continued(int) {
  continued = 1;
}

// The default action of SIGTSTP, from inside its handler: the process stops
// here and goes on when continued, with the handler in place again; unless
// it was continued meanwhile.
void stop_until_continued() {
  struct sigaction own {};
  ::sigaction(SIGTSTP, nullptr, &own);
  ::signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  if (continued == 0) {
    ::raise(SIGTSTP);
  }
  ::sigaction(SIGTSTP, &own, nullptr);
}

// A process in the background of its terminal writes nothing there from a
// handler: with `stty tostop` the write would stop it (SIGTTOU) instead of
// letting it end, and the terminal's colour is the foreground's to set.
bool in_terminal_foreground() {
  const pid_t foreground = ::tcgetpgrp(STDOUT_FILENO);
  return foreground == -1 || foreground == ::getpgrp();
}

// Only async-signal-safe calls. The reset is sent whatever was shown last:
// ^C, ^Z and ^\ make the terminal throw away output it has not shown yet,
// and that may have held the program's own reset. On a plain terminal a
// reset changes nothing.
void leave_terminal_as_found(int signal_number) {
  const int saved_errno = errno;
  continued = 0;
  if (in_terminal_foreground()) {
    write_within_deadline(ANSI_RESET.data(), ANSI_RESET.size());
  }
  if (signal_number == SIGTSTP) {
    stop_until_continued();
    const auto length = static_cast<std::size_t>(due_length);
    if (length > 0 && in_terminal_foreground()) {  // the screen is still being written
      write_within_deadline(due_sequence, length);
    }
  } else {
    // The handler was reset on entry, so the signal now does what it would
    // have done: the shell sees the process killed by it.
    ::raise(signal_number);
  }
  errno = saved_errno;
}

void install_terminal_guard() {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) {
    struct sigaction before {};
    ::sigaction(signal_number, nullptr, &before);
    if (before.sa_handler == SIG_IGN) {
      continue;  // ignored by whoever started us: stays ignored
    }
    struct sigaction guard {};
    guard.sa_handler = leave_terminal_as_found;
    sigemptyset(&guard.sa_mask);
    guard.sa_flags =
        signal_number == SIGTSTP ? SA_RESTART : static_cast<int>(SA_RESETHAND | SA_NODEFER);
    ::sigaction(signal_number, &guard, nullptr);
    if (signal_number == SIGTSTP) {
      struct sigaction resumed {};
      resumed.sa_handler = note_continued;
      sigemptyset(&resumed.sa_mask);
      resumed.sa_flags = SA_RESTART;
      ::sigaction(SIGCONT, &resumed, nullptr);
    }
  }
}

bool equals_ignoring_case(std::string_view left, std::string_view right) {
  if (left.size() != right.size()) {
    return false;
  }
  for (std::size_t i = 0; i < left.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(left[i]) != lower(right[i])) {
      return false;
    }
  }
  return true;
}

bool is_shift_jis_name(std::string_view codeset) {
  bool shift_jis = false;
  // SHIFTJIS is glibc's own spelling of a locale's name (ja_JP.shiftjis).
  for (std::string_view name : {"SHIFT_JIS", "SHIFT-JIS", "SHIFTJIS", "SJIS", "CP932", "932",
                                "WINDOWS-31J", "MS932", "SHIFT_JISX0213", "SHIFTJISX0213"}) {
    shift_jis = shift_jis || equals_ignoring_case(codeset, name);
  }
  return shift_jis;
}

// The character set a locale's name gives, as in ja_JP.SJIS@euro: what
// stands between the dot and the at sign.
std::string_view codeset_in_name(std::string_view name) {
  // Cut by hand: substr() may throw, and would bring in libstdc++ for that
  // alone.
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) {
    return {};
  }
  const std::string_view after(name.data() + dot + 1, name.size() - dot - 1);
  const std::size_t at = after.find('@');
  return {after.data(), at == std::string_view::npos ? after.size() : at};
}

// The name setlocale would have used for LC_CTYPE.
std::string_view locale_name_in_environment() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] != '\0') {
      return value;
    }
  }
  return {};
}

bool locale_is_shift_jis() {
  if (std::setlocale(LC_CTYPE, "") == nullptr) {
    // Not installed here (Debian ships no Shift_JIS locale): its name still
    // says what the terminal shows.
    return is_shift_jis_name(codeset_in_name(locale_name_in_environment()));
  }
  const bool shift_jis = is_shift_jis_name(nl_langinfo(CODESET));
  std::setlocale(LC_CTYPE, "C");
  return shift_jis;
}

}  // namespace

PlatformOutput platform_open() {
  const bool terminal = ::isatty(STDOUT_FILENO) == 1;
  output_was_terminal = terminal;
  input_was_terminal = ::isatty(STDIN_FILENO) == 1;
  return {.interactive = terminal,
          .utf8 = terminal && !locale_is_shift_jis(),
          .takes_colours = terminal};
}

void platform_prepare_colours() {
  install_terminal_guard();
}

const char* platform_write(std::string_view bytes) {
  return write_bytes(bytes);
}

const char* platform_set_colour(Attributes attributes) {
  // Not due while its bytes change.
  due_length = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  const int length = format_ansi_colour(attributes, due_sequence, sizeof due_sequence);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  due_length = length;
  return write_bytes({due_sequence, static_cast<std::size_t>(length)});
}

// A terminal's own colour cannot be asked for, so the colour saved at start
// is brought back by a reset.
const char* platform_restore_colour() {
  due_length = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  return write_bytes(ANSI_RESET);
}

std::size_t platform_read(char* into, std::size_t capacity, const char** failure) {
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, into, capacity);
    if (got >= 0) {
      return static_cast<std::size_t>(got);
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      wait_for(STDIN_FILENO, POLLIN);
    } else if (errno != EINTR) {
      end_by_hangup_if_gone(errno, input_was_terminal);
      *failure = std::strerror(errno);
      return 0;
    }
  }
}

bool platform_messages_in_utf8() {
  return !locale_is_shift_jis();
}

// The first of these that is set names the language of messages.
bool platform_user_language_is_japanese() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] != '\0') {
      return std::string_view(value).starts_with("ja");
    }
  }
  return false;
}
