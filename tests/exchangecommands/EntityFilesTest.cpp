// A file that declares an entity through every import worker of XML files (condition data, master
// data, ZF film data): each refuses it with the reason before it reads the file, so that the
// references cannot make a small file expand on the heap. The entity here is 4 KB, referred to
// 4,000 times from a text every worker reads early (16 MB of text; the same form of 100 KB and
// 50,000 references is 5 GB): the bytes the worker takes on the heap stay below a few megabytes,
// counted by the allocation counter this program is linked with, and nothing is written. So with
// an element of 100,000 attributes, which the parser took in whole, attribute by attribute, at a
// cost by the square of their number, before any worker could look at it.
#include "CommandsTestSupport.h"

#include "commands/Import.h"

#include "core/data/ProjectCatalogue.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "com/ComError.h"
#include "com/Dispatch.h"

#include "support/AllocationCounter.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>
#include <vector>

using namespace cmdtest;

namespace {

// The bytes a refused file may make the worker take beyond what it held at its start: the worker's
// own frame, never the text of the references.
constexpr int64_t kRefusalBytes = 1024 * 1024;

// A copy of the file (a path) with a document type after its XML declaration, named after the
// root element: `declarations` its internal subset ("" for a plain one); with an element, the
// text of its first occurrence becomes 4,000 references to the entity e. Each copy is a file of
// its own, as the workers are given their files together.
QString withDocumentType(const QString& source, const QByteArray& declarations,
                         const QByteArray& element = {})
{
    QFile in(source);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << source.toStdString();
    QByteArray text = in.readAll();
    if (!element.isEmpty()) {
        const qsizetype start = text.indexOf("<" + element + ">");
        const qsizetype end = text.indexOf("</" + element + ">", start);
        EXPECT_TRUE(start > 0 && end > start) << element.toStdString();
        text.replace(start, end - start, "<" + element + ">" + QByteArray("&e;").repeated(4000));
    }
    const qsizetype afterDeclaration = text.indexOf("?>\n") + 3;
    // the root: the first element after the declaration (comments come before it in some fixtures)
    const QRegularExpressionMatch root = QRegularExpression(QStringLiteral("<([A-Za-z_][\\w.:-]*)"))
                                             .match(QString::fromUtf8(text), afterDeclaration);
    EXPECT_TRUE(root.hasMatch()) << source.toStdString();
    const QByteArray subset = declarations.isEmpty() ? QByteArray() : " [\n" + declarations + "\n]";
    text.insert(afterDeclaration, "<!DOCTYPE " + root.captured(1).toUtf8() + subset + ">\n");
    static int n = 0;
    const QString path = testenv::makeTempSubdir(QStringLiteral("doctype-%1").arg(++n)) + QLatin1Char('/') +
                         QFileInfo(source).fileName();
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text);
    return path;
}

QString withEntity(const QString& source, const QByteArray& element)
{
    return withDocumentType(source, "<!ENTITY e \"" + QByteArray(4096, 'x') + "\">", element);
}

// A copy of the file (a path) whose first start tag of the element carries 100,000 attributes.
QString withManyAttributes(const QString& source, const QByteArray& element)
{
    QFile in(source);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << source.toStdString();
    QByteArray text = in.readAll();
    const qsizetype start = text.indexOf("<" + element + ">");
    EXPECT_GT(start, 0) << element.toStdString();
    QByteArray attributes;
    for (int i = 0; i < 100'000; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"x\"";
    text.insert(start + 1 + element.size(), attributes);
    static int n = 0;
    const QString path = testenv::makeTempSubdir(QStringLiteral("attributes-%1").arg(++n)) + QLatin1Char('/') +
                         QFileInfo(source).fileName();
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text);
    return path;
}

int rows(const QString& table)
{
    return catalogue().connFQ()->execute(QStringLiteral("SELECT COUNT(*) FROM ") + table)->value(0).toInt();
}

// The XML import workers with their arguments, the file among them (made by `file` from the
// fixture's path and the element whose text a hostile file fills).
struct Worker {
    const char* member;
    QVariantList args;
};

std::vector<Worker> workers(const std::function<QString(const QString&, const QByteArray&)>& file)
{
    const QString zf = file(fixture(QString::fromLatin1(kZf)), "Systemname");
    const QString stamm = file(fixture(QStringLiteral("isybau2006/stamm_alle.xml")), "Kennung");
    const QString zustand = file(zustand2006(), "Kennung");
    return {
        {"Isybau2006Zust", zustand2006Args(zustand)},
        {"Isybau2006St",
         {stamm, QStringLiteral("STA01"), QStringLiteral("Kaserne"), QStringLiteral("U2003"), true, false}},
        {"IsybauZf", {zf, QStringLiteral("Kaserne"), QStringLiteral("U2003"), QStringLiteral("ZF-Sys")}},
    };
}

// Every worker refuses the file that `file` makes for it with a reason that holds `reason`, takes
// less than kRefusalBytes on the heap and writes nothing.
void expectEveryWorkerRefuses(const std::function<QString(const QString&, const QByteArray&)>& file,
                              const QString& reason)
{
    for (Worker& w : workers(file)) {
        SCOPED_TRACE(w.member);
        CommandsScope scope;
        importSections(); // the property and survey that the films and master data go into
        const int imports = rows(QStringLiteral("Import"));
        const int sections = rows(QStringLiteral("UHaltung"));
        Import import;
        QString raised;
        benchmem_reset_peak();
        const int64_t start = benchmem_allocated_bytes();
        try {
            com::Dispatch(&import).call(QString::fromLatin1(w.member), w.args);
        } catch (const com::ComError& e) {
            raised = e.description();
        }
        const int64_t taken = benchmem_peak_bytes() - start;
        EXPECT_TRUE(raised.contains(reason)) << raised.left(500).toStdString();
        EXPECT_LT(taken, kRefusalBytes) << taken / 1024 << " KB";
        EXPECT_EQ(rows(QStringLiteral("Import")), imports);
        EXPECT_EQ(rows(QStringLiteral("UHaltung")), sections);
        EXPECT_TRUE(scope.boxes().calls().isEmpty())
            << scope.boxes().prompts().join(QLatin1Char('|')).toStdString();
    }
}

} // namespace

TEST(EntityFiles, EveryXmlImportWorkerRefusesAFileThatDeclaresAnEntity)
{
    expectEveryWorkerRefuses(withEntity, QStringLiteral("Die Datei deklariert die Entität 'e'."));
}

// A document type without declarations (a file may carry one that names its root) declares no
// entity: every worker reads the file as it reads it without one.
TEST(EntityFiles, EveryXmlImportWorkerReadsAFileWithAPlainDocumentType)
{
    for (Worker& w :
         workers([](const QString&source, const QByteArray&) { return withDocumentType(source, {}); })) {
        SCOPED_TRACE(w.member);
        CommandsScope scope;
        importSections();
        const int imports = rows(QStringLiteral("Import"));
        Import import;
        QString raised;
        try {
            com::Dispatch(&import).call(QString::fromLatin1(w.member), w.args);
        } catch (const com::ComError& e) {
            raised = e.description();
        }
        EXPECT_TRUE(raised.isEmpty()) << raised.left(500).toStdString();
        EXPECT_EQ(rows(QStringLiteral("Import")), imports + 1);
    }
}

// The element of too many attributes is the Kennung of a collective (the Systemname of a survey in
// the ZF file): every worker refuses the file with the reason that names it, takes hardly anything
// on the heap (the parser never holds the attributes) and writes nothing.
TEST(EntityFiles, EveryXmlImportWorkerRefusesAnElementOfTooManyAttributes)
{
    expectEveryWorkerRefuses(withManyAttributes,
                             QStringLiteral("hat mehr als 1000 Attribute; Elemente mit so vielen Attributen werden "
                                            "nicht gelesen."));
}
