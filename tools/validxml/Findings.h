#pragma once
// The validation of one XML file against one XSD schema with every finding: the file is parsed and
// validated in one pass (so that each finding has its line and column), under the restrictions of
// the program's own loading of exchange files (no entities, no DTD, no network). The findings are
// given in German, the names of the ISYBAU namespace without their namespace.
#include <QList>
#include <QString>

namespace validxml {

struct Finding {
    int line = 0;   // 0 when unknown
    int column = 0; // 0 when unknown
    QString text;
};

struct Result {
    bool schemaLoaded = false;
    QList<Finding> findings; // empty: valid
};

// At most this many findings are kept; a last one says that more followed.
constexpr int kMaxFindings = 100;

Result validate(const QString& xmlPath, const QString& schemaPath);

// The same validation of a document that comes on the file descriptor fd (standard input) while it
// is written, with the same findings as that of the finished file: its first bytes are checked for
// an encoding that contradicts itself, an entity declared in its prolog ends the parse with its
// refusal, and its bytes pass the same watch of the markup. The stream is read to its end whatever
// is found, so that its writer can always write the whole document.
Result validateStream(int fd, const QString& schemaPath);

// One finding as the output line "Zeile <line>, Spalte <column>: <text>".
QString lineOf(const Finding& f);

// The German text of a message of libxml2 (its parser or its schema validation).
QString germanText(const QString& message);

} // namespace validxml
