// Ctrl+C and SIGTERM as a stop request, and the exit status a shell expects of each.

#include "cli/stop_signal.h"

#include <csignal>
#include <gtest/gtest.h>

namespace korvala::cli {
namespace {

TEST(StopSignal, EachSignalGivesItsOwnExitStatus) {
    const struct {
        int signal;
        int status;
    } cases[] = {{SIGINT, 130}, {SIGTERM, 143}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        const StopSignal stop;
        EXPECT_FALSE(StopSignal::Requested());
        std::raise(c.signal);
        EXPECT_TRUE(StopSignal::Requested());
        EXPECT_EQ(StopSignal::ExitStatus(), c.status);
    }
}

} // namespace
} // namespace korvala::cli
