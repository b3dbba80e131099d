#pragma once

// Permission checks as an ordinary user would meet them: the tests run as root, for whom a file's
// mode does not bite.

#include <functional>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace korvala::test {

// Runs `body` as the user "nobody" in a forked child when the tests run as root, else right
// here. The result is what `body` returned (empty: every check held); nullopt when no
// unprivileged user can be had. `body` must only use files that user may reach.
inline std::optional<std::string> RunUnprivileged(const std::function<std::string()>& body) {
    if (::geteuid() != 0)
        return body();
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr)
        return std::nullopt;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        ::close(pipeFds[0]);
        std::string result = "cannot become nobody";
        if (::setgid(nobody->pw_gid) == 0 && ::setuid(nobody->pw_uid) == 0)
            result = body();
        std::size_t done = 0;
        while (done < result.size()) {
            const ssize_t n = ::write(pipeFds[1], result.data() + done, result.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string result;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status))
        return "the unprivileged child ended abnormally";
    return result;
}

} // namespace korvala::test
