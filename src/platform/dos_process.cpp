// Running programs: a program of the suite by its DOS path, with the
// terminal handed over. Never through a shell, so no name or argument can
// change what runs.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/program_internal.h"
#include "platform/terminal.h"

namespace platform {
namespace {

std::vector<char*> argvOf(const std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  return argv;
}

int waitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The child's exec failure comes back through a pipe that closes on a
// successful exec: 0 when the program runs, else its errno.
int execError(int readEnd) {
  int err = 0;
  ssize_t n;
  while ((n = read(readEnd, &err, sizeof err)) < 0 && errno == EINTR) {
  }
  close(readEnd);
  return n == static_cast<ssize_t>(sizeof err) ? err : 0;
}

[[noreturn]] void reportExecFailure(int writeEnd) {
  int err = errno;
  (void)!::write(writeEnd, &err, sizeof err);
  _exit(127);
}

// Starts a program by its path, never through a shell. execErrno is 0 when
// it runs, else why it could not; -1 is returned then.
pid_t spawn(const std::vector<std::string>& words, int& execErrno) {
  std::vector<char*> argv = argvOf(words);
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    execErrno = errno;
    return -1;
  }
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGINT, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
    execv(argv[0], argv.data());
    reportExecFailure(report[1]);
  }
  const int forkErrno = errno;
  close(report[1]);
  if (pid < 0) {
    close(report[0]);
    execErrno = forkErrno;
    return -1;
  }
  execErrno = execError(report[0]);
  if (execErrno != 0) {
    waitFor(pid);
    return -1;
  }
  return pid;
}

}  // namespace

int runProgram(std::string_view path, const std::vector<std::string>& arguments, int* exitCode,
               std::string_view failurePrompt, int successWaitMs) {
  std::string host;
  if (int error = detail::hostPath(path, host)) return error;
  struct stat st;
  if (stat(host.c_str(), &st) != 0)
    return detail::dosErrorFromErrno(errno, detail::Op::other, host);
  if (S_ISDIR(st.st_mode) || access(host.c_str(), X_OK) != 0) return dosError::kAccessDenied;

  std::vector<std::string> words{host};
  words.insert(words.end(), arguments.begin(), arguments.end());
  // Like system(): a Ctrl-C in the child must not end the waiting parent.
  struct sigaction ignore {
  }, oldInt{}, oldQuit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);
  terminal::releaseForChild();
  int err = 0;
  const pid_t pid = spawn(words, err);
  const int status = pid > 0 ? waitFor(pid) : -1;
  endAfterChildIfStopRequested();
  if (exitCode) *exitCode = status;
  if (pid > 0 && status != 0 && !failurePrompt.empty())
    terminal::waitForKeyOverChildScreen(failurePrompt);
  else if (pid > 0 && status == 0 && successWaitMs > 0)
    terminal::waitForKeyOverChildScreen({}, successWaitMs);
  terminal::reclaimAfterChild();
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  catchEndSignalsAgain();
  if (err == 0) return dosError::kNone;
  if (err == EAGAIN) return dosError::kNoMemory;
  if (err == ENOEXEC) return dosError::kAccessDenied;
  return detail::dosErrorFromErrno(err, detail::Op::other, host);
}

}  // namespace platform
