// The POSIX back end's terminal guard. How it works:
//
// State, shared between the main line and the handlers, each written by one
// side only: `due_sequence`/`due_length`, the colour the text being written
// should have (the main line empties it before changing its bytes, with
// signal fences, so a handler sees a whole sequence or none);
// `deadline_passed`, set by SIGALRM while a handler writes; `continued`, set
// by SIGCONT.
//
// Handlers: SIGINT, SIGTERM, SIGHUP and SIGQUIT send a reset and raise the
// signal again with its default action (the handler is reset on entry), so
// the shell sees the program killed by it. SIGTSTP sends a reset, stops the
// process as the default action would, and once continued sends the due
// colour again so that the screen goes on in its colour. A process in the
// background of its terminal sends nothing.
//
// Why the deadline: a terminal that takes no output (stopped by ^S, or a
// reader that has stalled) would hold a handler's write for ever, and the
// program would neither end nor stop. Each handler's write gives up after
// two seconds, timed by the real timer, which is the program's own for that
// long whatever the parent left SIGALRM as.
#include "console/posix/terminal_guard_posix.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstddef>
#include <string_view>

#include "console/ansi_colour.h"

namespace {

// The due colour; none (length 0) while the terminal's own is due.
char due_sequence[ANSI_COLOUR_CAPACITY];
volatile std::sig_atomic_t due_length = 0;

// Set when a handler's bounded write has run out of time.
volatile std::sig_atomic_t deadline_passed = 0;

}  // namespace

void wait_for(int descriptor, short event) {
  pollfd watched{descriptor, event, 0};
  while (::poll(&watched, 1, -1) < 0 && errno == EINTR && deadline_passed == 0) {
  }
}

int write_all_to_output(const char* bytes, std::size_t length) {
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

namespace {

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
  write_all_to_output(bytes, length);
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

// Only async-signal-safe calls, but for the deadline's setitimer, which
// POSIX does not list (its timer_settime it does); on Linux it is a plain
// system call that touches no state of the C library. The reset is sent
// whatever was shown last:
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

}  // namespace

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

void set_due_colour(std::string_view sequence) {
  // Not due while its bytes change.
  due_length = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  const std::size_t length = sequence.size() < sizeof due_sequence ? sequence.size() : 0;
  for (std::size_t i = 0; i < length; ++i) {
    due_sequence[i] = sequence[i];
  }
  std::atomic_signal_fence(std::memory_order_seq_cst);
  due_length = static_cast<std::sig_atomic_t>(length);
}

void clear_due_colour() {
  due_length = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}
