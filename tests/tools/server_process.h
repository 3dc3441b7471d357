#pragma once
// A server program run as a child process for a test: started with its standard output
// on a pipe, ready once a given line appears, stopped with SIGTERM (SIGKILL after a
// generous deadline) and reaped.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tools/tool_fixture.h"

namespace vistel::test {

class ServerProcess {
public:
    ServerProcess() = default;
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ~ServerProcess() { Stop(); }

    // Starts argv[0]; standard error goes to errPath. False when it cannot be started.
    // The program gets SIGTERM if the test process dies first, so that a crashed or timed
    // out test leaves no server behind.
    bool Start(const std::vector<std::string>& argv, const std::string& errPath) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return false;
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        const pid_t parent = ::getpid();
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only async-signal-safe calls between fork and exec.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent) ::_exit(127);
            const int in = ::open("/dev/null", O_RDONLY);
            const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (in < 0 || err < 0) ::_exit(127);
            ::dup2(in, STDIN_FILENO);
            ::dup2(fds[1], STDOUT_FILENO);
            ::dup2(err, STDERR_FILENO);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        m_out = fds[0];
        return m_pid > 0;
    }

    // Reads standard output until a line starts with `prefix`; that line, or nothing when
    // the program ends or the deadline passes first.
    std::optional<std::string> WaitForLine(const std::string& prefix,
                                           std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        for (;;) {
            for (size_t nl; (nl = m_buffer.find('\n')) != std::string::npos;) {
                std::string line = m_buffer.substr(0, nl);
                m_buffer.erase(0, nl + 1);
                m_lines.push_back(line);
                if (line.rfind(prefix, 0) == 0) return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || m_out < 0) return std::nullopt;
            pollfd p{m_out, POLLIN, 0};
            if (::poll(&p, 1, int(left.count())) <= 0) continue;
            char buf[4096];
            const ssize_t n = ::read(m_out, buf, sizeof buf);
            if (n <= 0) return std::nullopt;
            m_buffer.append(buf, size_t(n));
        }
    }

    // Whether the program has ended by itself (it is then reaped; Stop returns its code).
    bool Exited() {
        if (m_pid <= 0) return true;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) != m_pid) return false;
        m_pid = -1;
        m_exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
    }

    // Every standard output line read so far.
    const std::vector<std::string>& lines() const { return m_lines; }
    pid_t pid() const { return m_pid; }

    // SIGTERM, then waits (SIGKILL after the deadline); the exit code, or 128 + signal.
    int Stop(std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
        if (m_out >= 0 && m_pid <= 0) {
            ::close(m_out);
            m_out = -1;
        }
        if (m_pid <= 0) return m_exit;
        ::kill(m_pid, SIGTERM);
        const auto end = std::chrono::steady_clock::now() + deadline;
        int status = 0;
        for (;;) {
            const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
            if (r == m_pid) break;
            if (std::chrono::steady_clock::now() >= end) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, &status, 0);
                break;
            }
            // Polling the child's end: a pipe would need the child's help.
            pollfd none{-1, 0, 0};
            ::poll(&none, 0, 10);
        }
        m_pid = -1;
        if (m_out >= 0) ::close(m_out);
        m_out = -1;
        m_exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return m_exit;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    int m_exit = -1;
    std::string m_buffer;
    std::vector<std::string> m_lines;
};

}  // namespace vistel::test
