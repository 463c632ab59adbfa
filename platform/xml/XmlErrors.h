#pragma once
// What the loads of XML files share about hostile and broken files: the limits that keep a file
// from costing unbounded time and memory, the short excerpts that error texts quote instead of
// whole lines or values, the refusal of a file whose byte-order mark contradicts the encoding its
// declaration names, and the refusal of a file that declares entities.
//
//     error.srcText = xml::lineExcerpt(path, error.line, column);
//     error.reason = xml::shortened(message);
//     if (const std::optional<xml::LoadError> e = xml::encodingConflict(path)) ... refuse ...
//     if (const std::optional<xml::LoadError> e = xml::declaredEntity(path)) ... refuse ...
#include "xml/XmlDocument.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

namespace xml {

// The longest text of one node (in bytes of UTF-8) that a load accepts: libxml2's own limit without
// XML_PARSE_HUGE, which its parser applies to the trees it builds. The scan applies it also to the
// text of the elements it passes over, and the validator to the text it validates, so that an
// oversized node is refused as soon as its limit is passed, whatever reads the file.
constexpr qsizetype kMaxTextLength = 10'000'000;
// The deepest nesting of elements libxml2 accepts without XML_PARSE_HUGE.
constexpr int kMaxDepth = 256;

// The most characters of a line that an error text quotes, and of a value quoted in a message.
constexpr qsizetype kMaxExcerpt = 160;
// The most characters of a message (a reason, a finding) after its quoted values are shortened.
constexpr qsizetype kMaxMessage = 2000;

// The reason given when a text node is longer than kMaxTextLength.
QString hugeTextReason();
// The reason given when elements are nested deeper than kMaxDepth.
QString deepNestingReason();
// The reason given for a file that declares the entity (declaredEntity).
QString declaredEntityReason(const QString& entity);
// The reason given for a file without any element (empty, or text that does not begin with '<').
QString noElementReason();
// The reasons the watch of the markup gives (XmlInput.h): for an attribute-list declaration of
// the internal subset; for a file in an encoding it does not follow (its name as declared, or
// "EBCDIC"); for a file of UTF-16 or UCS-4 (form "UTF-16LE" ...) whose declaration names another
// encoding; for an XML declaration longer than it reads.
QString attributeListReason();
QString unreadEncodingReason(const QString& encoding);
QString contradictedEncodingReason(const QString& form, const QString& encoding);
QString longDeclarationReason();

// At most kMaxExcerpt characters of a text, around position at (from 0); "..." marks where the
// text goes on before or after the excerpt.
QString excerpt(QStringView text, qsizetype at = 0);

// At most kMaxExcerpt characters of line n (from 1) of a file, around column (from 1; 0 when
// unknown, then from the start of the line), without the line end; "..." marks where the line goes
// on. The file is read in pieces: memory stays bounded whatever the length of the line. Its
// characters are read as the loads read them: a file of UTF-16 or UCS-4 by its characters (the
// column counts characters), one of bytes by the encoding its declaration names (the column
// counts bytes); UTF-8 where none is named, Latin-1 where the bytes are not of the encoding.
// Empty when the file has no such line.
QString lineExcerpt(const QString& path, int line, int column = 0);

// A message with its quoted values ('...' and "...") longer than kMaxExcerpt shortened to an excerpt
// of their start, then cut to kMaxMessage characters.
QString shortened(const QString& message);

// Why a file cannot be read as the encoding it declares: it begins with the byte-order mark of
// UTF-8 (or of UTF-16), while its XML declaration names another encoding ("ISO-8859-1"). XML makes
// this a fatal error; a parser that believed the declaration would read every character after
// the mark wrongly. Nothing when the file agrees with itself or cannot be read.
std::optional<LoadError> encodingConflict(const QString& path);

// The same of the first bytes of a document that is read as a stream: its first kEncodingHead
// bytes, or all of it when it is shorter, are what the check of a file reads.
constexpr qsizetype kEncodingHead = 1024;
std::optional<LoadError> encodingConflictOf(const QByteArray& head);

// Why a file is not read: its document type declares an entity (general or parameter, with its
// text in the file or outside it). The exchange files never declare one, and the references to a
// declared entity make the text of a small file as large as they please (one entity of 100 KB
// referred to 50,000 times is 5 GB), which no limit of a text node catches. Only the file's prolog
// is read for this, without building anything, and the reading stops at the first declaration or
// at the root element: the time and memory of the check are those of the prolog. The reason
// names the entity, the line of its declaration and an excerpt of that line. Nothing when the
// file declares no entity or its prolog cannot be read (its load then says why).
std::optional<LoadError> declaredEntity(const QString& path);

} // namespace xml
