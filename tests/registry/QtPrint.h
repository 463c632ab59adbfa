#pragma once
// Readable failure messages for Qt values in this test program.
#include <QString>
#include <QStringList>
#include <QVariant>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QVariant& v, std::ostream* os)
{
    *os << "QVariant(" << (v.isValid() ? v.typeName() : "Empty") << ", \"" << v.toString().toStdString()
        << "\")";
}
