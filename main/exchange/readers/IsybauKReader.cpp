#include "IsybauKReader.h"

#include "codes/RefTabs.h"
#include "core/data/ProjectCatalogue.h"
#include "core/windows/FQStatusBar.h"
#include "errors/ErrorLogger.h"
#include "errors/RuntimeError.h"
#include "records/TabUHaltung.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "fixedcolumn/FixedColumnReader.h"

namespace {

const QString kIsybauKReaderSource = QStringLiteral("FQ61.ISybau96KReader");

// Null becomes an empty text, so a blank name field and an empty m_section compare as equal.
QString textIsybauKReader(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// Whether a stored and a read value differ: numbers by value, anything else as textIsybauKReader.
bool differ(const QVariant& stored, const QVariant& read)
{
    bool storedNumber = false;
    bool readNumber = false;
    const double s = stored.toDouble(&storedNumber);
    const double r = read.toDouble(&readNumber);
    // Comparing as numbers keeps notation out of it: a stored "0300" and a read 300 are the same
    // value. One side that is no number is enough to fall back to the text comparison.
    if (storedNumber && readNumber)
        return s != r;
    return stored.toString() != read.toString();
}

// A one-column code that names the Id of a reference row, as that Id; Null when it is no number.
QVariant codeAsId(const QVariant& code)
{
    bool ok = false;
    // "3" gives 3, while "A" or a blank gives Null, which ChooseCodeId treats like a code without
    // a reference row.
    const int id = textIsybauKReader(code).toInt(&ok);
    return ok ? QVariant(id) : QVariant();
}

} // namespace

// The kinds are two characters wide, the blank of "K " included, because ReadRecords compares them
// untrimmed.
IsybauKReader::IsybauKReader()
    : FixedColumnImport(
          kIsybauKReaderSource, {QStringLiteral("K "), QStringLiteral("KH"), QStringLiteral("KS"), QStringLiteral("KT")})
{
}

IsybauKReader::~IsybauKReader() = default;

QString IsybauKReader::GetLiegenschaft(const QString& strDatei)
{
    return PropertyNameOfFile(strDatei, true, QStringLiteral("K "), QStringLiteral("0196"), 105);
}

int IsybauKReader::Read(const QString& strDateiName, const QString& strLiegenschaft,
                        const QString& strUntersuchung, int iTyp, bool /*bAuswahl*/, int /*lAuswahlID*/,
                        bool bLeereFelder, bool /*bDatenFehler*/, bool bVerglSchaechte, bool bChkAscii)
{
    m_allColumns = iTyp != 0;
    m_compare = bVerglSchaechte;
    FQStatusBar::instance().Arbeite();
    int result = 0;
    // The failure texts of an earlier run on the same object are dropped before the file is
    // opened, since opening can already fail.
    m_failure.clear();
    m_importRowFailure.clear();
    m_firstDbError.clear();
    try {
        OpenFile(strDateiName, bChkAscii, QStringLiteral("Haltung"), QStringLiteral("Isybau K Import"));
        // A file of another kind (a section file, an XML file) is refused before anything is written.
        if (!FirstLineIsHeader()) {
            RefuseFileOfAnotherKind(QStringLiteral("Netzdatei"));
            FQStatusBar::instance().Bereit();
            return 1;
        }
        // Like the check above, this comes before BeginRun, so the early return has no run to end
        // and just sets the status bar back.
        if (RefuseInvalidUtf8()) {
            FQStatusBar::instance().Bereit();
            return 1;
        }
        BeginRun();
        const int32_t untersuchungId = FindUntersuchung(strLiegenschaft, strUntersuchung);
        if (untersuchungId == 0) {
            // Nothing of the file can be imported: said so, and the run is undone (its Import row
            // included).
            Count();
            // Inside this branch the local text hides the function of the same name.
            const QString textIsybauKReader = QStringLiteral("Die Untersuchung '") + strUntersuchung +
                                 QStringLiteral("' der Liegenschaft '") + strLiegenschaft +
                                 QStringLiteral("' ist nicht vorhanden. Es wurde nichts importiert!");
            ErrorLogger::instance().LogImportError(this, nullptr, textIsybauKReader, QString());
            Failed(textIsybauKReader);
        } else {
            // The section record exists just while lines are read. ReadRecords has put its filter
            // back by the time it is released, and it is released before EndRun settles the
            // transaction; the catch block keeps that order too.
            m_haltung = std::make_unique<TabUHaltung>();
            m_haltung->setSetNULL(bLeereFelder);
            ReadRecords(untersuchungId);
            m_haltung.reset();
        }
        EndRun(RunOk());
        const bool ok = RunOk(); // (a transaction the engine ended fails the run)
        // A completed run with three counted problems gives 3. The value 1 stands for a failed run
        // as well as for a single problem.
        result = ok ? m_fehler : 1;
    } catch (...) {
        // The reason is recorded before the rollback is tried, whose own error is swallowed below.
        Failed(RuntimeError::Current().Description);
        ErrorLogger::instance().LogDBError();
        ++m_fehler;
        m_haltung.reset();
        try {
            EndRun(false);
        } catch (...) {
            // the run's own failure is the one reported; a rollback that fails too adds nothing
        }
        result = 1;
    }
    try {
        // An open log recordset is read again so that it shows the entries of this run. A COM
        // error here is ignored and leaves the result as it is.
        const ado::RecordsetPtr& log = ErrorLogger::instance().rsFehlerLog();
        if (log && log->isOpen())
            log->requery();
    } catch (const com::ComError&) {
    }
    FQStatusBar::instance().Bereit();
    return result;
}

// Names are matched through the join of property and survey. With several matches the lowest ID
// wins; 0 means not found, so Read treats 0 as no valid survey ID.
int32_t IsybauKReader::FindUntersuchung(const QString& liegenschaft, const QString& untersuchung) const
{
    const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
        QStringLiteral(
            "SELECT Untersuchung.ID FROM Liegenschaft INNER JOIN Untersuchung ON Liegenschaft.ID = "
            "Untersuchung.LiegenID WHERE Liegenschaft.Liegenschaft = ? AND Untersuchung.Name = ? "
            "ORDER BY Untersuchung.ID"),
        {liegenschaft, untersuchung});
    return rs->eof() ? 0 : rs->value(0).toInt();
}

void IsybauKReader::ReadRecords(int32_t lUntersuchungId)
{
    // Every search below stays inside the chosen survey; the filter is put back on every path.
    records::FilterGuard filter(m_haltung->Recordset());
    m_haltung->setParentId(lUntersuchungId);
    // Reading starts again at the first line, wherever the checks in Read left the position.
    in().rewind();
    while (!AtEnd()) {
        // Reading the kind consumes columns 1 and 2; the handlers go on from there.
        const QString kind = FeldA(2);
        if (kind == QLatin1String("KH")) {
            // Columns 3 and 4 number the lines of a section. A number other than 1 or 2, or a
            // blank, is passed over without an entry.
            const QVariant line = FeldI(2);
            if (line == QVariant(1))
                ReadSectionLine1();
            else if (line == QVariant(2))
                ReadSectionLine2();
        } else if (kind == QLatin1String("KS")) {
            // Moving the state to "B" after the entry means that several KS lines in a row log 102
            // once, not once per line.
            if (m_state != QLatin1String("B") && m_state != QLatin1String("1") &&
                m_state != QLatin1String("2")) {
                LogDateiFehler(102);
                m_state = QStringLiteral("B");
            }
        } else if (kind == QLatin1String("K ")) {
            // Two "K " lines are expected: the first leads to "A", the second to "B". A further
            // one, or one after a section line, logs 109 and leaves the state alone.
            if (m_state.isEmpty())
                m_state = QStringLiteral("A");
            else if (m_state == QLatin1String("A"))
                m_state = QStringLiteral("B");
            else
                LogDateiFehler(109);
        } else if (kind != QLatin1String("KT")) {
            LogDateiFehler(112, kind);
        }
        // The window's own pump: events run at its bounded rate, not at every line.
        progress().SetMeldung2();
        in().nextLine();
        // Blank lines passed over on the way to the next line are logged as the field check does.
        CheckFeldStatus();
    }
    filter.restore();
}

// Positions m_haltung on the section, which is what Value, setValue and Update then work on. A
// caller must therefore leave on false, or it would write to whatever row is current.
bool IsybauKReader::FindSection(const QString& name)
{
    if (!m_haltung->FindByName(name)) {
        LogDateiFehler(140, name);
        return false;
    }
    progress().SetMeldung2(name);
    progress().Wert(AktZeile());
    return true;
}

void IsybauKReader::CompareManhole(const char* column, const QVariant& name, const QString& which)
{
    if (!m_compare)
        return;
    const QVariant stored = m_haltung->Value(QString::fromLatin1(column));
    // A blank name in the file counts as different from a stored one, because it is compared as an
    // empty text.
    if (!stored.isNull() && stored.toString() != textIsybauKReader(name))
        LogDateiFehler(141, QVariantList{m_section, which});
}

void IsybauKReader::Notice(const char* column, const QString& label, const QVariant& value)
{
    const QVariant stored = m_haltung->Value(QString::fromLatin1(column));
    // Must run before Choose, which may replace the stored value compared here. With 300 stored
    // and 400 read, the overwrite mode logs 135 and the fill mode stays silent. An empty column is
    // logged even when the file has no value either.
    if (stored.isNull() || (m_allColumns && !value.isNull() && differ(stored, value)))
        LogDateiFehler(135, QVariantList{label, m_section});
}

void IsybauKReader::Choose(const char* column, const QVariant& value)
{
    const QString name = QString::fromLatin1(column);
    // Fill-empty mode keeps a stored value; only an empty column takes the file's value.
    if (m_allColumns || m_haltung->Value(name).isNull())
        m_haltung->setValue(name, value);
}

void IsybauKReader::ChooseCodeId(const char* column, const QString& label, const QVariant& code, int notFound,
                                 const std::function<QVariant(const QVariant&)>& kuerzel)
{
    if (code.isNull()) {
        LogDateiFehler(138, QVariantList{label, m_section});
        return;
    }
    const QVariant id = codeAsId(code);
    // The short text that kuerzel returns is not used; a non-Null result just proves that the
    // reference row exists. The Null test comes first, so no lookup is made without an Id.
    if (!id.isNull() && !kuerzel(id).isNull())
        Choose(column, id);
    else
        LogDateiFehler(notFound, m_section);
}

void IsybauKReader::ReadSectionLine1()
{
    if (m_state.isEmpty() || m_state == QLatin1String("A"))
        LogDateiFehler(102);
    m_state = QStringLiteral("1");
    m_section = textIsybauKReader(FeldATrim(10));
    if (!FindSection(m_section))
        return;
    FeldA(10);
    // The name fields are read as arguments, hence also when the comparison is switched off.
    // Moving the reads behind the m_compare test would shift the fields that follow.
    CompareManhole("SchachtOben", FeldATrim(10), QStringLiteral("Von-Schacht"));
    CompareManhole("SchachtUnten", FeldATrim(10), QStringLiteral("Bis-Schacht"));
    // Passes over columns 45 to 62: 2 + 2 + 10 + 10 + 10 + 10 = 44 are consumed before it. The
    // fields after it end with the length in columns 74 to 80.
    in().text(18);
    const QVariant profil = ProfileId(FeldI(2), m_section);
    Notice("ProfilartID", QStringLiteral("Profilart"), profil);
    Choose("ProfilartID", profil);
    const QVariant hoehe = FeldI(4);
    Notice("Profilhoehe", QStringLiteral("Profilhöhe"), hoehe);
    Choose("Profilhoehe", hoehe);
    const QVariant breite = FeldI(4);
    Notice("Profilbreite", QStringLiteral("Profilbreite"), breite);
    Choose("Profilbreite", breite);
    FeldA(1);
    // The length of the file is taken in both modes, but a blank one never empties a stored length
    // in the fill-empty mode.
    const QVariant laenge = FeldF(7, 2);
    if (m_allColumns || !laenge.isNull())
        m_haltung->setValue(QStringLiteral("Laenge"), laenge);
    m_haltung->Update();
}

void IsybauKReader::ReadSectionLine2()
{
    if (m_state.isEmpty()) {
        LogDateiFehler(102);
        LogDateiFehler(109, m_section);
    } else if (m_state == QLatin1String("A") || m_state == QLatin1String("B")) {
        LogDateiFehler(109, m_section);
    }
    m_state = QStringLiteral("2");
    const QString name = textIsybauKReader(FeldATrim(10));
    if (name != m_section)
        LogDateiFehler(123, QVariantList{m_section, name});
    if (!FindSection(m_section))
        return;
    FeldA(1);

    const QVariant kanal = FeldATrim(2);
    if (kanal.isNull()) {
        LogDateiFehler(138, QVariantList{QStringLiteral("Kanalart"), m_section});
    } else if (const QVariant id = gRefKanal().Id(kanal); id.isNull()) {
        LogDateiFehler(142, m_section);
    } else {
        Choose("KanalartID", id);
    }

    ChooseCodeId("MediumID", QStringLiteral("Medium"), FeldI(2), 143,
                 [](const QVariant& id) { return gRefMedium().GetKuerzel(id); });

    FeldA(1);
    const QVariant material = FeldATrim(4);
    if (material.isNull()) {
        LogDateiFehler(138, QVariantList{QStringLiteral("Material"), m_section});
    } else {
        const QVariant id = gRefMaterial().Id(material);
        // Comes before the test for an unknown code, so an empty column with an unknown material
        // logs both 135 and 144. The stored material then stays in both modes.
        Notice("MaterialID", QStringLiteral("Material"), id);
        if (id.isNull())
            LogDateiFehler(144, m_section);
        else
            Choose("MaterialID", id);
    }

    FeldA(1);
    // The value is dropped, but the call is needed to bring the reader to the street field.
    FeldI(4);
    FeldA(1);
    const QVariant strasse = FeldATrim(30);
    // A blank street is skipped without an entry and keeps the stored one, even in overwrite mode
    // with the empty-fields flag set.
    if (!strasse.isNull())
        Choose("Strasse", strasse);

    ChooseCodeId("SchutzzoneID", QStringLiteral("Wasserschutzzone"), FeldATrim(1), 146,
                 [](const QVariant& id) { return gRefSchutzzone().GetKuerzel(id); });
    ChooseCodeId("UntergrundID", QStringLiteral("Bodenart"), FeldATrim(1), 145,
                 [](const QVariant& id) { return gRefUntergrund().GetKuerzel(id); });
    ChooseCodeId("GrundwasserstandID", QStringLiteral("Grundwasserstand"), FeldATrim(1), 147,
                 [](const QVariant& id) { return gRefGrundwasserstand().GetKuerzel(id); });
    m_haltung->Update();
}
