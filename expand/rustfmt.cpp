#include "rustfmt.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace talvex::tools {
namespace {

class Fd {
 public:
  Fd() = default;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

struct Pipe {
  Fd read;
  Fd write;

  bool open() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    read.reset(fds[0]);
    write.reset(fds[1]);
    return true;
  }
};

// rustfmt may stop reading before it has all of the source; writing to it
// then must fail with EPIPE rather than end this process.
class IgnoreSigpipe {
 public:
  IgnoreSigpipe() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    installed_ = ::sigaction(SIGPIPE, &ignore, &previous_) == 0;
  }
  IgnoreSigpipe(const IgnoreSigpipe&) = delete;
  IgnoreSigpipe& operator=(const IgnoreSigpipe&) = delete;
  ~IgnoreSigpipe() {
    if (installed_) ::sigaction(SIGPIPE, &previous_, nullptr);
  }

 private:
  struct sigaction previous_ {};
  bool installed_ = false;
};

class SpawnSetup {
 public:
  SpawnSetup() {
    ::posix_spawn_file_actions_init(&actions_);
    ::posix_spawnattr_init(&attrs_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  ~SpawnSetup() {
    ::posix_spawnattr_destroy(&attrs_);
    ::posix_spawn_file_actions_destroy(&actions_);
  }
  posix_spawn_file_actions_t* actions() { return &actions_; }
  posix_spawnattr_t* attrs() { return &attrs_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attrs_;
};

// Writes `source` to `to` while reading `from`, so that neither side of the
// two pipes can fill up and stall the other.
bool exchange(std::string_view source, Fd& to, Fd& from, std::string& output) {
  std::size_t written = 0;
  if (source.empty()) to.reset();
  char buffer[65536];
  while (true) {
    pollfd fds[2] = {{from.get(), POLLIN, 0}, {to.get(), POLLOUT, 0}};
    const nfds_t count = to.get() >= 0 ? 2 : 1;
    if (::poll(fds, count, -1) < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (count == 2 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      const ssize_t n = ::write(to.get(), source.data() + written, source.size() - written);
      if (n < 0 && errno != EINTR && errno != EAGAIN) return false;
      if (n > 0) written += static_cast<std::size_t>(n);
      if (written == source.size()) to.reset();
    }
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      const ssize_t n = ::read(from.get(), buffer, sizeof buffer);
      if (n < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        return false;
      }
      if (n == 0) return to.get() < 0;  // rustfmt is done; it must have read everything
      output.append(buffer, static_cast<std::size_t>(n));
    }
  }
}

}  // namespace

Formatted format_with_rustfmt(std::string_view source) {
  const Formatted kFailed{Formatted::Status::Failed, {}};
  Pipe input;
  Pipe output;
  if (!input.open() || !output.open()) return kFailed;
  if (::fcntl(input.write.get(), F_SETFL, O_NONBLOCK) != 0) return kFailed;

  SpawnSetup setup;
  ::posix_spawn_file_actions_adddup2(setup.actions(), input.read.get(), STDIN_FILENO);
  ::posix_spawn_file_actions_adddup2(setup.actions(), output.write.get(), STDOUT_FILENO);
  ::posix_spawn_file_actions_addopen(setup.actions(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // The child starts with the default SIGPIPE, whatever this process does.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  ::posix_spawnattr_setsigdefault(setup.attrs(), &defaults);
  ::posix_spawnattr_setflags(setup.attrs(), POSIX_SPAWN_SETSIGDEF);

  char program[] = "rustfmt";
  char edition_flag[] = "--edition";
  char edition[] = "2021";
  char emit_flag[] = "--emit";
  char emit[] = "stdout";
  char* argv[] = {program, edition_flag, edition, emit_flag, emit, nullptr};

  const IgnoreSigpipe ignore_sigpipe;
  pid_t child = 0;
  if (const int error = ::posix_spawnp(&child, program, setup.actions(), setup.attrs(), argv, environ); error != 0) {
    return error == ENOENT ? Formatted{} : kFailed;
  }
  input.read.reset();
  output.write.reset();

  std::string formatted;
  const bool exchanged = exchange(source, input.write, output.read, formatted);
  input.write.reset();
  output.read.reset();
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return kFailed;
  }
  if (!exchanged || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return kFailed;
  return Formatted{Formatted::Status::Done, std::move(formatted)};
}

}  // namespace talvex::tools
