/*
 * Starts a program with posix_spawn, gathers its output through pipes or a pseudo terminal, and
 * reports its exit code. Run() prepares the descriptors, spawns, closes its own write ends, then
 * polls until the streams it reads end or the time limit passes, and finally reaps the process.
 * Descriptors are held by Fd, so an exception on the way closes them.
 */
#include "tests/support/process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

extern char** environ;

namespace testproc {
namespace {

constexpr std::chrono::milliseconds kInterruptCheck{10};

// Owns one descriptor, with -1 for none. It moves but does not copy, so two owners never close the
// same one.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return fd_; }
  void Reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

struct PipeEnds {
  Fd read;
  Fd write;
};

PipeEnds MakePipe() {
  int fds[2];
  // Close-on-exec keeps these descriptors out of the program; the copies dup2 makes on its
  // standard streams do not carry the flag.
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  return PipeEnds{Fd(fds[0]), Fd(fds[1])};
}

// A pseudo terminal: the read end is its master, the write end its slave, in raw mode.
PipeEnds MakeTerminal() {
  Fd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (master.Get() < 0 || ::grantpt(master.Get()) != 0 || ::unlockpt(master.Get()) != 0) {
    throw std::runtime_error("pseudo terminal");
  }
  const char* name = ::ptsname(master.Get());
  Fd slave(name != nullptr ? ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1);
  termios mode{};
  if (slave.Get() < 0 || ::tcgetattr(slave.Get(), &mode) != 0) throw std::runtime_error("pseudo terminal");
  ::cfmakeraw(&mode);
  if (::tcsetattr(slave.Get(), TCSANOW, &mode) != 0) throw std::runtime_error("pseudo terminal");
  return PipeEnds{std::move(master), std::move(slave)};
}

}  // namespace

ProcessResult Run(const std::string& program, const std::vector<std::string>& args,
                  const RunOptions& options) {
  const StdoutTarget stdoutTarget = options.stdoutTarget;
  const std::function<bool()>& interruptWhen = options.interruptWhen;
  auto [outRead, outWrite] = MakePipe();
  auto [errRead, errWrite] = options.stderrOnTerminal ? MakeTerminal() : MakePipe();
  // For ClosedPipe this must precede the spawn: the program then writes to a pipe without a reader
  // from its first byte.
  if (stdoutTarget != StdoutTarget::Collected) outRead.Reset();

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdoutTarget == StdoutTarget::FullDevice) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/full", O_WRONLY, 0);
  } else {
    posix_spawn_file_actions_adddup2(&actions, outWrite.Get(), STDOUT_FILENO);
  }
  posix_spawn_file_actions_adddup2(&actions, errWrite.Get(), STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

  std::vector<std::string> argvStrings{program};
  argvStrings.insert(argvStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // Pointers are taken once argvStrings is complete, since a growing vector would move its strings
  // and leave them dangling.
  for (auto& a : argvStrings) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The program starts with a broken pipe's default effect, as from a shell, whatever this
  // process does with it: its own handling is what the tests look at.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaulted;
  sigemptyset(&defaulted);
  sigaddset(&defaulted, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaulted);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  pid_t pid = 0;
  int rc = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // posix_spawn returns the error number itself. `program` is taken as a path, not searched for in
  // PATH.
  if (rc != 0) throw std::runtime_error("cannot start " + program);
  // As long as this process held a write end, the program's exit would not show as end of file and
  // the loop would run to the limit.
  outWrite.Reset();
  errWrite.Reset();

  ProcessResult result;
  const auto deadline = std::chrono::steady_clock::now() + options.limit;
  // With standard output not collected, only standard error keeps the loop going.
  bool outOpen = outRead.Get() >= 0, errOpen = true, killed = false;
  int interruptsSent = 0;
  std::array<char, 65536> buffer{};
  while ((outOpen || errOpen) && !killed) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Also keeps a negative wait from reaching poll(), which would take it as no limit.
    if (left.count() <= 0) {
      ::kill(pid, SIGKILL);
      killed = true;
      break;
    }
    // Once the last interrupt is sent, the predicate is no longer asked and poll() may sleep for
    // all the time left instead of at most 10 ms.
    const bool watching = interruptWhen && interruptsSent < options.interrupts;
    if (watching && interruptWhen()) {
      ::kill(pid, SIGINT);
      ++interruptsSent;
    }
    const auto wait = watching ? std::min(left, kInterruptCheck) : left;
    // poll() skips an entry whose descriptor is -1, so a finished stream drops out.
    pollfd fds[2] = {{outOpen ? outRead.Get() : -1, POLLIN, 0}, {errOpen ? errRead.Get() : -1, POLLIN, 0}};
    if (::poll(fds, 2, static_cast<int>(wait.count())) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      // A terminal whose last writer is gone answers EIO rather than end of file.
      ssize_t n = ::read(fds[i].fd, buffer.data(), buffer.size());
      if (n > 0) {
        (i == 0 ? result.out : result.err).append(buffer.data(), static_cast<std::size_t>(n));
      } else {
        (i == 0 ? outOpen : errOpen) = false;
      }
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Death by a signal also gives -1, whether from the kill above or another.
  result.exitCode = (!killed && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace testproc
