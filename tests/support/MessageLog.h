#pragma once
// The message-box log of the programs a test starts: while it lives, FQ_MSGBOX_LOG names a file
// of a new temporary folder, into which a program running as automation server writes every box
// it would have shown; lines() reads them back.
#include "TestEnv.h"

#include <QFile>
#include <QString>
#include <QStringList>

namespace testenv {

class MessageLog {
public:
    MessageLog()
    {
        static int counter = 0;
        m_path = makeTempSubdir(QStringLiteral("msglog-%1").arg(++counter)) + QStringLiteral("/boxes.log");
        qputenv("FQ_MSGBOX_LOG", QFile::encodeName(m_path));
    }
    ~MessageLog() { qunsetenv("FQ_MSGBOX_LOG"); }
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    QStringList lines() const
    {
        QFile f(m_path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QString m_path;
};

} // namespace testenv
