#pragma once
// A base class that runs a console program as a service. The program builds one object with the
// service's names and calls Main with its command line:
//   -debug    runs the service in the console: Ctrl+C (SIGINT) or Ctrl+\ (SIGQUIT) prints
//             "Stopping <display name>." and stops it;
//   -install, -remove   there is no service control manager on this system: both report that
//             it cannot be reached (the service is installed as a unit of the system's service
//             manager, which starts the program without a switch);
//   no switch prints the usage lines and runs as a service: SIGTERM and SIGINT stop it, errors go
//   to the system log (syslog) under the service's name.
// The service's work is the virtual ServiceStart; the default one waits until the service is
// stopped.

#include <cstdint>
#include <string>

class CVykService {
public:
    // The service states.
    enum State : unsigned long {
        Stopped = 1,
        StartPending = 2,
        StopPending = 3,
        Running = 4,
    };
    struct Status {
        unsigned long serviceType = 0x10; // own process
        unsigned long currentState = 0;
        unsigned long controlsAccepted = 0;
        unsigned long win32ExitCode = 0;
        unsigned long serviceSpecificExitCode = 0;
        unsigned long checkPoint = 0;
        unsigned long waitHint = 0;
    };

    CVykService(const char* serviceName, const char* programName, const char* displayName,
                const char* dependencies);
    virtual ~CVykService();
    CVykService(const CVykService&) = delete;
    CVykService& operator=(const CVykService&) = delete;

    int Main(int argc, char** argv, char** envp);
    // Sets the stop event (safe in a signal handler).
    void ServiceStop();
    const char* Name() const { return m_serviceName.c_str(); }
    const char* DisplayName() const { return m_displayName.c_str(); }
    // The status last reported.
    const Status& CurrentStatus() const { return m_status; }
    // The dependency list as given: names divided by zero bytes, ended by two zero bytes.
    const std::string& Dependencies() const { return m_dependencies; }
    // The process's current service object, or null.
    static CVykService* Current();
    // The handler of the stop signals.
    static void OnStopSignal(int signal);

protected:
    virtual void CleanUp() {}
    virtual void ServiceStart(unsigned long argc, char** argv);
    int ReportStatusToSCMgr(unsigned long state, unsigned long exitCode, unsigned long waitHint);
    void AddToMessageLog(const char* message, const char* message2 = nullptr);
    char* GetLastErrorText(char* buffer, unsigned long size);
    // Waits for the stop event; false when there is none.
    bool WaitForStop();
    bool IsDebug() const { return m_debug != 0; }
    // Runs the service entry as the system's service manager would (no switch).
    void RunService(int argc, char** argv);

private:
    void runConsole(int argc, char** argv);
    void closeStopEvent();

    Status m_status;
    unsigned long m_lastError = 0;
    int m_debug = 0;
    char m_errorText[256] = {};
    int m_stopRead = -1; // the stop event: readable once set (manual reset)
    int m_stopWrite = -1;
    std::string m_dependencies;
    std::string m_displayName;
    std::string m_programName;
    std::string m_serviceName;
    std::string m_stoppingLine; // "Stopping <display name>.\n", written by the signal handler
};
