// One timed run of the built program as the benches start it: in a directory of its own, its
// standard error discarded, measured by its wall-clock and CPU seconds and its peak memory.
#pragma once

#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace benchrun {

struct measured {
  int status;         // the exit status, -1 when it did not exit
  double seconds;     // wall-clock
  double cpuseconds;  // user and system time of the program, all its threads
  long maxrsskb;      // peak resident memory, KB
};

// Runs program with args in dir and waits for it.
inline measured runprogram(const std::string& program, const std::string& dir,
                           const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (std::freopen("/dev/null", "w", stderr) == nullptr) _exit(127);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int raw = 0;
  struct rusage usage = {};
  wait4(pid, &raw, 0, &usage);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, seconds, cpu, usage.ru_maxrss};
}

}  // namespace benchrun
