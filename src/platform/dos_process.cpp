// Running programs: a program of the suite by its DOS path, with the
// terminal handed over, and the spooler's tools with their output captured.
// Never through a shell, so no name or argument can change what runs.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/dos.h"
#include "platform/program_internal.h"
#include "platform/dos_internal.h"
#include "platform/terminal.h"

extern char** environ;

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

// Starts a program by its path (or, with envp, found on PATH with that
// environment) with the given standard descriptors (-1 keeps ours). Never a
// shell. execErrno is 0 when it runs, else why it could not; -1 is returned
// then.
pid_t spawn(const std::vector<std::string>& words, char** envp, int in, int out, int err,
            int& execErrno) {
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
    if (in >= 0) dup2(in, 0);
    if (out >= 0) dup2(out, 1);
    if (err >= 0) dup2(err, 2);
    if (envp) execvpe(argv[0], argv.data(), envp);
    else execv(argv[0], argv.data());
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
               std::string_view failurePrompt) {
  std::string host;
  if (int error = detail::hostPath(path, host)) return error;
  struct stat st;
  if (stat(host.c_str(), &st) != 0)
    return detail::dosErrorFromErrno(errno, detail::Op::other, host);
  if (S_ISDIR(st.st_mode) || access(host.c_str(), X_OK) != 0) return dosError::kAccessDenied;

  std::vector<std::string> words{host};
  words.insert(words.end(), arguments.begin(), arguments.end());
  // Like system(): a Ctrl-C in the child must not end the waiting parent.
  struct sigaction ignore {}, oldInt {}, oldQuit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);
  terminal::releaseForChild();
  int err = 0;
  const pid_t pid = spawn(words, nullptr, -1, -1, -1, err);
  const int status = pid > 0 ? waitFor(pid) : -1;
  endAfterChildIfStopRequested();
  if (exitCode) *exitCode = status;
  if (pid > 0 && status != 0 && !failurePrompt.empty())
    terminal::waitForKeyOverChildScreen(failurePrompt);
  terminal::reclaimAfterChild();
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  if (err == 0) return dosError::kNone;
  if (err == EAGAIN) return dosError::kNoMemory;
  if (err == ENOEXEC) return dosError::kAccessDenied;
  return detail::dosErrorFromErrno(err, detail::Op::other, host);
}

namespace detail {

bool runTool(const std::vector<std::string>& argv, std::string_view input, std::string* output,
             int& exitStatus) {
  exitStatus = -1;
  std::vector<std::string> envText;
  for (char** e = environ; *e; ++e) {
    std::string_view v = *e;
    if (!v.starts_with("LANG=") && !v.starts_with("LC_ALL=") && !v.starts_with("LANGUAGE="))
      envText.emplace_back(v);
  }
  envText.emplace_back("LANG=C");
  envText.emplace_back("LC_ALL=C");
  std::vector<char*> envp = argvOf(envText);

  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0) return false;
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    return false;
  }
  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  int err = 0;
  const pid_t pid = spawn(argv, envp.data(), in[0], output ? out[1] : null, null, err);
  for (int fd : {in[0], out[1], null}) close(fd);
  if (pid < 0) {
    close(in[1]);
    close(out[0]);
    return false;
  }
  // A tool that ends without reading its input must not end us by SIGPIPE.
  struct sigaction ignore {}, oldPipe {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &oldPipe);
  size_t done = 0;
  while (done < input.size()) {
    ssize_t n = ::write(in[1], input.data() + done, input.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(in[1]);
  sigaction(SIGPIPE, &oldPipe, nullptr);
  if (output) output->clear();
  char buffer[4096];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof buffer)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    if (output) output->append(buffer, static_cast<size_t>(n));
  }
  close(out[0]);
  exitStatus = waitFor(pid);
  return true;
}

}  // namespace detail
}  // namespace platform
