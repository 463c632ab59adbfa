// The service frame: console mode, the stop signal and the service's states.
#include "utility/VykService.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The using declarations make the two inherited methods callable from the tests. The dependency
// list is a literal with zeros inside; the literal's own end mark adds the second zero that closes
// the list.
class TestService : public CVykService {
public:
    TestService() : CVykService("TestSvc", "testsvc", "Test Dienst", "netz\0zeit\0") {}
    using CVykService::ReportStatusToSCMgr;
    using CVykService::RunService;
};

// Everything the file descriptor delivers until it is closed.
std::string readAll(int fd)
{
    std::string text;
    char buffer[256];
    ssize_t n;
    // read gives 0 only when every copy of the write end is closed, so the caller has to close its
    // own copy first.
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

} // namespace

TEST(VykService, ConsoleModeStopsOnSigint)
{
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child's standard output becomes the pipe. Both original descriptors are closed
        // afterwards, so the write end disappears with the child.
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        TestService service;
        char program[] = "testsvc";
        char debug[] = "-debug";
        char* argv[] = {program, debug, nullptr};
        // _exit does not flush stdio buffers, so the parent sees only what was already flushed
        // into the pipe.
        _exit(service.Main(2, argv, nullptr));
    }
    // If the parent kept this end open, readAll would never reach the end of the text.
    close(out[1]);
    // the signal goes once the service has started to wait
    std::string text;
    char c;
    // Reading byte by byte stops exactly after the awaited line; the end of the pipe stops it too,
    // should the child end early.
    while (text.find("ServiceStart\n") == std::string::npos && read(out[0], &c, 1) == 1)
        text.push_back(c);
    ASSERT_EQ(kill(child, SIGINT), 0);
    text += readAll(out[0]);
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(text, "Debugging Test Dienst.\nServiceStart\nStopping Test Dienst.\n");
    ASSERT_TRUE(WIFEXITED(status)) << "the service ended by itself, not by the signal";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(VykService, StopWhileRunningAsAServiceEndsStopped)
{
    TestService service;
    // The stop comes from another thread and is complete before the service runs. RunService must
    // find the earlier request and return instead of waiting for a new one.
    std::thread stopper([&] { service.ServiceStop(); });
    stopper.join();
    service.RunService(1, nullptr);
    EXPECT_EQ(service.CurrentStatus().currentState, CVykService::Stopped);
    EXPECT_EQ(service.CurrentStatus().win32ExitCode, 0u);
    EXPECT_EQ(service.CurrentStatus().checkPoint, 0u);
    EXPECT_EQ(service.CurrentStatus().controlsAccepted, 5u);
}

TEST(VykService, ReportedStatesAndCheckPoints)
{
    TestService service;
    EXPECT_EQ(service.ReportStatusToSCMgr(CVykService::StartPending, 0, 3000), 1);
    EXPECT_EQ(service.CurrentStatus().controlsAccepted, 0u);
    // The first check point is only required to be above 0. The next pending state raises it by
    // one, and Running sets it back to 0.
    const unsigned long first = service.CurrentStatus().checkPoint;
    EXPECT_GT(first, 0u);
    service.ReportStatusToSCMgr(CVykService::StopPending, 0, 1000);
    EXPECT_EQ(service.CurrentStatus().checkPoint, first + 1);
    EXPECT_EQ(service.CurrentStatus().waitHint, 1000u);
    service.ReportStatusToSCMgr(CVykService::Running, 0, 0);
    EXPECT_EQ(service.CurrentStatus().checkPoint, 0u);
}

TEST(VykService, SwitchesWithoutRegardToCaseAndUsageOtherwise)
{
    {
        TestService service;
        char program[] = "testsvc";
        // The slash and the capitals must count the same as "-install".
        char install[] = "/INSTALL";
        char* argv[] = {program, install, nullptr};
        testing::internal::CaptureStdout();
        EXPECT_EQ(service.Main(2, argv, nullptr), 0);
        // rfind with position 0 looks only at the start, so this checks the beginning of the
        // message and leaves the reason after it open.
        EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("OpenSCManager failed - ", 0), 0u);
    }
    {
        TestService service;
        // An unknown switch prints the usage and then still runs the service; without this earlier
        // stop Main would not return.
        service.ServiceStop(); // the service ends as soon as it runs
        char program[] = "testsvc";
        char other[] = "-x";
        char* argv[] = {program, other, nullptr};
        testing::internal::CaptureStdout();
        EXPECT_EQ(service.Main(2, argv, nullptr), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "testsvc -install          installiert den Service\n"
                  "testsvc -remove           entfernt den Service\n"
                  "testsvc -debug <params>   läuft als Konsolenanwendung für Testzwecke\n"
                  "StartServiceCtrlDispatcher aufgerufen\n"
                  "Dies kann einige Sekunden dauern. Bitte etwas Geduld.\n");
        EXPECT_EQ(service.CurrentStatus().currentState, CVykService::Stopped);
    }
}

TEST(VykService, SignalHandlersBeforeComeBackAfterTheService)
{
    struct sigaction before {};
    // With no new action given, sigaction only reports the handler in place.
    sigaction(SIGINT, nullptr, &before);
    {
        // The inner block destroys the service before the handler is looked up again.
        TestService service;
        service.ServiceStop();
        service.RunService(1, nullptr);
    }
    struct sigaction after {};
    sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST(VykService, NamesAndDependencies)
{
    TestService service;
    EXPECT_STREQ(service.Name(), "TestSvc");
    EXPECT_STREQ(service.DisplayName(), "Test Dienst");
    // The length is given because a std::string made from the bare literal would end at the first
    // zero: 4 + 1 + 4 + 1 + 1 = 11 bytes.
    EXPECT_EQ(service.Dependencies(), std::string("netz\0zeit\0\0", 11));
    EXPECT_EQ(CVykService::Current(), &service);
    // An empty list still keeps both closing zeros.
    CVykService empty("a", "b", "c", "\0");
    EXPECT_EQ(empty.Dependencies(), std::string(2, '\0'));
}
