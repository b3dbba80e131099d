/*
 * Runs the command-line program as a child process and gathers its two output streams through
 * pipes. The constructor forks and keeps the read ends; Pump moves whatever has arrived into
 * result_, and both WaitForErr and Wait loop over it. A descriptor of -1 marks a stream that has
 * ended, which tells those loops when to stop. Wait reaps the child and clears pid_, so it comes
 * last; otherwise the destructor kills and reaps.
 */
#include "cli_process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace korvala::test {

std::string CliPath() {
    return KORVALA_CLI_PATH;
}

CliProcess::CliProcess(const std::vector<std::string>& args, SpawnOptions options) {
    int out[2];
    int err[2];
    // exec closes all four pipe ends, while the copies dup2 makes on 1 and 2 lack the flag and
    // stay open.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    std::vector<std::string> argv{CliPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& arg : argv)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    // Built before the fork: the child may only make async-signal-safe calls.
    std::vector<std::string> variables = options.environment;
    // Goes first so that a caller's own entry, standing later, wins in the loop below.
    variables.insert(variables.begin(), "KORVALA_LOCALE=C");
    const auto named = [&variables](const std::string& entry, std::size_t from) {
        // Keeping the '=' stops "PATH=" from matching "PATHEXT=x".
        const std::string name = entry.substr(0, entry.find('=') + 1);
        for (std::size_t i = from; i < variables.size(); ++i)
            if (variables[i].starts_with(name))
                return true;
        return false;
    };
    std::vector<char*> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (!named(*entry, 0))
            environment.push_back(*entry);
    for (std::size_t i = 0; i < variables.size(); ++i)
        if (!named(variables[i], i + 1))
            environment.push_back(variables[i].data());
    environment.push_back(nullptr);

    pid_ = fork();
    if (pid_ == 0) {
        // Only async-signal-safe calls from here: the test may run threads.
        if (options.noNetwork && unshare(CLONE_NEWNET) != 0)
            _exit(kNoNamespaceStatus);
        const int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // SIGINT may be ignored by whatever started the tests; the child must see it.
        signal(SIGINT, SIG_DFL);
        signal(SIGPIPE, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        // A signal mask survives both fork and exec, so a signal blocked in the forking thread
        // would stay blocked in the program.
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execve(pointers[0], pointers.data(), environment.data());
        // Reached only when execve fails; _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    // While the parent holds a write end, read cannot report the end of that stream and Wait would
    // loop forever.
    close(out[1]);
    close(err[1]);
    outFd_ = out[0];
    errFd_ = err[0];
    if (pid_ < 0)
        throw std::runtime_error("cannot start " + argv[0]);
}

CliProcess::~CliProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (outFd_ >= 0)
        close(outFd_);
    if (errFd_ >= 0)
        close(errFd_);
}

bool CliProcess::Pump(std::chrono::milliseconds timeout) {
    // poll skips negative descriptors, so an ended stream can keep its slot.
    pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
    const int ready = poll(fds, 2, static_cast<int>(timeout.count()));
    if (ready <= 0)
        return ready == 0 || errno == EINTR;
    bool open = false;
    for (int i = 0; i < 2; ++i) {
        int& fd = i == 0 ? outFd_ : errFd_;
        std::string& text = i == 0 ? result_.out : result_.err;
        if (fd < 0)
            continue;
        // A hang-up can come with data still in the pipe, so the stream is closed only once read
        // returns no bytes.
        if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[4096];
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0) {
                text.append(buffer, static_cast<std::size_t>(n));
            } else {
                close(fd);
                fd = -1;
                continue;
            }
        }
        open = true;
    }
    return open;
}

bool CliProcess::WaitForErr(const std::string& text, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    // Searches all the text so far, so a match split over two reads is found.
    while (result_.err.find(text) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || (outFd_ < 0 && errFd_ < 0))
            return false;
        if (!Pump(std::min(left, std::chrono::milliseconds(100))) && outFd_ < 0 && errFd_ < 0)
            return result_.err.find(text) != std::string::npos;
    }
    return true;
}

void CliProcess::Signal(int signal) {
    kill(pid_, signal);
}

CliProcess::Result CliProcess::Wait() {
    // Drained before waitpid, because a child blocked on a full pipe would never exit.
    while (outFd_ >= 0 || errFd_ >= 0)
        Pump(std::chrono::milliseconds(1000));
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    // Death by SIGKILL, signal 9, gives 137.
    result_.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result_;
}

CliProcess::Result CliProcess::Run(const std::vector<std::string>& args, SpawnOptions options) {
    CliProcess process(args, options);
    return process.Wait();
}

} // namespace korvala::test
