#include "bench/ChildProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/posix/UniqueFd.h"

extern char** environ;

namespace krv::bench {
namespace {

void Check(int error, const char* what) {
    if (error != 0) {
        throw std::runtime_error(std::string(what) + ": " + std::strerror(error));
    }
}

// Owns the file actions of a posix_spawn call.
class SpawnActions {
  public:
    SpawnActions() {
        Check(::posix_spawn_file_actions_init(&actions_), "posix_spawn_file_actions_init");
    }
    ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;

    posix_spawn_file_actions_t* Get() { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_;
};

pid_t Spawn(const std::vector<std::string>& arguments, SpawnActions& actions) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    if (const int error =
            ::posix_spawn(&child, argv[0], actions.Get(), nullptr, argv.data(), environ);
        error != 0) {
        throw std::runtime_error("cannot start " + arguments[0] + ": " + std::strerror(error));
    }
    return child;
}

rusage WaitForSuccess(pid_t child, const std::string& program) {
    int status = 0;
    rusage usage{};
    while (::wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            throw std::runtime_error(std::string("wait4: ") + std::strerror(errno));
        }
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(program + " did not exit with status 0");
    }
    return usage;
}

}  // namespace

std::size_t PeakResidentMemory(const std::vector<std::string>& arguments) {
    SpawnActions actions;
    Check(::posix_spawn_file_actions_addopen(actions.Get(), 1, "/dev/null", O_WRONLY, 0),
          "posix_spawn_file_actions_addopen");
    const rusage usage = WaitForSuccess(Spawn(arguments, actions), arguments[0]);
    // Linux counts ru_maxrss in kibibytes.
    return static_cast<std::size_t>(usage.ru_maxrss) * 1024;
}

std::string OutputOf(const std::vector<std::string>& arguments) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
    }
    platform::posix::UniqueFd readEnd(ends[0]);
    platform::posix::UniqueFd writeEnd(ends[1]);
    SpawnActions actions;
    Check(::posix_spawn_file_actions_adddup2(actions.Get(), writeEnd.Get(), 1),
          "posix_spawn_file_actions_adddup2");
    const pid_t child = Spawn(arguments, actions);
    writeEnd.Close();

    std::string output;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(readEnd.Get(), buffer, sizeof buffer);
        if (got == 0) {
            break;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error(std::string("reading a child's output: ") +
                                     std::strerror(errno));
        }
        output.append(buffer, static_cast<std::size_t>(got));
    }
    WaitForSuccess(child, arguments[0]);
    return output;
}

}  // namespace krv::bench
