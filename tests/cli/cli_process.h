#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace korvala::test {

struct SpawnOptions {
    bool noNetwork = false; // run in a network namespace of its own, without any route
    // "NAME=value" entries that replace the test's own variables of those names. The child runs
    // with KORVALA_LOCALE=C unless one of them names it, so the tests read the original texts
    // whatever language the machine's session has.
    std::vector<std::string> environment{};
};

// korvala-cli run as a child process in the current environment (the test's profile, and the
// options' variables), with its standard output and error captured.
class CliProcess {
public:
    struct Result {
        int status = -1; // exit status; 128 + signal when a signal ended it
        std::string out;
        std::string err;
    };

    // Exit status of a child that could not get its network namespace.
    static constexpr int kNoNamespaceStatus = 99;

    explicit CliProcess(const std::vector<std::string>& args, SpawnOptions options = {});
    ~CliProcess();
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    // Reads until standard error holds `text`; false when the process ended or time ran out.
    bool WaitForErr(const std::string& text,
                    std::chrono::milliseconds timeout = std::chrono::seconds(30));
    void Signal(int signal);
    Result Wait();

    // Runs to the end.
    static Result Run(const std::vector<std::string>& args, SpawnOptions options = {});

private:
    bool Pump(std::chrono::milliseconds timeout);

    pid_t pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    Result result_;
};

// The built program.
std::string CliPath();

} // namespace korvala::test
