/*
 * Reads a web link out of clipboard contents and passes the copy command on to the free function
 * CopyActiveCtrl. ClipboardGetLink fetches the mime data and ReadLink does the reading: the
 * address comes from the plain text, the title from the first of three helpers whose text is not
 * blank. A helper that finds nothing returns an empty string, which gives the next one its turn.
 * An output without a source keeps the caller's value.
 */
#include "ClpBoard.h"

#include "CopyActiveCtrl.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QUrl>
#include <QWidget>

namespace tools {

namespace {

// The part before the first NUL character, without leading and trailing blanks (blanks only).
QString cleaned(const QString& text)
{
    QString s = text.left(text.indexOf(QChar(0)) < 0 ? text.size() : text.indexOf(QChar(0)));
    qsizetype begin = 0;
    qsizetype end = s.size();
    // Only the space character is trimmed, tabs and line ends stay. For a text of blanks alone,
    // begin meets end and the result is empty.
    while (begin < end && s.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && s.at(end - 1) == QLatin1Char(' '))
        --end;
    return s.mid(begin, end - begin);
}

// text/x-moz-url holds UTF-16 text from browsers (with or without byte order mark), UTF-8 from
// some other programs.
QString decodeMozUrl(const QByteArray& bytes)
{
    // The first two bytes decide: a byte order mark, or a zero byte as in "h" stored as 68 00,
    // means UTF-16. An odd length cannot be UTF-16 and is read as UTF-8.
    if (bytes.size() >= 2 && bytes.size() % 2 == 0) {
        const auto b0 = uchar(bytes.at(0));
        const auto b1 = uchar(bytes.at(1));
        if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF) || b1 == 0 || b0 == 0)
            return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    }
    return QString::fromUtf8(bytes);
}

QString titleFromMozUrl(const QMimeData* data)
{
    const QString format = QStringLiteral("text/x-moz-url");
    if (!data->hasFormat(format))
        return QString();
    QString text = decodeMozUrl(data->data(format));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text = text.left(text.indexOf(QChar(0)) < 0 ? text.size() : text.indexOf(QChar(0)));
    const QStringList lines = text.split(QLatin1Char('\n'));
    return lines.size() > 1 ? lines.at(1) : QString();
}

QString titleFromUriList(const QMimeData* data)
{
    if (!data->hasUrls())
        return QString();
    // The first local file wins, and only its name without the folder counts; ReadLink cuts a
    // final ".url" later.
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            return QFileInfo(url.toLocalFile()).fileName();
    }
    return QString();
}

QString plainFromHtml(const QString& html)
{
    return QTextDocumentFragment::fromHtml(html).toPlainText();
}

QString titleFromHtml(const QMimeData* data)
{
    if (!data->hasHtml())
        return QString();
    const QString html = data->html();
    static const QRegularExpression anchor(QStringLiteral("<a\\b[^>]*>(.*?)</a\\s*>"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression title(QStringLiteral("<title\\b[^>]*>(.*?)</title\\s*>"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    // The link's text goes before the page title. A link that holds only an image gives an empty
    // text here, so the title still gets its chance.
    for (const QRegularExpression* re : {&anchor, &title}) {
        const QRegularExpressionMatch m = re->match(html);
        if (m.hasMatch()) {
            const QString text = plainFromHtml(m.captured(1)).simplified();
            if (!text.isEmpty())
                return text;
        }
    }
    return QString();
}

} // namespace

ClpBoard::ClpBoard(QObject* parent) : QObject(parent) {}

void ClpBoard::ReadLink(const QMimeData* data, QString& sLinkName, QString& sLinkURL)
{
    if (!data)
        return;
    // Only real text: QMimeData::text() would also make a text of a bare URI list.
    if (data->hasFormat(QStringLiteral("text/plain")))
        sLinkURL = cleaned(data->text());
    // The order is the precedence. The list is built before the loop starts, so all three helpers
    // run even when the first one has a title.
    for (const QString& candidate : {titleFromMozUrl(data), titleFromUriList(data), titleFromHtml(data)}) {
        QString name = cleaned(candidate);
        if (name.isEmpty())
            continue;
        if (name.endsWith(QLatin1String(".url"), Qt::CaseSensitive))
            name.chop(4);
        sLinkName = name;
        break;
    }
}

void ClpBoard::ClipboardGetLink(QString& sLinkName, QString& sLinkURL)
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    // mimeData() may be null; ReadLink then leaves both outputs alone.
    ReadLink(clipboard->mimeData(), sLinkName, sLinkURL);
}

void ClpBoard::CopyActiveCtrl(QObject* frm)
{
    // The qualifier is needed: the bare name would find this member itself. An object that is not
    // a widget casts to null, on which the function returns.
    tools::CopyActiveCtrl(qobject_cast<QWidget*>(frm));
}

} // namespace tools
