#pragma once
// What the readers and the writer of ISYBAU 2006 and 2013 XML files share: the namespace of the
// ISYBAU schema, the coding system of an export, the text of a node by an XPath, the eight-digit
// time code of an observation and the look-up of an order of a condition-data collective.
#include "xml/XmlDocument.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <exception>

namespace isybau {

// The namespace of every element of an ISYBAU 2006 or 2013 file: the default namespace of the
// root element the writer writes, and the URI the readers bind to the prefix myns.
inline const QString kNamespace = QStringLiteral("http://www.ofd-hannover.la/Identifikation");
inline const QString kPrefix = QStringLiteral("myns");

// The line break of the messages of the exchange.
inline const QString kCrLf = QStringLiteral("\r\n");

// The description of a failure caught by a reader or writer (a ComError's own description).
QString ErrorDescription(const std::exception& e);

// A document loaded for reading an ISYBAU file, with myns bound to the namespace.
xml::Document LoadIsybauDocument(const QString& path, const QString& schemaPath = QString());

// The load text of a file that the parser refused: "Validierung fehlgeschlagen <path>", a line of
// "=", the reason, the source text and the line, each on a line of its own (CR LF).
QString ParseErrorText(const QString& path, const xml::LoadError& error);

// The format of a Version text, an xsd:gYearMonth read by its value (blanks around it and a time
// zone are no part of it): 1 for 2006-10, 2 for 2013-02, 0 for any other text.
int32_t FormatOfVersion(const QString& version);
// The format of an ISYBAU XML file by its first Version element: 1 for "2006-10", 2 for "2013-02",
// 0 for any other version; a file without one shows a message box and gives 0. A file that cannot
// be read up to one (the parser refuses it: it declares an entity, it is no XML) shows the
// refusal (ParseErrorText) and gives -1.
int32_t FileFormat(const QString& strDatei);
// Whether a file that can be read is of neither format by that check (another version, or none):
// the import refuses it as the dialogs do, with kUnknownFormat. False for a file that cannot be read
// (its load tells why). Shows no message.
bool UnknownFormat(const QString& strDatei);
inline const QString kUnknownFormat = QStringLiteral("Das Format der Datei ist unbekannt");

// The inspection method (Inspektionsverfahren) of a run between the project and a file. The files
// of both formats know four: 0 TV inspection, 1 walk-through, 2 only from the manhole or the
// inspection opening, 3 another method; the project's TV methods (2 push camera, 3 satellite
// camera) are written as 0, its methods from the manhole (4 sewer mirror, 5 manhole zoom camera)
// as 2, and a 2 of a file is read as the zoom camera 5; another method is 6 in the project and 3
// in a file. A file of 2006-10 may also hold 4, 5 or 6, which this program's earlier exports wrote
// for the project's own methods: they are read as those. Any other code has no code of the
// project (nothing). format: 1 for "2006-10", 2 for "2013-02".
QVariant InspektionsverfahrenToFormat(const QVariant& unterArt, int32_t format);
QVariant InspektionsverfahrenFromFormat(int32_t code, int32_t format);

// The note an observation with an undefined code keeps in its remark, and the code it names (the
// text after the note up to the separator of a comment behind it, trimmed; empty when the remark
// holds no note).
inline const QString kUndefinedCodeNote = QStringLiteral("Nicht definiertes Kürzel: ");
inline const QString kUndefinedCodeCommentSeparator = QStringLiteral("; ");
QString UndefinedCodeOf(const QVariant& remark);
// The remark of an observation of an undefined code read from a file: the note naming the code,
// followed by the file's comment of the observation (after "; "), so that neither is lost; a
// comment that begins with the note already (an export of such a remark) is the remark as it
// stands. At most maxLength characters (the remark's column).
QString UndefinedCodeRemark(const QString& code, const QString& comment, int maxLength = 255);
// Whether a code id is the placeholder of an undefined code in a catalogue of its kind: 1, 15001
// and 31001 among the section codes, 1, 100 and 301 among the manhole codes.
bool IsUndefinedCodeId(const QVariant& codeId, bool manhole);
// The code an observation of a placeholder id stands for, as its remark names it; empty for any
// other code id and for a remark without the note.
QString UndefinedCodeOf(const QVariant& codeId, const QVariant& remark, bool manhole);
// The comment an observation had in the file it came from, which an export writes: for an
// observation of an undefined code the text behind its note (Null when the note stands alone), so
// that the note the import made is never written as a comment of the file; for any other the
// remark as it stands.
QVariant FileComment(const QVariant& codeId, const QVariant& remark, bool manhole);

} // namespace isybau

namespace modUtil {
// The coding system of an ISYBAU XML export by the survey's version: "2006" gives 2 for format 1
// and 7 for any other format, "0196" 5, "0601" 4, any other text 0.
int32_t KodierungFromVersionsNr(const QString& versionsNr, int32_t format);
// The name of a rule set (Regelwerk) of a collective: 1 to 4, else "ungültige Angabe".
QString RegelwerkName(int32_t regelwerk);
// The name of a coding system (Kodiersystem) of an order: 1 to 9, else empty.
QString KodierungName(int32_t kodierung);
// The survey's VersionsNr of a coding system: "2006" (1, 2, 3, 7, 8, 9), "0601" (4), "0196" (5),
// "Sonstige" (6), else empty.
QString VersionsNrFromKodierung(int32_t kodierung);
} // namespace modUtil

namespace modIsyXmlUtil {

// The text content of the first node the XPath selects relative to the node; a null variant (the
// Empty of the callers) when it selects nothing.
QVariant GetNodeText(const xml::Node& node, const QString& xpath);
// Hours, minutes, seconds and frames, each with at least two digits (Null taken as 0), run
// together: 1, 2, 3, 4 gives "01020304".
QString FormatTimecode(const QVariant& hours, const QVariant& minutes, const QVariant& seconds,
                       const QVariant& frames);
// The Auftragskennung of the first order with that designation ("<leer>" for an order without one)
// in the first condition-data collective with that Kennung that has such an order; empty when none.
QString GetAuftragFromZustKol(const xml::Document& doc, const QVariant& kennung, const QVariant& bezeichnung);
// The Auftrag element of the first order with that Auftragskennung (compared by value, an
// integer), found the same way; a null node when none.
xml::Node GetAuftragNodeFromZustKol(const xml::Document& doc, const QVariant& kennung,
                                    const QVariant& auftragskennung);

} // namespace modIsyXmlUtil
