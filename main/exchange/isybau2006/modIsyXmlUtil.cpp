/*
 * Helpers for ISYBAU XML files: telling the format from the version entry, translating codes
 * between the program and the two formats, and finding orders in a loaded document. Format 1
 * stands for version 2006-10 and format 2 for 2013-02 throughout. The format check reads the file
 * as a stream, while the order lookups work on a whole document whose namespace prefix was bound
 * by LoadIsybauDocument. A second group of functions keeps an undefined code inside a remark and
 * takes it out again, so writing and parsing of that text must be changed together.
 */
#include "isybau2006/modIsyXmlUtil.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "forms/MsgBox.h"
#include "xml/XmlStream.h"
#include "xml/XsdLexical.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <optional>
#include <stdexcept>

namespace isybau {

QString ErrorDescription(const std::exception& e)
{
    // The pointer cast gives null for other exceptions, whose text is then read as UTF-8 from
    // what().
    if (const auto* com = dynamic_cast<const com::ComError*>(&e))
        return com->description();
    return QString::fromUtf8(e.what());
}

xml::Document LoadIsybauDocument(const QString& path, const QString& schemaPath)
{
    xml::Document doc = xml::Document::load(path, schemaPath);
    // The prefix must be bound before the document is queried: in XPath an unprefixed name matches
    // only elements without a namespace.
    doc.setNamespace(kPrefix, kNamespace);
    return doc;
}

QString ParseErrorText(const QString& path, const xml::LoadError& error)
{
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("Validierung fehlgeschlagen ") + path + crlf +
           QStringLiteral("=====================") + crlf + QStringLiteral("Grund: ") + error.reason + crlf +
           QStringLiteral("Quelle: ") + error.srcText + crlf + QStringLiteral("Zeile: ") +
           QString::number(error.line) + crlf;
}

// Several methods share one file code, so the way back is not exact: 4 is written as 2, and
// InspektionsverfahrenFromFormat makes 5 of it. Null and unlisted values pass through unchanged.
QVariant InspektionsverfahrenToFormat(const QVariant& unterArt, int32_t format)
{
    (void)format; // the same codes in both formats
    if (basic::IsNull(unterArt))
        return unterArt;
    switch (basic::CLng(unterArt)) {
    case 0:
    case 2:
    case 3:
        return 0; // a TV inspection
    case 1:
        return 1;
    case 4:
    case 5:
        return 2; // from the manhole
    case 6:
        return 3; // another method
    default:
        return unterArt;
    }
}

// Gives the method for a code of the file, or an empty value when the format does not know the
// code. Code 5 stays 5 in format 1 but is empty in format 2.
QVariant InspektionsverfahrenFromFormat(int32_t code, int32_t format)
{
    switch (code) {
    case 0:
    case 1:
        return code;
    case 2:
        return 5;
    case 3:
        return 6;
    case 4:
    case 5:
    case 6:
        // the project's own methods, as the earlier exports of this program wrote them in 2006-10
        return format == 1 ? QVariant(code) : QVariant();
    default:
        return QVariant();
    }
}

QString UndefinedCodeOf(const QVariant& remark)
{
    if (basic::IsNull(remark))
        return QString();
    const QString text = remark.toString().trimmed();
    // The remark has been trimmed and may have lost blanks around the note, so it is compared with
    // the trimmed note.
    const QString note = kUndefinedCodeNote.trimmed();
    if (!text.startsWith(note))
        return QString();
    QString code = text.mid(note.size());
    // What follows the separator is the user's comment. A remark made of note, "ABC", separator
    // and "wet" gives "ABC"; without a separator the whole rest is the code.
    const qsizetype comment = code.indexOf(kUndefinedCodeCommentSeparator);
    if (comment >= 0)
        code.truncate(comment);
    return code.trimmed();
}

namespace {

// The text of the first Version element of the file (of that local name, anywhere); nothing when
// the file has none or cannot be read up to one (readable then says which, and error why).
std::optional<QString> firstVersion(const QString& strDatei, bool& readable, xml::LoadError* error = nullptr)
{
    xml::StreamReader in(strDatei);
    // Stops at the first match, so a large file is not read to its end and an error after the
    // Version element goes unnoticed here.
    while (in.nextElement()) {
        if (in.localName() == QLatin1String("Version"))
            return in.expand().text();
    }
    // Set only when no Version was found. It separates a file that was read through without one
    // from a file that broke off.
    readable = in.ok();
    if (error)
        *error = in.error();
    return std::nullopt;
}

} // namespace

// Returns 2 for 2013-02, 1 for 2006-10 and 0 for any other month or a text that is no year and
// month, such as "2013-03" or "2013".
int32_t FormatOfVersion(const QString& version)
{
    // an xsd:gYearMonth, by its value: " 2013-02 " on a line of its own and "2013-02Z" are 2013-02
    const std::optional<xsd::YearMonth> v = xsd::parseYearMonth(QStringView(version));
    if (!v)
        return 0;
    if (v->year == 2013 && v->month == 2)
        return 2;
    if (v->year == 2006 && v->month == 10)
        return 1;
    return 0;
}

// Returns the format 1 or 2, -1 when the parser refuses the file, and 0 in the remaining cases. A
// message appears for a refused file, a missing version and an exception; an unknown version gives
// 0 silently, so a caller who wants to report it must do so itself.
int32_t FileFormat(const QString& strDatei)
{
    try {
        bool readable = true;
        xml::LoadError error;
        if (const std::optional<QString> version = firstVersion(strDatei, readable, &error))
            return FormatOfVersion(*version);
        // A file the parser refuses (one that declares an entity, one that is no XML) is told with
        // the refusal's own reason, as a failed pre-read is.
        if (!readable) {
            forms::MsgBox(ParseErrorText(strDatei, error), forms::vbOKOnly);
            return -1;
        }
        forms::MsgBox(
            QStringLiteral("Die Datei verfügt über keine Versioninformationen (2013-02 oder 2006-10)"),
            forms::vbOKOnly);
        return 0;
    } catch (const std::exception& e) {
        forms::MsgBox(QStringLiteral("Fehler in PreRead(...)") + kCrLf + isybau::ErrorDescription(e),
                      forms::vbOKOnly);
        return 0;
    }
}

// True when the file has a version that is neither of the two, or was read through without finding
// one. An unreadable file gives false, since its trouble is not the format. Unlike FileFormat this
// shows no message and lets exceptions pass to the caller.
bool UnknownFormat(const QString& strDatei)
{
    bool readable = true;
    const std::optional<QString> version = firstVersion(strDatei, readable);
    return version ? FormatOfVersion(*version) == 0 : readable;
}

QString UndefinedCodeRemark(const QString& code, const QString& comment, int maxLength)
{
    const QString trimmed = comment.trimmed();
    QString remark;
    // A comment that already starts with the note is kept as it is, and code is then ignored;
    // otherwise the note would be put in front again on every pass.
    if (trimmed.startsWith(kUndefinedCodeNote.trimmed()))
        remark = trimmed;
    else if (trimmed.isEmpty())
        remark = kUndefinedCodeNote + code;
    else
        remark = kUndefinedCodeNote + code + kUndefinedCodeCommentSeparator + trimmed;
    // The note and the code stand in front, so a cut takes the end of the comment first.
    return remark.left(maxLength);
}

// The ids differ between manholes and the other case, apart from 1, which counts in both. Id 100
// is undefined with manhole set and an ordinary code without it.
bool IsUndefinedCodeId(const QVariant& codeId, bool manhole)
{
    if (basic::IsNull(codeId))
        return false;
    const int32_t id = basic::CLng(codeId);
    return manhole ? (id == 1 || id == 100 || id == 301) : (id == 1 || id == 15001 || id == 31001);
}

QString UndefinedCodeOf(const QVariant& codeId, const QVariant& remark, bool manhole)
{
    // The id is checked first, so a remark that merely begins like the note yields no code when
    // its own code is a defined one.
    return IsUndefinedCodeId(codeId, manhole) ? UndefinedCodeOf(remark) : QString();
}

// The reverse of UndefinedCodeRemark for the comment part: note, "ABC", separator and "wet" give
// "wet", and without a comment the result is an empty value. A remark without an undefined code is
// returned unchanged.
QVariant FileComment(const QVariant& codeId, const QVariant& remark, bool manhole)
{
    if (UndefinedCodeOf(codeId, remark, manhole).isEmpty())
        return remark;
    const QString text = remark.toString().trimmed();
    const qsizetype separator =
        text.indexOf(kUndefinedCodeCommentSeparator, kUndefinedCodeNote.trimmed().size());
    if (separator < 0)
        return QVariant();
    const QString comment = text.mid(separator + kUndefinedCodeCommentSeparator.size()).trimmed();
    return comment.isEmpty() ? QVariant() : QVariant(comment);
}

} // namespace isybau

namespace modUtil {

// Gives the coding system of a survey version in the given format: "2006" becomes 2 in format 1
// and 7 otherwise, while the two older versions do not depend on the format. The text is compared
// exactly, and 0 means no match.
int32_t KodierungFromVersionsNr(const QString& versionsNr, int32_t format)
{
    if (versionsNr == QLatin1String("2006"))
        return format == 1 ? 2 : 7;
    if (versionsNr == QLatin1String("0196"))
        return 5;
    if (versionsNr == QLatin1String("0601"))
        return 4;
    return 0;
}

QString RegelwerkName(int32_t regelwerk)
{
    switch (regelwerk) {
    case 1:
        return QStringLiteral("Arbeitshilfen Abwasser (ISYBAU 1996/2001)");
    case 2:
        return QStringLiteral("Arbeitshilfen Abwasser (ISYBAU 2006)");
    case 3:
        return QStringLiteral("Sonstige Festlegungen");
    case 4:
        return QStringLiteral("keine Angaben");
    // This also covers 0, the value a Datenkollektiv has before its rule set is read.
    default:
        return QStringLiteral("ungültige Angabe");
    }
}

// Codes 1 to 3 share one name, so the code cannot be recovered from the text. An unknown code
// gives an empty string.
QString KodierungName(int32_t kodierung)
{
    switch (kodierung) {
    case 1:
    case 2:
    case 3:
        return QStringLiteral("DIN EN 13508-2");
    case 4:
        return QStringLiteral("ISYBAU 2001");
    case 5:
        return QStringLiteral("ISYBAU 1996");
    case 6:
        return QStringLiteral("Sonstige");
    case 7:
        return QStringLiteral("DIN-EN 13508-2:2003/Nat. Festl. AA");
    case 8:
        return QStringLiteral("DIN-EN 13508-2:2003/ohne Nat. Festl.");
    case 9:
        return QStringLiteral("DIN-EN 13508-2:2011/Nat. Festl. DWA M149-2");
    default:
        return QString();
    }
}

QString VersionsNrFromKodierung(int32_t kodierung)
{
    switch (kodierung) {
    case 4:
        return QStringLiteral("0601");
    case 5:
        return QStringLiteral("0196");
    case 6:
        return QStringLiteral("Sonstige");
    default:
        // That leaves 1, 2, 3, 7, 8 and 9 for "2006". The way back through KodierungFromVersionsNr
        // is therefore not exact: 9 gives "2006", which in format 2 becomes 7.
        return kodierung >= 1 && kodierung <= 9 ? QStringLiteral("2006") : QString();
    }
}

} // namespace modUtil

namespace modIsyXmlUtil {

namespace {

QString twoDigits(const QVariant& v)
{
    const int32_t n = basic::IsNull(v) ? 0 : basic::CLng(v);
    const QString digits =
        QString::number(n < 0 ? -int64_t(n) : int64_t(n)).rightJustified(2, QLatin1Char('0'));
    return n < 0 ? QStringLiteral("-") + digits : digits;
}

// The orders of the condition-data collectives with that Kennung, in document order, until match
// says stop.
template <typename Match> void walkOrders(const xml::Document& doc, const QString& kennung, Match match)
{
    for (const xml::Node& kollektiv :
         doc.select(QStringLiteral("//myns:Datenkollektive/myns:Zustandsdatenkollektiv"))) {
        const xml::Node k = kollektiv.first(QStringLiteral("myns:Kennung"));
        // A collective without a Kennung ends the walk with an exception, but only if it is
        // reached before match has stopped it.
        if (k.isNull())
            throw std::runtime_error("Zustandsdatenkollektiv ohne Kennung");
        // Goes on instead of stopping after a hit, so the orders of several collectives with the
        // same Kennung are visited too.
        if (k.text() != kennung)
            continue;
        for (const xml::Node& auftrag : kollektiv.select(QStringLiteral("myns:Auftraege/myns:Auftrag")))
            if (match(auftrag))
                return;
    }
}

// Both lookups below end here on an exception. The user sees the message, and the caller gets the
// same empty result as for an order that was not found.
void showWalkError(const std::exception& e)
{
    forms::MsgBox(QStringLiteral("Fehler in GetAuftragFromZustKol(..)\r\n") + QString::fromUtf8(e.what()),
                  forms::vbOKOnly);
}

} // namespace

QVariant GetNodeText(const xml::Node& node, const QString& xpath)
{
    return node.textOf(xpath);
}

QString FormatTimecode(const QVariant& hours, const QVariant& minutes, const QVariant& seconds,
                       const QVariant& frames)
{
    // A time code read from a negative number (its parts none above 0, one below) is that number
    // again: its sign once before the digits of its parts.
    const QVariant* parts[] = {&hours, &minutes, &seconds, &frames};
    const auto value = [](const QVariant* v) { return basic::IsNull(*v) ? 0 : basic::CLng(*v); };
    // Without this case the sign would be repeated: 0, 0, -5, -10 gives "-00000510" here. Four
    // zeros do not enter it, and with mixed signs each part keeps its own, so 1, -2, 3, 4 gives
    // "01-020304".
    if (std::none_of(std::begin(parts), std::end(parts), [&](const QVariant* v) { return value(v) > 0; }) &&
        std::any_of(std::begin(parts), std::end(parts), [&](const QVariant* v) { return value(v) < 0; })) {
        QString text = QStringLiteral("-");
        for (const QVariant* v : parts)
            text += twoDigits(-value(v));
        return text;
    }
    return twoDigits(hours) + twoDigits(minutes) + twoDigits(seconds) + twoDigits(frames);
}

// Returns the Auftragskennung of the first order with this designation in the collective, or an
// empty string.
QString GetAuftragFromZustKol(const xml::Document& doc, const QVariant& kennung, const QVariant& bezeichnung)
{
    QString result;
    try {
        walkOrders(doc, kennung.toString(), [&](const xml::Node& auftrag) {
            QString name = GetNodeText(auftrag, QStringLiteral("myns:Auftragsbezeichnung")).toString();
            if (name.isEmpty())
                name = QStringLiteral("<leer>");
            if (name != bezeichnung.toString())
                return false;
            result = GetNodeText(auftrag, QStringLiteral("myns:Auftragskennung")).toString();
            return true;
        });
    } catch (const std::exception& e) {
        showWalkError(e);
    }
    return result;
}

// Finds the order by its key, the value GetAuftragFromZustKol delivers. The node is null when no
// order matches or the walk failed, so the caller has to test it.
xml::Node GetAuftragNodeFromZustKol(const xml::Document& doc, const QVariant& kennung,
                                    const QVariant& auftragskennung)
{
    xml::Node result;
    try {
        walkOrders(doc, kennung.toString(), [&](const xml::Node& auftrag) {
            // the key is an integer, compared by its value (" 1 ", "01" and "+1" are one key)
            const QString key = GetNodeText(auftrag, QStringLiteral("myns:Auftragskennung")).toString();
            // Equal texts match before the comparison as integers, so a key that is no number can
            // still be found by its exact text.
            if (key != auftragskennung.toString() && !xsd::sameInteger(key, auftragskennung.toString()))
                return false;
            result = auftrag;
            return true;
        });
    } catch (const std::exception& e) {
        showWalkError(e);
    }
    return result;
}

} // namespace modIsyXmlUtil
