/*
 * Runs a helper process and steers it through its pipes. The constructor starts it and reads its
 * first output line, which decides whether the lock counts as held. The ending calls write one
 * command line to its input and wait for it to exit.
 */
#include "DbLocker.h"

#ifndef FQ_DBLOCK_PROGRAM
#define FQ_DBLOCK_PROGRAM ""
#endif

namespace testenv {

DbLocker::DbLocker(const QString& file, Mode mode, const QString& sql, int holdMs)
{
    QStringList args{file, mode == Read    ? QStringLiteral("read")
                           : mode == Write ? QStringLiteral("write")
                                           : QStringLiteral("exclusive")};
    if (!sql.isEmpty())
        args << QStringLiteral("--sql") << sql;
    if (holdMs >= 0)
        args << QStringLiteral("--hold-ms") << QString::number(holdMs);
    m_process.setProgram(QStringLiteral(FQ_DBLOCK_PROGRAM));
    m_process.setArguments(args);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    if (!m_process.waitForStarted(10000)) {
        m_error = m_process.errorString();
        return;
    }
    QByteArray out;
    // Output may arrive in pieces, so it is gathered until a line break is there. The loop also
    // stops after 10 seconds of silence or when the process ends, and out is then judged as it
    // stands.
    while (!out.contains('\n') && m_process.waitForReadyRead(10000))
        out += m_process.readAllStandardOutput();
    m_locked = out.startsWith("locked");
    if (!m_locked)
        m_error = QStringLiteral("fq_dblock hält keine Sperre: %1").arg(QString::fromUtf8(out));
}

DbLocker::~DbLocker()
{
    if (m_process.state() != QProcess::NotRunning)
        end("rollback");
}

bool DbLocker::end(const char* command)
{
    if (m_process.state() == QProcess::NotRunning)
        return false;
    m_process.write(command);
    m_process.write("\n");
    // The pending command is still written before the channel closes.
    m_process.closeWriteChannel();
    return finish();
}

bool DbLocker::commit()
{
    return end("commit");
}

bool DbLocker::rollback()
{
    return end("rollback");
}

void DbLocker::crash()
{
    m_process.kill();
    m_process.waitForFinished(10000);
}

bool DbLocker::finish()
{
    if (!m_process.waitForFinished(30000))
        return false;
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

} // namespace testenv
