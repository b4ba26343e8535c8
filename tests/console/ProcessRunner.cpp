/*
 * Starts a program in a child process and collects what it writes, for tests that drive a built
 * executable from outside. The child sends its standard output and error into two pipes, moves to
 * the working folder, adds the environment entries and replaces itself with the program. The
 * parent reads both pipes with poll until each reaches end of file and can send one signal once a
 * text has appeared on the output. It then waits for the child and records how the child ended.
 */
#include "ProcessRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace vlx::test {

TProcessResult RunProcess(const TProcessRun& ARun) {
  int OutPipe[2], ErrPipe[2];
  if (pipe(OutPipe) != 0 || pipe(ErrPipe) != 0) throw std::runtime_error("pipe failed");
  const pid_t Pid = fork();
  if (Pid < 0) throw std::runtime_error("fork failed");
  if (Pid == 0) {
    dup2(OutPipe[1], STDOUT_FILENO);
    dup2(ErrPipe[1], STDERR_FILENO);
    close(OutPipe[0]);
    close(OutPipe[1]);
    close(ErrPipe[0]);
    close(ErrPipe[1]);
    // A working folder that cannot be entered ends the child with 127, the same code as a program
    // that cannot be started.
    if (!ARun.WorkDir.empty() && chdir(ARun.WorkDir.c_str()) != 0) _exit(127);
    for (const std::string& E : ARun.Env) {
      const size_t Eq = E.find('=');
      setenv(E.substr(0, Eq).c_str(), E.substr(Eq + 1).c_str(), 1);
    }
    std::vector<char*> Argv;
    Argv.push_back(const_cast<char*>(ARun.Program.c_str()));
    for (const std::string& A : ARun.Args) Argv.push_back(const_cast<char*>(A.c_str()));
    Argv.push_back(nullptr);
    execv(ARun.Program.c_str(), Argv.data());
    _exit(127);
  }
  // The parent must close its copies of the write ends, or read would never return end of file and
  // the loop would not stop.
  close(OutPipe[1]);
  close(ErrPipe[1]);

  TProcessResult Result;
  bool Signalled = false;
  pollfd Fds[2] = {{OutPipe[0], POLLIN, 0}, {ErrPipe[0], POLLIN, 0}};
  int Open = 2;
  while (Open > 0) {
    // A failed poll, for instance one interrupted by a signal, is simply retried.
    if (poll(Fds, 2, -1) < 0) continue;
    for (int K = 0; K < 2; ++K) {
      if (Fds[K].fd < 0 || !(Fds[K].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char Buffer[4096];
      const ssize_t N = read(Fds[K].fd, Buffer, sizeof Buffer);
      // End of file or a read error closes that pipe; the loop ends once both are closed.
      if (N <= 0) {
        close(Fds[K].fd);
        Fds[K].fd = -1;
        --Open;
        continue;
      }
      (K == 0 ? Result.Out : Result.Err).append(Buffer, static_cast<size_t>(N));
    }
    // The search covers all output gathered so far, so a text split across two reads still
    // matches; the flag keeps the signal to one.
    if (!Signalled && !ARun.SignalWhen.empty() && Result.Out.find(ARun.SignalWhen) != std::string::npos) {
      kill(Pid, ARun.Signal);
      Signalled = true;
    }
  }
  int Status = 0;
  waitpid(Pid, &Status, 0);
  // A process ended by a signal keeps ExitCode at -1 and sets only TermSignal.
  if (WIFEXITED(Status)) Result.ExitCode = WEXITSTATUS(Status);
  if (WIFSIGNALED(Status)) Result.TermSignal = WTERMSIG(Status);
  return Result;
}

}  // namespace vlx::test
