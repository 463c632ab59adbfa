/*
 * Keeps the process-wide server-mode flag, forms and checks bus names, and carries a ComError
 * through a D-Bus error text and back. comErrorReplyText and comErrorOfReplyText are a pair: the
 * pattern of the second must match the trailer the first writes.
 */
#include "Automation.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <atomic>

namespace automation {

namespace {
std::atomic<bool> g_serverMode{false};
std::atomic<unsigned> g_counter{0};
} // namespace

void setServerMode(bool on)
{
    g_serverMode = on;
}

bool isServerMode()
{
    return g_serverMode;
}

// For process 1234 the first call gives "de.zeph.FQ.p1234_1_" and 16 hex digits. The counter
// separates calls within one process.
QString uniqueBusName()
{
    // Elements of a well-known name must not begin with a digit.
    const quint64 random = QRandomGenerator::system()->generate64();
    return QStringLiteral("%1.p%2_%3_%4")
        .arg(defaultBusName())
        .arg(QCoreApplication::applicationPid())
        .arg(++g_counter)
        .arg(random, 16, 16, QLatin1Char('0'));
}

bool isValidBusName(const QString& name)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z_-][A-Za-z0-9_-]*(\\.[A-Za-z_-][A-Za-z0-9_-]*)+$"));
    return name.size() <= 255 && pattern.match(name).hasMatch();
}

QString disconnectedText()
{
    return QStringLiteral("Das aufgerufene Objekt wurde von den Clients getrennt.");
}

QString comErrorReplyText(const com::ComError& e)
{
    QString source = e.source();
    source.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return e.description() + QStringLiteral("\n(Fehler %1, Quelle: %2)").arg(e.number()).arg(source);
}

// The trailer must end the text, so a description may itself contain line breaks. "Text\n(Fehler
// 13, Quelle: FQ)" gives number 13, source "FQ" and description "Text"; a number beyond 32 bits
// gives nothing.
std::optional<com::ComError> comErrorOfReplyText(const QString& text)
{
    static const QRegularExpression trailer(
        QStringLiteral("\\n\\(Fehler (-?[0-9]+), Quelle: ([^\\n]*)\\)\\z"));
    const QRegularExpressionMatch m = trailer.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const int32_t number = m.captured(1).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return com::ComError(number, m.captured(2), text.left(m.capturedStart()));
}

} // namespace automation
