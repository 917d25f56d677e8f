#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace scores::support {

// A helper program for a test or a load run, output sent to a log file; killed and reaped at the
// latest when the object goes.
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, const std::string& log_path);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // False once the program has exited by itself (it is then reaped).
  bool alive();
  // Sends `signal` and waits for the exit.
  void stop(int signal);
  // Sends `signal` without waiting (SIGSTOP, SIGCONT).
  void signal(int signal);

 private:
  pid_t pid_ = -1;
};

// A loopback TCP port that was free a moment ago.
int free_loopback_port();

}  // namespace scores::support
