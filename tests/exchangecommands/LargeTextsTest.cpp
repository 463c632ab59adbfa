// A condition-data file whose observations carry comments of megabytes, imported by the worker with
// the check after it: what the run takes on the heap is bounded by the size of the file, not by the
// number of such observations in one run (the reader copied every observation of the run's object,
// and kept every row it had read unwritten, however large). Each of those observations is kept, its
// comment cut to the remark's column and reported.
#include "CommandsTestSupport.h"

#include "commands/Import.h"

#include "core/app/GlobalVars.h"
#include "core/data/ProjectCatalogue.h"
#include "core/settings/Einstellungen.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "com/ComError.h"
#include "com/Dispatch.h"

#include "support/AllocationCounter.h"

#include <QFile>
#include <QFileInfo>

using namespace cmdtest;

namespace {

constexpr int kComments = 24;
constexpr qsizetype kCommentBytes = 3 * 512 * 1024;

// The condition-data fixture with kComments observations of a comment of kCommentBytes each after
// the last observation of its first section.
QString fileOfLargeComments()
{
    const QString path = zustand2006();
    QFile in(path);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray text = in.readAll();
    in.close();
    const QByteArray after = "<Kommentar>zweiter</Kommentar></RZustand>";
    const qsizetype at = text.indexOf(after);
    EXPECT_GT(at, 0);
    QByteArray observations;
    for (int i = 0; i < kComments; ++i)
        observations += "\n<RZustand><InspektionsKode>BAA</InspektionsKode><Charakterisierung1>A</Charakterisierung1>"
                        "<Station>" +
                        QByteArray::number(6 + i) + "</Station><Kommentar>" +
                        QByteArray(kCommentBytes, char('a' + i)) + "</Kommentar></RZustand>";
    text.insert(at + after.size(), observations);
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(text);
    return path;
}

} // namespace

TEST(LargeTexts, CommentsOfMegabytesTakeTheHeapOfTheFileNotOfTheirNumber)
{
    const QString path = fileOfLargeComments();
    const int64_t fileBytes = QFileInfo(path).size();
    CommandsScope scope;
    GlobalVars::instance().mEinstellungen->setPruefNachImport(0); // the check after the import, unasked
    Import import;
    QString raised;
    benchmem_reset_peak();
    const int64_t start = benchmem_allocated_bytes();
    QVariant result;
    QVariantList args = zustand2006Args(path);
    args[6] = true; // faulty data are kept: the check deletes nothing
    try {
        result = com::Dispatch(&import).call(QStringLiteral("Isybau2006Zust"), args);
    } catch (const com::ComError& e) {
        raised = e.description();
    }
    const int64_t taken = benchmem_peak_bytes() - start;
    EXPECT_TRUE(raised.isEmpty()) << raised.left(500).toStdString();
    EXPECT_GE(result.toInt(), 0);
    // The remark holds the beginning of a comment of megabytes: each of those observations is written
    // with it, and the cut is reported with the comment's length; nothing is refused.
    const auto count = [](const QString& sql) {
        return catalogue().connFQ()->execute(sql)->value(0).toInt();
    };
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM FehlerLog WHERE Nummer = 1302 AND Fehlerbeschreibung = "
                             "'Fehler: Der Wert in Feld Kommentar (%1 Zeichen, gekürzt auf 255) ist zu groß! "
                             "(Haltung/Leitung=H10)'")
                  .arg(kCommentBytes)),
        kComments);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FehlerLog WHERE Fehlerbeschreibung LIKE "
                                   "'Der Datensatz konnte nicht zugefügt werden!*'")),
              0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Inspektion WHERE Stationierung >= 6")), kComments);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Inspektion WHERE Stationierung >= 6 AND Bemerkung = "
                                   "String(255, 'a')")),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Inspektion")), 4 + kComments);
    EXPECT_LT(taken, fileBytes) << taken / 1024 << " KB for a file of " << fileBytes / 1024 << " KB";
}
