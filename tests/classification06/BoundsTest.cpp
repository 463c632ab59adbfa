// Every limit of the six ISYBAU 2006 rule matrices of the template against the rating rules they
// were converted from (data/template/reference/source/basis: inclusive lower bounds per class, "-inf"
// for the lowest class, ">x" for a strict bound): the matrix row named by its Bemerkung ("Basis
// Zeile n") gives the class of the rule just below, at and just above every bound. The conversions
// that data/template/README.md lists as deviations are the only differences allowed.

#include "classification06/Bewertung06Tabellen.h"

#include "BasisGrenzen.h"

#include "core/data/DE.h"

#include "ProjectScope.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <limits>
#include <map>

using namespace bewertung06;

namespace {

// The fields of one CSV line (RFC 4180 quoting, no line breaks inside a field).
QStringList csvFields(const QString& line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == u'"' && i + 1 < line.size() && line.at(i + 1) == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            fields.append(field);
            field.clear();
        } else {
            field += c;
        }
    }
    fields.append(field);
    return fields;
}

// The lower bounds of the classes 1 to 5 of the basis lines, by line number (the header is line 1).
using Bounds = std::array<QString, 5>;
std::map<int, Bounds> basis(const QString& file)
{
    QFile f(QStringLiteral(FQ_BASIS_DIR "/") + file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text)) << qPrintable(file);
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    const QStringList header = csvFields(lines.value(0));
    const int first = int(header.indexOf(QStringLiteral("Grenze1")));
    std::map<int, Bounds> rows;
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList fields = csvFields(lines[i]);
        if (fields.size() < first + 5)
            continue;
        Bounds b;
        for (int k = 0; k < 5; ++k)
            b[size_t(k)] = fields[first + k].trimmed();
        rows[i + 1] = b;
    }
    return rows;
}

struct Table {
    const char* name;
    bool schacht;
    const char* basisFile;
};
const Table kTables[] = {
    {"Isybau06BewertungsMatrixD", false, "isybau-rating-sections.csv.in"},
    {"Isybau06BewertungsMatrixS", false, "isybau-rating-sections.csv.in"},
    {"Isybau06BewertungsMatrixB", false, "isybau-rating-sections.csv.in"},
    {"Isybau06SBewertungsMatrixD", true, "isybau-rating-manholes.csv.in"},
    {"Isybau06SBewertungsMatrixS", true, "isybau-rating-manholes.csv.in"},
    {"Isybau06SBewertungsMatrixB", true, "isybau-rating-manholes.csv.in"},
};

// The deviations that data/template/README.md documents, by the text that marks them in Bemerkung:
// below the lowest bound the basis gives no class, the matrix the class under the lowest one.
const char* const kKeineKlasse = "(Basis: keine Klasse)";

} // namespace

TEST(Isybau06Bounds, EveryBoundOfTheSixMatricesMatchesTheBasis)
{
    projtest::ProjectScope project{QStringList()};
    int checked = 0;
    for (const Table& table : kTables) {
        const std::map<int, Bounds> rules = basis(QString::fromLatin1(table.basisFile));
        const QString name = QString::fromLatin1(table.name);
        const Matrix06 m = LadeMatrix06(DE::instance().connFQ(), name, table.schacht);
        std::map<int32_t, QString> notes;
        const ado::RecordsetPtr rs =
            DE::instance().connFQ()->execute(QStringLiteral("SELECT Reihenfolge, Bemerkung FROM ") + name);
        for (; !rs->eof(); rs->moveNext())
            notes[rs->value(0).toInt()] = rs->value(1).toString();
        static const QRegularExpression line(QStringLiteral("Basis Zeile (\\d+)"));
        for (const MatrixZeile06& z : m.zeilen) {
            if (z.schadenklasse)
                continue;
            const QString& note = notes[z.reihenfolge];
            const QRegularExpressionMatch match = line.match(note);
            ASSERT_TRUE(match.hasMatch()) << qPrintable(name) << " " << z.reihenfolge;
            const auto rule = rules.find(match.captured(1).toInt());
            ASSERT_NE(rule, rules.end()) << qPrintable(note);
            for (const QString& bound : rule->second) {
                if (bound.isEmpty() || bound == QLatin1String("-inf"))
                    continue;
                const double x = (bound.startsWith(u'>') ? bound.mid(1) : bound).toDouble();
                const double eps = 1e-6 * std::max(1.0, std::abs(x));
                for (const double q : {x - eps, x, x + eps}) {
                    int expected = basistest::klasseNachUntergrenzen(rule->second, q);
                    if (expected == 0 && note.contains(QLatin1String(kKeineKlasse)))
                        expected = 1; // documented: the class under the lowest one
                    EXPECT_EQ(GetSchadenklasse(z, q), expected)
                        << qPrintable(name) << " " << qPrintable(z.kode) << " " << z.reihenfolge << " at "
                        << q << " (bound " << qPrintable(bound) << ")";
                    ++checked;
                }
            }
        }
    }
    EXPECT_GT(checked, 100);
}

// No quantity lies beyond every limit of a row: the top class of every quantity row is open.
TEST(Isybau06Bounds, TheTopClassOfEveryQuantityRowIsOpen)
{
    projtest::ProjectScope project{QStringList()};
    for (const Table& table : kTables) {
        const Matrix06 m =
            LadeMatrix06(DE::instance().connFQ(), QString::fromLatin1(table.name), table.schacht);
        for (const MatrixZeile06& z : m.zeilen) {
            if (!z.schadenklasse) {
                EXPECT_GT(GetSchadenklasse(z, std::numeric_limits<double>::max()), 0)
                    << table.name << " " << qPrintable(z.kode) << " " << z.reihenfolge;
            }
        }
    }
}
