// A file that declares an entity through every import worker of XML files (condition data, master
// data, ZF film data): each refuses it with the reason before it reads the file, so that the
// references cannot make a small file expand on the heap. The entity here is 4 KB, referred to
// 4,000 times from a text every worker reads early (16 MB of text; the same form of 100 KB and
// 50,000 references is 5 GB): the bytes the worker takes on the heap stay below a few megabytes,
// counted by the allocation counter this program is linked with, and nothing is written.
#include "CommandsTestSupport.h"

#include "commands/Import.h"

#include "core/data/ProjectCatalogue.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "com/ComError.h"
#include "com/Dispatch.h"

#include "support/AllocationCounter.h"

#include <QFile>

#include <functional>

using namespace cmdtest;

namespace {

// The bytes a refused file may make the worker take beyond what it held at its start: the worker's
// own frame, never the text of the references.
constexpr int64_t kRefusalBytes = 1024 * 1024;

// The fixture with a document type that declares the entity e after its XML declaration, and the
// references to e as the text of the first element of that name.
QString withEntity(const QString& fixtureName, const QByteArray& element)
{
    QFile in(fixture(fixtureName));
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray text = in.readAll();
    const QByteArray root = text.mid(text.indexOf("?>\n") + 3);
    const qsizetype start = text.indexOf("<" + element + ">");
    const qsizetype end = text.indexOf("</" + element + ">", start);
    EXPECT_TRUE(start > 0 && end > start) << element.toStdString();
    text.replace(start, end - start, "<" + element + ">" + QByteArray("&e;").repeated(4000));
    const qsizetype afterDeclaration = text.indexOf("?>\n") + 3;
    const QByteArray name = root.mid(root.indexOf('<') + 1).split(' ').first().split('>').first();
    text.insert(afterDeclaration,
                "<!DOCTYPE " + name + " [\n<!ENTITY e \"" + QByteArray(4096, 'x') + "\">\n]>\n");
    const QString path = testenv::makeTempSubdir(QStringLiteral("entity")) + QStringLiteral("/entity.xml");
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text);
    return path;
}

int rows(const QString& table)
{
    return catalogue().connFQ()->execute(QStringLiteral("SELECT COUNT(*) FROM ") + table)->value(0).toInt();
}

} // namespace

TEST(EntityFiles, EveryXmlImportWorkerRefusesAFileThatDeclaresAnEntity)
{
    const struct {
        const char* member;
        QString file;
        std::function<QVariantList(const QString&)> args;
    } workers[] = {
        {"Isybau2006Zust", withEntity(QStringLiteral("isybau2006/zustand.xml"), "Kennung"),
         [](const QString& file) { return zustand2006Args(file); }},
        {"Isybau2006St", withEntity(QStringLiteral("isybau2006/stamm_alle.xml"), "Kennung"),
         [](const QString& file) {
             return QVariantList{
                 file, QStringLiteral("STA01"), QStringLiteral("Kaserne"), QStringLiteral("U2003"), true,
                 false};
         }},
        {"IsybauZf", withEntity(QString::fromLatin1(kZf), "Systemname"),
         [](const QString& file) {
             return QVariantList{file, QStringLiteral("Kaserne"), QStringLiteral("U2003"),
                                 QStringLiteral("ZF-Sys")};
         }},
    };
    for (const auto& w : workers) {
        SCOPED_TRACE(w.member);
        CommandsScope scope;
        importSections(); // the property and survey that the films and master data go into
        const int imports = rows(QStringLiteral("Import"));
        const int sections = rows(QStringLiteral("UHaltung"));
        Import import;
        QVariantList args = w.args(w.file);
        QString raised;
        benchmem_reset_peak();
        const int64_t start = benchmem_allocated_bytes();
        try {
            com::Dispatch(&import).call(QString::fromLatin1(w.member), args);
        } catch (const com::ComError& e) {
            raised = e.description();
        }
        const int64_t taken = benchmem_peak_bytes() - start;
        EXPECT_TRUE(raised.contains(QStringLiteral("Die Datei deklariert die Entität 'e'.")))
            << raised.left(500).toStdString();
        EXPECT_LT(taken, kRefusalBytes) << taken / 1024 << " KB";
        EXPECT_EQ(rows(QStringLiteral("Import")), imports);
        EXPECT_EQ(rows(QStringLiteral("UHaltung")), sections);
        EXPECT_TRUE(scope.boxes().calls().isEmpty())
            << scope.boxes().prompts().join(QLatin1Char('|')).toStdString();
    }
}
