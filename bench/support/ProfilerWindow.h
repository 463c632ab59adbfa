#pragma once
// A profile of the timed part of a benchmark alone. Started as
//
//   mkfifo ctl ack
//   export FQ_BENCH_PERF_CTL=ctl FQ_BENCH_PERF_ACK=ack
//   perf record -D -1 --control=fifo:ctl,ack -- build/bench/bench_checks ...
//
// perf records nothing until a ProfilerWindow is opened, and stops again when it is closed: the
// copies and the opening of the project stay out of the profile. Where a bare twin has a window of
// its own, a benchmark filter that runs the layer alone (or the twin alone) profiles that one.
// Without FQ_BENCH_PERF_CTL the window does nothing.
//
// Under callgrind, started with --collect-atstart=no, the window is the part whose costs are
// collected.
//
// FQ_BENCH_PROFILE names the part whose windows are open: "run" (the layer's run, the default) or
// the name a bare twin gives its own windows ("read", "write"), so that the instructions of a twin
// can be counted alone in the same process, on the same files.

#include <QByteArray>
#include <QtGlobal>

#include <fcntl.h>
#include <unistd.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define FQ_BENCH_COLLECT() CALLGRIND_TOGGLE_COLLECT
#else
#define FQ_BENCH_COLLECT() ((void)0)
#endif

namespace benchsupport {

class ProfilerWindow {
public:
    explicit ProfilerWindow(const char* part = "run") : m_open(wanted(part))
    {
        if (!m_open)
            return;
        send("enable\n");
        FQ_BENCH_COLLECT();
    }
    ~ProfilerWindow()
    {
        if (!m_open)
            return;
        FQ_BENCH_COLLECT();
        send("disable\n");
    }
    ProfilerWindow(const ProfilerWindow&) = delete;
    ProfilerWindow& operator=(const ProfilerWindow&) = delete;

private:
    static bool wanted(const char* part)
    {
        static const QByteArray profiled = qgetenv("FQ_BENCH_PROFILE");
        return profiled.isEmpty() ? qstrcmp(part, "run") == 0 : profiled == part;
    }

    bool m_open;

    // Writes one command to perf's control fifo and waits for its answer on the ack fifo (when
    // named), so that the recording has started before the timed work does. Both stay open for
    // the life of the process, as perf keeps its ends open.
    static void send(const char* command)
    {
        static const int ctl = openNamed("FQ_BENCH_PERF_CTL", O_WRONLY);
        static const int ack = ctl < 0 ? -1 : openNamed("FQ_BENCH_PERF_ACK", O_RDONLY);
        if (ctl < 0)
            return;
        size_t left = qstrlen(command);
        while (left > 0) {
            const ssize_t n = ::write(ctl, command, left);
            if (n <= 0)
                return;
            command += n;
            left -= size_t(n);
        }
        char answer[5] = {};
        if (ack >= 0 && ::read(ack, answer, sizeof answer - 1) < 0)
            return; // (perf answers "ack\n")
    }

    static int openNamed(const char* variable, int mode)
    {
        const QByteArray path = qgetenv(variable);
        return path.isEmpty() ? -1 : ::open(path.constData(), mode | O_CLOEXEC);
    }
};

} // namespace benchsupport
