#pragma once
// A second process that holds a lock on a database file (the program fq_dblock), for the tests of
// what a connection does while another process reads or writes the same file.
#include <QProcess>
#include <QString>

namespace testenv {

class DbLocker {
public:
    enum Mode { Read, Write, Exclusive };
    // Starts the process and waits until it holds the lock: a read transaction, a write transaction
    // that has run sql, or an exclusive one. With holdMs >= 0 it commits by itself after that many
    // milliseconds; otherwise it waits for commit(), rollback() or crash().
    DbLocker(const QString& file, Mode mode, const QString& sql = QString(), int holdMs = -1);
    // Rolls back and waits for the end when the process still runs.
    ~DbLocker();
    DbLocker(const DbLocker&) = delete;
    DbLocker& operator=(const DbLocker&) = delete;

    // Whether it holds the lock (false: it could not get it; error() says why).
    bool locked() const { return m_locked; }
    QString error() const { return m_error; }
    // Ends the transaction and waits for the process to end; true when it ended well.
    bool commit();
    bool rollback();
    // Kills the process in the middle of its transaction (as a crash would): a write transaction
    // leaves its journal behind.
    void crash();
    // Waits for a process started with holdMs to end by itself; true when it ended well.
    bool finish();

private:
    bool end(const char* command);
    QProcess m_process;
    bool m_locked = false;
    QString m_error;
};

} // namespace testenv
