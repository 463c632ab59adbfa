// After a section or manhole import the shared recordsets hold what the project file holds: every
// row the import wrote, with the values a fresh read of the same statement gives, in the same order,
// also when the project held rows before and when the check ran (and gave its verdicts, or deleted
// what it found faulty). The observations' recordsets take in the rows written; the others are read
// again.
#include "IsybauFilesSupport.h"

#include "readers/Isybau96HReader.h"
#include "readers/Isybau96SReader.h"
#include "records/RecordFrame.h"

namespace {

using namespace isytest;

struct SharedCase {
    const char* name;
    bool manholes;
    const char* fixture;
    const char* recordset;
    int checkSetting; // PruefNachImport: 0 check without asking, 2 no check
    bool keepFaulty;  // false: the check deletes the records it finds faulty
};

// How a case shows in the test list: by its name, the same in every run (not by the struct's bytes).
void PrintTo(const SharedCase& c, std::ostream* os)
{
    *os << c.name;
}

class SharedRecordsets : public IsybauProject, public ::testing::WithParamInterface<SharedCase> {
protected:
    int import(const QString& survey)
    {
        const SharedCase& c = GetParam();
        const QString file = testenv::fixture(QString::fromLatin1(c.fixture));
        if (c.manholes) {
            Isybau96SReader reader;
            reader.setClock(fixedNow);
            return reader.Read(file, QString(), survey, fqNewOrUpdate, false, 0, false, c.keepFaulty, false,
                               false);
        }
        Isybau96HReader reader;
        reader.setClock(fixedNow);
        return reader.Read(file, QString(), survey, fqNewOrUpdate, false, 0, false, c.keepFaulty, false);
    }

    // Every row of a recordset, its fields joined by "|" (Null as "-").
    static QStringList rowsOf(const ado::RecordsetPtr& rs)
    {
        QStringList rows;
        if (rs->bof() && rs->eof())
            return rows;
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            QStringList values;
            for (int i = 0; i < rs->fields().count(); ++i) {
                const QVariant v = rs->value(i);
                values.append(v.isNull()
                                  ? QStringLiteral("-")
                                  : QString::fromLatin1(v.typeName()) + QLatin1Char(':') + v.toString());
            }
            rows.append(values.join(QLatin1Char('|')));
        }
        return rows;
    }
};

TEST_P(SharedRecordsets, HoldWhatTheFileHoldsAfterTheImport)
{
    const SharedCase& c = GetParam();
    GlobalVars::instance().mEinstellungen->setPruefNachImport(c.checkSetting);
    const ado::RecordsetPtr shared = catalogue().rs(QString::fromLatin1(c.recordset));
    // A first import, then a second one into another survey: its rows follow those held.
    for (const QString& survey : {QStringLiteral("U2003"), QStringLiteral("U2004")}) {
        import(survey);
        // (a recordset over a whole table has the table's name for its source)
        const QString source = shared->source();
        const ado::RecordsetPtr fresh = catalogue().connFQ()->execute(
            source.contains(QLatin1Char(' ')) ? source : QStringLiteral("SELECT * FROM ") + source);
        // (a clone: the rows held, without the filter a reader or the check left)
        const QStringList held = rowsOf(shared->clone());
        // (where the check deletes faulty records, the rows held go with those in the file)
        if (c.keepFaulty) {
            EXPECT_FALSE(held.isEmpty());
        }
        EXPECT_EQ(held, rowsOf(fresh)) << survey.toStdString();
    }
}

// The check after an import reads the rows of the shared recordsets that nobody had read before it
// for itself, and lets them go when it ends: a project held open after an import does not keep
// them (a window that needs them reads them then, as the file holds them). The rows of a recordset
// someone read before the import stay as they are.
TEST_F(IsybauProject, TheRowsTheCheckAfterAnImportReadAreLetGoWithIt)
{
    GlobalVars::instance().mEinstellungen->setPruefNachImport(0);
    const ado::RecordsetPtr surveys = catalogue().rs(QStringLiteral("rsUntersuchung"));
    ASSERT_GE(surveys->recordCount(), 0); // read before the import: a window shows it
    Isybau96HReader reader;
    reader.setClock(fixedNow);
    EXPECT_GT(reader.Read(testenv::fixture(QStringLiteral("exchange/h96_faulty.txt")), QString(),
                          QStringLiteral("U2003"), fqNewOrUpdate, false, 0, false, true, false),
              0);
    EXPECT_FALSE(surveys->rowsPending());
    // (the sections and runs, which the reader wrote through their shared recordsets, stay read)
    const ado::RecordsetPtr observations = catalogue().rs(QStringLiteral("rsInspektion"));
    EXPECT_TRUE(observations->rowsPending());
    const int stored =
        catalogue().connFQ()->execute(QStringLiteral("SELECT COUNT(*) FROM Inspektion"))->value(0).toInt();
    EXPECT_GT(stored, 0);
    EXPECT_EQ(observations->recordCount(), stored);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SharedRecordsets,
    ::testing::Values(
        SharedCase{"Sections", false, "exchange/h96_basic.txt", "rsInspektion", 2, true},
        SharedCase{"SectionsChecked", false, "exchange/h96_basic.txt", "rsInspektion", 0, true},
        SharedCase{"FaultySectionsDeleted", false, "exchange/h96_faulty.txt", "rsInspektion", 0, false},
        SharedCase{"Manholes", true, "exchange/s96_basic.txt", "rsInspektionSchacht", 2, true},
        SharedCase{"ManholesChecked", true, "exchange/s96_basic.txt", "rsInspektionSchacht", 0, true},
        SharedCase{"FaultyManholesDeleted", true, "exchange/s96_faulty.txt", "rsInspektionSchacht", 0, false},
        // the recordsets the reader writes through, and those the check writes its verdicts to
        SharedCase{"SectionRows", false, "exchange/h96_basic.txt", "rsUHaltung", 2, true},
        SharedCase{"SectionRowsChecked", false, "exchange/h96_faulty.txt", "rsUHaltung", 0, true},
        SharedCase{"FaultySectionRowsDeleted", false, "exchange/h96_faulty.txt", "rsUHaltung", 0, false},
        SharedCase{"RunRowsChecked", false, "exchange/h96_faulty.txt", "rsZustand", 0, true},
        SharedCase{"ManholeRowsChecked", true, "exchange/s96_faulty.txt", "rsUSchacht", 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
