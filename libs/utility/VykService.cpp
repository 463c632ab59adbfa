/*
 * Runs a program's work in the console or as a service and lets signals end it. Main looks at the
 * first argument and picks the way; both ways install the stop handlers for the length of the run
 * and then call the virtual ServiceStart. The handler finds the object through g_current and has
 * it write one byte into its own pipe, while WaitForStop sleeps on the other end. A stop that
 * comes before the wait begins is therefore kept.
 */
#include "VykService.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <syslog.h>
#include <unistd.h>

namespace {

// A signal handler gets no object, so it takes this one; the object constructed last holds the
// place.
CVykService* g_current = nullptr;
// Shared by every object of the process and counted on with each pending report.
unsigned long g_checkPoint = 1;
volatile sig_atomic_t g_console = 0;

// Uses only write, which a signal handler may call. A short write goes on with the rest, an
// interrupted one is repeated, and any other failure drops the remaining text.
void writeAll(int fd, const char* text, std::size_t length)
{
    while (length > 0) {
        const ssize_t n = write(fd, text, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text += n;
        length -= static_cast<std::size_t>(n);
    }
}

} // namespace

void CVykService::OnStopSignal(int)
{
    // The interrupted code may be about to read errno, and the writes below can change it.
    const int saved = errno;
    if (CVykService* service = g_current) {
        if (g_console)
            writeAll(STDOUT_FILENO, service->m_stoppingLine.data(), service->m_stoppingLine.size());
        service->ServiceStop();
    }
    errno = saved;
}

namespace {

// The stop handler on two signals while it lives; the handlers before come back at its end.
class StopSignals {
public:
    StopSignals(int first, int second) : m_signals{first, second}
    {
        // No SA_RESTART is set, so a signal makes a blocking call return with EINTR; the waiting
        // loops have to expect that.
        struct sigaction action {};
        action.sa_handler = CVykService::OnStopSignal;
        sigemptyset(&action.sa_mask);
        for (int i = 0; i < 2; ++i)
            m_installed[i] = sigaction(m_signals[i], &action, &m_previous[i]) == 0;
    }
    ~StopSignals()
    {
        // Only a handler that was really replaced is put back, since a failed entry holds no saved
        // one.
        for (int i = 0; i < 2; ++i)
            if (m_installed[i])
                sigaction(m_signals[i], &m_previous[i], nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    bool installed() const { return m_installed[0] && m_installed[1]; }

private:
    int m_signals[2];
    struct sigaction m_previous[2]{};
    bool m_installed[2] = {false, false};
};

} // namespace

CVykService* CVykService::Current()
{
    return g_current;
}

CVykService::CVykService(const char* serviceName, const char* programName, const char* displayName,
                         const char* dependencies)
    : m_displayName(displayName ? displayName : ""), m_programName(programName ? programName : ""),
      m_serviceName(serviceName ? serviceName : "")
{
    // For "A\0B\0\0" p moves from 0 to 2 to 4, and 5 bytes are copied. An empty list gives a
    // single zero byte, which the size test further down fills up to two.
    if (dependencies) {
        // up to and including the two zero bytes that end the list
        const char* p = dependencies;
        while (*p)
            p += std::strlen(p) + 1;
        m_dependencies.assign(dependencies, static_cast<std::size_t>(p - dependencies) + 1);
    } else {
        m_dependencies.assign(2, '\0');
    }
    // Built in advance, because the signal handler must not allocate memory.
    m_stoppingLine = "Stopping " + m_displayName + ".\n";
    if (m_dependencies.size() < 2)
        m_dependencies.push_back('\0');
    int fds[2];
    // Non-blocking, so that a write from the handler cannot hang on a full pipe. If the pipe
    // cannot be made, both ends stay -1 and the default ServiceStart passes on to its end without
    // waiting.
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        m_stopRead = fds[0];
        m_stopWrite = fds[1];
    }
    g_current = this;
}

CVykService::~CVykService()
{
    // A newer object may have taken the place and must keep it.
    if (g_current == this)
        g_current = nullptr;
    closeStopEvent();
}

void CVykService::closeStopEvent()
{
    if (m_stopRead >= 0)
        close(m_stopRead);
    if (m_stopWrite >= 0)
        close(m_stopWrite);
    // Marks both ends as closed, so that the destructor does not close them again after
    // ServiceStart has done so.
    m_stopRead = m_stopWrite = -1;
}

void CVykService::ServiceStop()
{
    if (m_stopWrite >= 0) {
        const char one = 1;
        [[maybe_unused]] const ssize_t n = write(m_stopWrite, &one, 1); // full pipe: already set
    }
}

// The byte is left in the pipe, so the event stays set and further calls return at once.
bool CVykService::WaitForStop()
{
    if (m_stopRead < 0)
        return false;
    pollfd wait{m_stopRead, POLLIN, 0};
    while (poll(&wait, 1, -1) < 0 && errno == EINTR) {
    }
    return true;
}

// The stop event is gone afterwards, so the default work serves one run of the object.
void CVykService::ServiceStart(unsigned long, char**)
{
    if (m_stopRead >= 0 && ReportStatusToSCMgr(Running, 0, 0))
        WaitForStop();
    ReportStatusToSCMgr(StopPending, 0, 1000);
    closeStopEvent();
}

int CVykService::ReportStatusToSCMgr(unsigned long state, unsigned long exitCode, unsigned long waitHint)
{
    // The console run keeps no status; 1 tells the callers to carry on.
    if (m_debug)
        return 1;
    m_status.controlsAccepted = state == StartPending ? 0 : 0x5; // stop and shutdown
    m_status.currentState = state;
    m_status.win32ExitCode = exitCode;
    m_status.waitHint = waitHint;
    // Only pending states count up. The first default run in a process gives 1 for StartPending, 0
    // for Running, 2 for StopPending and 0 for Stopped.
    m_status.checkPoint = (state == Running || state == Stopped) ? 0 : g_checkPoint++;
    return 1;
}

void CVykService::AddToMessageLog(const char* message, const char* message2)
{
    // Taken before any other call can change errno. RunService later reports this value as the
    // exit code.
    m_lastError = static_cast<unsigned long>(errno);
    char head[256];
    std::snprintf(head, sizeof head, "%s error: %lu", m_serviceName.c_str(), m_lastError);
    if (m_debug) {
        char text[256];
        std::fprintf(stderr, "%s\n%s\n%s\n", head, GetLastErrorText(text, sizeof text),
                     message ? message : "");
        return;
    }
    // openlog keeps the pointer and not the text, so the name has to live until closelog; the
    // member does.
    openlog(m_serviceName.c_str(), LOG_PID, LOG_DAEMON);
    if (message2)
        syslog(LOG_ERR, "%s: %s: %s", head, message ? message : "", message2);
    else
        syslog(LOG_ERR, "%s: %s", head, message ? message : "");
    closelog();
}

char* CVykService::GetLastErrorText(char* buffer, unsigned long size)
{
    const int error = errno;
    if (!buffer || size == 0)
        return buffer;
    buffer[0] = '\0';
    if (error == 0)
        return buffer;
    char system[200];
    // This form of strerror_r returns the text, which need not lie in the local buffer.
    const char* text = strerror_r(error, system, sizeof system);
    std::string line = text ? text : "";
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    // 14 is the room for " (0x", up to 8 hex digits, ")" and the terminator. A text of 25
    // characters needs a size of 39; with less the result stays empty rather than cut.
    if (line.empty() || size < line.size() + 14)
        return buffer;
    std::snprintf(buffer, size, "%s (0x%x)", line.c_str(), static_cast<unsigned>(error));
    return buffer;
}

void CVykService::runConsole(int argc, char** argv)
{
    std::printf("Debugging %s.\n", m_displayName.c_str());
    // Set before the handlers are installed, so that even the first signal prints its line.
    g_console = 1;
    const StopSignals stopHandler(SIGINT, SIGQUIT);
    if (!stopHandler.installed()) {
        const int error = errno;
        std::printf("Error %d in SetConsoleCtrlHandler %s.\n", error, GetLastErrorText(m_errorText, 256));
    }
    std::printf("ServiceStart\n");
    // The handler writes straight to the descriptor, past the stdio buffer; without the flush its
    // line could come out ahead of these.
    std::fflush(stdout);
    ServiceStart(static_cast<unsigned long>(argc), argv);
    std::fflush(stdout);
}

void CVykService::RunService(int argc, char** argv)
{
    g_console = 0;
    const StopSignals stopHandler(SIGTERM, SIGINT);
    m_status.serviceType = 0x10;
    m_status.serviceSpecificExitCode = 0;
    if (ReportStatusToSCMgr(StartPending, 0, 3000))
        ServiceStart(static_cast<unsigned long>(argc), argv);
    // The exit code is 0 unless AddToMessageLog has stored an error during the run.
    ReportStatusToSCMgr(Stopped, m_lastError, 0);
}

int CVykService::Main(int argc, char** argv, char**)
{
    // Only the first argument is examined, without regard to case. An unknown switch falls through
    // to the service run.
    if (argc > 1 && argv[1] && (argv[1][0] == '-' || argv[1][0] == '/')) {
        const char* option = argv[1] + 1;
        if (strcasecmp(option, "install") == 0 || strcasecmp(option, "remove") == 0) {
            // GetLastErrorText takes its text from errno, so the reason is set by hand.
            errno = ENOSYS;
            std::printf("OpenSCManager failed - %s\n", GetLastErrorText(m_errorText, 256));
            std::fflush(stdout);
            return 0;
        }
        if (strcasecmp(option, "debug") == 0) {
            m_debug = 1;
            runConsole(argc, argv);
            return 0;
        }
    }
    const char* program = m_programName.c_str();
    std::printf("%s -install          installiert den Service\n", program);
    std::printf("%s -remove           entfernt den Service\n", program);
    std::printf("%s -debug <params>   läuft als Konsolenanwendung für Testzwecke\n", program);
    std::printf("StartServiceCtrlDispatcher aufgerufen\n");
    std::printf("Dies kann einige Sekunden dauern. Bitte etwas Geduld.\n");
    // RunService may block until the stop, so the lines have to go out first.
    std::fflush(stdout);
    RunService(argc, argv);
    return 0;
}
