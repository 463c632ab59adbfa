#include "FixedColumnImport.h"

#include "readers/EnteredByHand.h"
#include "readers/ImportRow.h"

#include "checks/Checker.h"
#include "core/data/ProjectCatalogue.h"
#include "core/data/TabellenID.h"
#include "core/project/modDBUtil.h"
#include "core/windows/FQStatusBar.h"
#include "errors/ErrorLogger.h"
#include "errors/ErrorMessage.h"
#include "records/TabLiegenschaft.h"
#include "records/TabUntersuchung.h"
#include "records/TabUntersuchungstag.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "com/SystemError.h"
#include "fixedcolumn/CFortranInput.h"
#include "fixedcolumn/FqUtilCtrl.h"
#include "forms/MsgBox.h"

#include <array>
#include <bit>
#include <cerrno>
#include <utility>

namespace {

const QString kFortranInput = QStringLiteral("{EDAD4DA3-CDA4-11D3-883A-0080AD746E1A}");
constexpr int32_t kErrOpen = int32_t(0x800403E9u);
constexpr int32_t kNoProfile = 99; // the ISYBAU profile code "no data"

// The field-check bits of the line reader and the catalogue numbers they are logged with, in the
// order in which the first bit set is taken.
constexpr std::array<std::pair<int32_t, int>, 7> kFieldChecks = {{
    {0x01, 118},
    {0x02, 117},
    {0x04, 113},
    {0x08, 114},
    {0x10, 115},
    {0x20, 116},
    {0x40, 120},
}};

// Why a path could not be opened for reading, from the line reader's error number: the system's
// text, or that of the line reader's own numbers (a path of no regular file, no path).
QString openReason(int error)
{
    switch (error) {
    case ENODEV:
        return QStringLiteral("Der Pfad ist keine gewöhnliche Datei");
    case EINVAL:
        return QStringLiteral("Es ist keine Datei angegeben");
    default:
        return com::systemErrorText(error);
    }
}

// The error of a path that cannot be opened: the system's sentence and the reason.
com::ComError openFailure(const QString& source, const QString& path, int error)
{
    return com::ComError(kErrOpen, source,
                         QStringLiteral("Kann Datei '") + path + QStringLiteral("' nicht öffnen: ") +
                             openReason(error) + QLatin1Char('.'));
}

// The property row's fields of the second header line: column and width.
struct HeaderField {
    const char* column;
    int width;
};
constexpr HeaderField kSecondHeader[] = {{"Nutzer", 10},   {"LKennummer", 10},   {"Bearbeitung", 15},
                                         {"TAM", 15},      {"Dienststelle", 10}, {"BauamtsNr", 5},
                                         {"Bemerkung", 13}};

} // namespace

FixedColumnImport::FixedColumnImport(QString source, QStringList keys)
    : m_source(std::move(source)), m_keys(std::move(keys)), m_progress(forms::createProgressWindow())
{
}

FixedColumnImport::~FixedColumnImport()
{
    try {
        EndRun(false);
    } catch (...) {
        // nothing more can be done while the reader goes
    }
    FQStatusBar::instance().Bereit();
}

int32_t FixedColumnImport::AktZeile() const
{
    return m_in ? m_in->lineCounter() + 1 : 0;
}

int16_t FixedColumnImport::AktSpalte() const
{
    return m_in ? m_in->column() : 0;
}

QString FixedColumnImport::AktFeld() const
{
    return m_in ? m_in->checkField() : QString();
}

void FixedColumnImport::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

QDateTime FixedColumnImport::now() const
{
    return m_clock ? m_clock() : basic::Now();
}

void FixedColumnImport::OpenDatei(const QString& path, bool oem, const QString& firstLine,
                                  const QString& caption)
{
    OpenFile(path, oem, firstLine, caption);
    BeginRun();
}

void FixedColumnImport::OpenFile(const QString& path, bool oem, const QString& firstLine,
                                 const QString& caption)
{
    m_datei = path;
    m_oem = oem;
    FQStatusBar::instance().Text(QStringLiteral("Importiere '") + path + QStringLiteral("'"));
    registerFqUtilCtrl();
    m_input = com::CreateObject(kFortranInput);
    auto* input = qobject_cast<fixedcolumn::CFortranInput*>(m_input.get());
    if (!input || !input->Open(path, oem, true)) {
        const int error = input ? input->reader().openError() : EINVAL;
        m_input.reset();
        throw openFailure(m_source, path, error);
    }
    m_in = &input->reader();
    m_in->startAtFirstRecord();
    m_progress->Init(firstLine, QString(), m_in->linesCount(), 0, caption);
    m_progress->Show();
    m_strDatei = path;
}

void FixedColumnImport::BeginRun()
{
    // The run's transaction holds everything the run writes, the Import row first.
    const ado::ConnectionPtr conn = catalogue().connFQ();
    m_lastLogId = exchange::LastLogId();
    conn->beginTrans();
    m_transaction = true;
    const ado::RecordsetPtr rsImport = catalogue().rs(QStringLiteral("rsImport"));
    try {
        rsImport->addNew();
        const int32_t id = TabellenID::instance().NextId(6);
        rsImport->setValue(QStringLiteral("ID"), id);
        rsImport->setValue(QStringLiteral("Datei"), m_datei);
        rsImport->setValue(QStringLiteral("Datum"), now());
        rsImport->update();
        m_importId = id;
    } catch (const com::ComError&) {
        // (what keeps the project from storing the run, a file opened for reading only say, is
        // the reason of a run that then fails)
        m_importRowFailure = RuntimeError::Current().Description;
        try {
            if (rsImport->editMode() != ado::adEditNone)
                rsImport->cancelUpdate();
        } catch (const com::ComError&) {
        }
        // A failure that ended the transaction (a full disk) ends the run before anything more
        // is written, its row in the error log too (it would be stored on its own).
        if (!exchange::TransactionOpen())
            throw;
        ErrorLogger::instance().LogDBError();
        m_importId = 0;
    }
    // Blank lines in front of the first record are passed over as those between two records are.
    if (m_in && m_in->startsAfterBlankLines()) {
        m_in->rewind();
        LogDateiFehler(120);
    }
}

bool FixedColumnImport::FirstLineIsHeader()
{
    m_in->rewind();
    const bool header = m_in->text(2) == m_keys.first();
    m_in->rewind();
    return header;
}

int FixedColumnImport::RefuseFileOfAnotherKind(const QString& fileKind)
{
    // (the row carries the position of the line read, the first one)
    m_in->rewind();
    m_in->text(2);
    return RefuseFile(QStringLiteral("Die Datei ist keine ISYBAU-") + fileKind +
                      QStringLiteral(": ihre erste Zeile beginnt nicht mit der Kennung '") + m_keys.first() +
                      QStringLiteral("' des Kopfsatzes. Es wurde nichts importiert!"));
}

std::optional<int> FixedColumnImport::RefuseInvalidUtf8()
{
    const std::optional<fixedcolumn::FixedColumnReader::Place> place = m_in->firstInvalidUtf8();
    if (!place)
        return std::nullopt;
    // (the row carries the position of the byte, its line as the reader counts the lines)
    m_in->rewind();
    while (!m_in->isEof() && m_in->lineNumber() < place->line)
        m_in->nextLine();
    m_in->skip(place->column);
    return RefuseFile(
        QStringLiteral("Die Datei beginnt mit der Kennung von UTF-8 (Byte Order Mark), doch in "
                       "Zeile %1, Spalte %2 steht ein Byte, das kein UTF-8-Zeichen ist. Es wurde "
                       "nichts importiert!")
            .arg(AktZeile())
            .arg(place->column));
}

int FixedColumnImport::RefuseFile(const QString& reason)
{
    Count();
    ErrorLogger::instance().LogImportError(this, nullptr, reason, QString());
    Failed(reason);
    EndRun(false);
    try {
        catalogue().rs(QStringLiteral("rsFehlerLog"))->requery();
    } catch (const com::ComError&) {
        // a project gone meanwhile shows nothing more of the run
    }
    return m_fehler;
}

int FixedColumnImport::CheckedRun(const QString& path, bool oem, const QString& caption,
                                  const QString& fileKind, const std::function<RunIds()>& read,
                                  const std::function<int32_t(Checker&, const RunIds&)>& check,
                                  AfterCheck afterCheck, const QList<BulkTable>& bulk)
{
    const checks::ImportStart start = checks::ImportStart::capture();
    // the rows of the bulk tables, noted before the run writes its first one
    std::vector<exchange::WrittenRows> written;
    for (const BulkTable& table : bulk)
        written.emplace_back(table.recordset, table.table, QStringLiteral("ID"), table.parent);
    m_failure.clear();
    m_importRowFailure.clear();
    m_firstDbError.clear();
    OpenFile(path, oem, QStringLiteral("Liegenschaft"), caption);
    // A file of another kind is refused before anything is written.
    if (!FirstLineIsHeader())
        return RefuseFileOfAnotherKind(fileKind);
    if (const std::optional<int> refused = RefuseInvalidUtf8())
        return *refused;
    BeginRun();
    try {
        const RunIds ids = read();
        EndRun(RunOk());
        const bool ok = RunOk(); // (a transaction the engine ended fails the run)
        int32_t result = m_fehler;
        FQStatusBar::instance().Text(QStringLiteral("Prüfung der importierten Daten..."));
        // A run rolled back leaves nothing to check (and its rollback has read the recordsets again).
        // A committed run is stored: a check that fails now is reported on its own and adds nothing.
        if (ok) {
            // The shared recordsets of the bulk tables take in the rows written; the check keeps
            // them up to date itself (its verdicts and deletions go through them).
            QList<ado::RecordsetPtr> upToDate;
            for (const exchange::WrittenRows& rows : written)
                if (const ado::RecordsetPtr rs = rows.takeIn())
                    upToDate.append(rs);
            // (the recordsets are read again before the check; a check that did not look at the
            // data left them as they are, and they need not be read once more)
            bool checked = false;
            if (ids.liegenschaft > 0 && ids.untersuchung > 0)
                result += exchange::CheckAfterImport(
                    start, [&](Checker& checker) { return check(checker, ids); }, upToDate, m_failure,
                    &checked);
            else
                modDBUtil::RequeryAllRecordsets(exchange::withDeferredLog(upToDate));
            try {
                if (afterCheck == AfterCheck::RequeryAll && checked)
                    modDBUtil::RequeryAllRecordsets(exchange::withDeferredLog(upToDate));
                else if (!ErrorLogger::instance().LoggedRowsDeferred())
                    catalogue().rs(QStringLiteral("rsFehlerLog"))->requery();
            } catch (const com::ComError&) {
                // a project gone meanwhile shows nothing more of the run
            }
        }
        return result;
    } catch (...) {
        const RuntimeError error = RuntimeError::Current();
        try {
            EndRun(false);
        } catch (...) {
            // the run's own failure is the one reported; a rollback that fails too adds nothing
        }
        ErrorLogger::instance().ShowError(true, error);
        Failed(error.Description);
        // The failure itself is a problem of the run: a run whose transaction could not be
        // committed has stored nothing and must never read as one without problems.
        return m_fehler + 1;
    }
}

void FixedColumnImport::EndRun(bool ok)
{
    if (m_transaction) {
        m_transaction = false;
        const ado::ConnectionPtr conn = catalogue().connFQ();
        if (conn->isOpen() && conn->inTransaction()) {
            if (ok) {
                try {
                    exchange::StoreCounters();
                    conn->commitTrans();
                } catch (const com::ComError&) {
                    KeepLogRowsAndRollback();
                    throw;
                }
            } else {
                KeepLogRowsAndRollback();
            }
        } else if (conn->isOpen()) {
            // The engine has ended the transaction itself (a full disk, an I/O error): nothing of
            // the run is stored, and what was written after it is not either.
            Failed(m_firstDbError.isEmpty() ? exchange::TransactionEndedText() : m_firstDbError);
            KeepLogRowsAndRollback();
        }
    }
    if (m_input) {
        if (auto* input = qobject_cast<fixedcolumn::CFortranInput*>(m_input.get()))
            input->Close();
        m_in = nullptr;
        m_input.reset();
    }
    if (m_progress)
        m_progress->Hide();
}

void FixedColumnImport::KeepLogRowsAndRollback()
{
    exchange::RollbackKeepingLog(m_lastLogId);
}

FixedColumnImport::BulkRow::BulkRow(QString table, QStringList columns)
    : m_table(std::move(table)), m_columns(std::move(columns)), m_slots(size_t(m_columns.size()))
{
    Q_ASSERT(m_columns.size() <= 64);
}

void FixedColumnImport::BulkRow::start()
{
    // the slots keep what the row before left in them until a value is set anew
    m_set = 0;
}

bool FixedColumnImport::BulkRow::setNull(int column)
{
    if (!m_nullFlag)
        return false;
    m_slots[size_t(column)].kind = Slot::Null;
    m_set |= uint64_t(1) << column;
    return true;
}

void FixedColumnImport::BulkRow::set(int column, QVariant value)
{
    if (basic::IsNull(value)) {
        setNull(column);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
        setInt(column, value.toInt());
        return;
    case QMetaType::Double:
        setReal(column, value.toDouble());
        return;
    case QMetaType::QString:
        setText(column, std::move(*static_cast<QString*>(value.data())));
        return;
    default:
        put(column, std::optional<QVariant>(std::move(value)), Slot::Other, &Slot::other);
        return;
    }
}

void FixedColumnImport::BulkRow::setInt(int column, std::optional<int32_t> value)
{
    put(column, std::move(value), Slot::Int, &Slot::i);
}

void FixedColumnImport::BulkRow::setReal(int column, std::optional<double> value)
{
    put(column, std::move(value), Slot::Real, &Slot::d);
}

void FixedColumnImport::BulkRow::setText(int column, std::optional<QString> value)
{
    put(column, std::move(value), Slot::Text, &Slot::text);
}

void FixedColumnImport::BulkRow::write()
{
    // the rows of a file mostly set the same columns as the row before
    if (!m_lastInsert || m_lastSet != m_set) {
        ado::StatementPtr& insert = m_inserts[m_set];
        if (!insert) {
            QStringList names;
            QStringList marks;
            for (int c = 0; c < m_columns.size(); ++c) {
                if (m_set & (uint64_t(1) << c)) {
                    names.append(m_columns[c]);
                    marks.append(QStringLiteral("?"));
                }
            }
            insert = ado::prepare(catalogue().connFQ(), QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                            .arg(m_table, names.join(QStringLiteral(", ")),
                                                                 marks.join(QStringLiteral(", "))));
        }
        m_lastInsert = insert.get();
        m_lastSet = m_set;
    }
    // the values of the columns set, in the order of the columns
    ado::Statement& insert = *m_lastInsert;
    int parameter = 1;
    for (uint64_t s = m_set; s != 0; s &= s - 1, ++parameter)
        insert.bind(parameter, m_slots[size_t(std::countr_zero(s))]);
    insert.run();
}

QString FixedColumnImport::FeldA(int width)
{
    QString text = m_in->text(width);
    CheckFeldStatus();
    return text;
}

QVariant FixedColumnImport::FeldATrim(int width)
{
    const std::optional<QString> text = m_in->trimmedText(width);
    CheckFeldStatus();
    return text ? QVariant(*text) : QVariant();
}

QVariant FixedColumnImport::FeldI(int width)
{
    const std::optional<int32_t> value = m_in->integer(width);
    CheckFeldStatus();
    return value ? QVariant(*value) : QVariant();
}

QVariant FixedColumnImport::FeldF(int width, int decimals)
{
    const std::optional<double> value = m_in->real(width, decimals);
    CheckFeldStatus();
    return value ? QVariant(*value) : QVariant();
}

std::optional<QString> FixedColumnImport::fieldText(int width)
{
    std::optional<QString> text = m_in->trimmedText(width);
    CheckFeldStatus();
    return text;
}

std::optional<int32_t> FixedColumnImport::fieldInt(int width)
{
    const std::optional<int32_t> value = m_in->integer(width);
    CheckFeldStatus();
    return value;
}

std::optional<double> FixedColumnImport::fieldReal(int width, int decimals)
{
    const std::optional<double> value = m_in->real(width, decimals);
    CheckFeldStatus();
    return value;
}

void FixedColumnImport::CheckFeldStatus()
{
    const int32_t status = m_in->checkStatus();
    if (status == 0)
        return;
    for (const auto& [bit, number] : kFieldChecks) {
        if (status & bit) {
            LogDateiFehler(number);
            return;
        }
    }
}

void FixedColumnImport::LogDateiFehler(int number, const std::optional<QVariant>& parameter)
{
    ErrorLogger::instance().LogCheckDateiError(number, this, parameter);
    ++m_fehler;
}

void FixedColumnImport::NoteSurveyDay(const com::ComError* refused)
{
    m_dayRefusal = refused && refused->number() == kErrNichtVorhanden ? refused->description() : QString();
}

bool FixedColumnImport::SkipRunOfRefusedDay(const QString& entity, const QString& name)
{
    if (m_dayRefusal.isEmpty())
        return false;
    LogDateiFehler(1, QStringLiteral("Die Inspektion ") + entity + QStringLiteral(" '") + name +
                          QStringLiteral("' wurde nicht importiert: ") + m_dayRefusal);
    return true;
}

void FixedColumnImport::LogReihenfolge(const QString& expected, const QString& found)
{
    LogDateiFehler(125, QVariantList{expected, found});
}

bool FixedColumnImport::CancelRequested()
{
    if (!m_progress->Abbruch())
        return false;
    ++m_fehler;
    ErrorLogger::instance().LogImportError(this, nullptr,
                                           QStringLiteral("Abbruch des Imports durch Benutzer"), QString());
    m_cancelled = true;
    return true;
}

void FixedColumnImport::LogLoopFailure(const QString& reader)
{
    const RuntimeError error = RuntimeError::Current();
    // A failure that ended the transaction (a full disk) ends the run with its own reason.
    if (m_transaction && !exchange::TransactionOpen())
        throw com::ComError(error.Number, m_source, exchange::TransactionEndedText());
    ++m_fehler;
    const QString text =
        reader + QStringLiteral(".Allgemeiner Fehler (") + error.Description + QStringLiteral(")");
    Failed(text);
    ErrorLogger::instance().LogImportError(this, nullptr, text, QStringLiteral("?"));
}

void FixedColumnImport::LogDbFailure()
{
    const QString reason = RuntimeError::Current().Description;
    LogDbProblem();
    Failed(reason);
}

void FixedColumnImport::Failed(const QString& reason)
{
    m_failed = true;
    if (m_failure.isEmpty())
        m_failure = m_importRowFailure.isEmpty() ? reason : m_importRowFailure;
}

void FixedColumnImport::LogDbProblem()
{
    const RuntimeError error = RuntimeError::Current();
    EndIfTransactionEnded(error);
    ++m_fehler;
    ErrorLogger::instance().LogDBError();
}

void FixedColumnImport::LogRecordDbProblem()
{
    const RuntimeError error = RuntimeError::Current();
    EndIfTransactionEnded(error);
    ++m_fehler;
    ErrorLogger::instance().LogImportDBError(this);
}

void FixedColumnImport::EndIfTransactionEnded(const RuntimeError& error)
{
    // A failure that ended the transaction (a full disk) ends the run before anything more is
    // written: what the run wrote after it, its row in the error log too, would be stored on its
    // own. The rollback of the run logs it. Its reason is the failure that ended the transaction,
    // whatever failed after it on the way (a record that was not stored, say).
    if (m_transaction && !exchange::TransactionOpen()) {
        const QString reason = exchange::TransactionEndedText();
        if (m_firstDbError.isEmpty())
            m_firstDbError = reason;
        throw com::ComError(error.Number, m_source, reason);
    }
    if (m_firstDbError.isEmpty())
        m_firstDbError = error.Description;
}

bool FixedColumnImport::IsRecordKey(const QString& text) const
{
    for (const QString& key : m_keys) {
        if (text.startsWith(key))
            return true;
    }
    return false;
}

bool FixedColumnImport::AtEnd() const
{
    return !m_in || m_in->isEof();
}

void FixedColumnImport::NextRecord()
{
    if (m_reRead) {
        m_reRead = false;
        m_in->reReadLine();
        return;
    }
    for (;;) {
        m_in->nextLine();
        if (m_in->isEof())
            return;
        CheckFeldStatus();
        const QString start = m_in->text(4);
        if (IsRecordKey(start)) {
            m_in->reReadLine();
            return;
        }
        QVariantList keys;
        for (const QString& key : m_keys)
            keys.append(key);
        LogDateiFehler(130, keys);
    }
}

std::optional<QDate> FixedColumnImport::FileDate(const QVariant& text) const
{
    if (text.isNull() || !basic::IsDate(text))
        return std::nullopt;
    const QDateTime date = basic::CDate(text);
    if (date < basic::wallClock(QDate(1900, 1, 1)) || date > now())
        return std::nullopt;
    return date.date();
}

int32_t FixedColumnImport::CachedId(IdCache& cache, const QString& key,
                                    const std::function<int32_t(const QString&)>& find)
{
    if (const int32_t* known = cache.find(key))
        return *known;
    const int32_t id = find(key);
    cache.insert(key, id);
    return id;
}

void FixedColumnImport::ReadHeaderLine1(TabLiegenschaft& liegenschaft)
{
    WriteProperty(liegenschaft, QStringLiteral("LiegenschaftNr"), FeldATrim(10));
    Skip(10);
    WriteProperty(liegenschaft, QStringLiteral("Aktenzeichen"), FeldATrim(15));
    WriteProperty(liegenschaft, QStringLiteral("Zustaendigkeit"), FeldATrim(10));
    const QVariant dateText = FeldATrim(10);
    if (const std::optional<QDate> date = FileDate(dateText)) {
        WriteProperty(liegenschaft, QStringLiteral("ErstDatum"), basic::wallClock(*date));
    } else {
        const QDateTime today = basic::wallClock(Today());
        WriteProperty(liegenschaft, QStringLiteral("ErstDatum"), today);
        LogDateiFehler(134, QVariantList{basic::Format(today, QStringLiteral("dd.mm.yyyy")), dateText});
    }
}

void FixedColumnImport::ReadHeaderLine2(TabLiegenschaft& liegenschaft)
{
    for (const HeaderField& f : kSecondHeader)
        WriteProperty(liegenschaft, QString::fromLatin1(f.column), FeldATrim(f.width));
}

void FixedColumnImport::TakeProperty(TabLiegenschaft& liegenschaft, const QString& name)
{
    m_keepProperty = liegenschaft.EnteredByHand();
    m_propertyName = name;
    m_propertyFilled = false;
    if (m_keepProperty)
        return;
    QString named = name;
    if (named.isEmpty()) {
        named =
            QStringLiteral("<<") + liegenschaft.Value(QStringLiteral("ID")).toString() + QStringLiteral(">>");
        LogDateiFehler(106);
    }
    liegenschaft.setValue(QStringLiteral("Liegenschaft"), named);
    liegenschaft.setValue(QStringLiteral("ImportID"), m_importId);
}

void FixedColumnImport::WriteProperty(TabLiegenschaft& liegenschaft, const QString& column,
                                      const QVariant& value)
{
    if (!m_keepProperty)
        liegenschaft.setValue(column, value);
    else if (WriteKept(liegenschaft.Recordset(), column, value, exchange::kKindLiegenschaft, m_propertyName))
        m_propertyFilled = true;
}

void FixedColumnImport::StampProperty(TabLiegenschaft& liegenschaft)
{
    if (!m_keepProperty || m_propertyFilled)
        liegenschaft.setValue(QStringLiteral("AenderungDatum"), now());
}

void FixedColumnImport::WriteSurvey(TabUntersuchung& untersuchung, int32_t lLiegenschaftId,
                                    const QString& name)
{
    const QString version = m_version == 2 ? QStringLiteral("0601") : QStringLiteral("0196");
    if (untersuchung.EnteredByHand()) {
        WriteKept(untersuchung.Recordset(), QStringLiteral("VersionsNr"), version,
                  exchange::kKindUntersuchung, name);
    } else {
        untersuchung.setValue(QStringLiteral("LiegenID"), lLiegenschaftId);
        untersuchung.setValue(QStringLiteral("Name"), name);
        untersuchung.setValue(QStringLiteral("VersionsNr"), version);
        untersuchung.setValue(QStringLiteral("ImportID"), m_importId);
    }
    // (the files give no coding system: the one of the version, which the next open would give)
    exchange::FillKodierung(untersuchung.Recordset());
}

bool FixedColumnImport::WriteKept(const ado::RecordsetPtr& rs, const QString& column, const QVariant& value,
                                  const QString& kind, const QString& name)
{
    const QVariant stored = rs->value(column);
    switch (exchange::KeepEntered(stored, value)) {
    case exchange::KeptValue::Write:
        rs->setValue(column, value);
        return true;
    case exchange::KeptValue::Keep:
        return false;
    case exchange::KeptValue::Note:
        LogDateiFehler(exchange::kNoteValueKept, exchange::KeptValueParameters(column, kind, name, stored, value,
                                                                               exchange::FileTail(AktFeld())));
        return false;
    }
    return false;
}

void FixedColumnImport::NameDroppedRuns(const std::vector<records::DroppedRun>& dropped, const QString& kind,
                                        const QString& name)
{
    const QString tail = exchange::FileTail(AktFeld());
    for (const records::DroppedRun& run : dropped) {
        for (const records::DroppedRun::Observation& o : run.handAdded)
            LogDateiFehler(exchange::kWarnObservationDropped,
                           exchange::DroppedObservationParameters(kind, name, run, o, tail));
        if (!run.remark.trimmed().isEmpty())
            LogDateiFehler(exchange::kWarnRemarkDropped, exchange::DroppedRemarkParameters(kind, name, run, tail));
    }
}

void FixedColumnImport::NameDroppedClass(const QVariant& dropped, const QVariant& stored, const QString& kind,
                                         const QString& name)
{
    if (!basic::IsNull(dropped) && !exchange::SameValue(dropped, stored))
        LogDateiFehler(exchange::kWarnClassDropped,
                       exchange::DroppedClassParameters(kind, name, dropped, exchange::FileTail(AktFeld())));
}

FixedColumnImport::SurveyDay FixedColumnImport::ReadSurveyDay()
{
    SurveyDay day;
    const QVariant dateText = FeldATrim(10);
    QDate date;
    if (const std::optional<QDate> d = FileDate(dateText)) {
        date = *d;
    } else {
        date = Today();
        LogDateiFehler(131, QVariantList{date.toString(QStringLiteral("dd.MM.yyyy")), dateText});
    }
    day.date = basic::wallClock(date);
    day.ort = FeldATrim(30);
    day.firma = FeldATrim(36);
    day.placeGiven = !day.ort.isNull();
    if (day.ort.isNull())
        day.ort = QStringLiteral(" ");
    if (day.firma.isNull())
        day.firma = QStringLiteral(" ");
    return day;
}

void FixedColumnImport::WritePlace(TabUntersuchungstag& tag, const SurveyDay& day, bool leereFelder)
{
    // With blank fields taken as empty, a blank place is no place: Null, not the single blank
    // that stands for it otherwise.
    if (!day.placeGiven && leereFelder) {
        tag.setValue(QStringLiteral("Ort"), QVariant());
        return;
    }
    if (!day.placeGiven && tag.Recordset()->editMode() != ado::adEditAdd) {
        const QVariant stored = tag.Value(QStringLiteral("Ort"));
        if (!basic::IsNull(stored) && !stored.toString().trimmed().isEmpty())
            return;
    }
    tag.setValue(QStringLiteral("Ort"), day.ort);
}

QVariant FixedColumnImport::ProfileId(const QVariant& code, const QString& section)
{
    if (!m_profilesLoaded) {
        const ado::RecordsetPtr rows =
            catalogue().connFQ()->execute(QStringLiteral("SELECT ID, IsybauID FROM Art_Profil ORDER BY ID"));
        while (!rows->eof()) {
            if (!rows->value(1).isNull() && !m_profiles.contains(rows->value(1).toInt()))
                m_profiles.insert(rows->value(1).toInt(), rows->value(0).toInt());
            rows->moveNext();
        }
        m_profilesLoaded = true;
    }
    int32_t isybau = 0;
    if (code.isNull()) {
        isybau = kNoProfile;
        LogDateiFehler(133, section);
    } else {
        isybau = code.toInt();
    }
    const auto it = m_profiles.constFind(isybau);
    if (it != m_profiles.constEnd())
        return *it;
    LogDateiFehler(132, QVariantList{section, isybau});
    return m_profiles.value(kNoProfile, 0);
}

QString FixedColumnImport::PropertyNameOfFile(const QString& path, bool oem, const QString& key,
                                              const std::optional<QString>& version, int versionMessage)
{
    const QString wanted =
        version ? *version : (m_version == 2 ? QStringLiteral("0601") : QStringLiteral("0196"));
    registerFqUtilCtrl();
    com::ObjectPtr object;
    QString result;
    try {
        object = com::CreateObject(kFortranInput);
        auto* input = qobject_cast<fixedcolumn::CFortranInput*>(object.get());
        if (!input || !input->Open(path, oem, true))
            throw openFailure(m_source, path, input ? input->reader().openError() : EINVAL);
        fixedcolumn::FixedColumnReader& r = input->reader();
        r.startAtFirstRecord();
        if (r.text(2) != key) {
            forms::MsgBox(ErrorMessage::instance().GetErrorMsg(101).Description,
                          forms::vbCritical | forms::vbOKOnly, QStringLiteral("Fehler"));
        } else if (r.text(4) != wanted) {
            forms::MsgBox(ErrorMessage::instance().GetErrorMsg(versionMessage).Description,
                          forms::vbCritical | forms::vbOKOnly, QStringLiteral("Fehler"));
        } else {
            r.text(1);
            result = r.trimmedText(10).value_or(QString());
        }
        input->Close();
    } catch (...) {
        if (auto* input = qobject_cast<fixedcolumn::CFortranInput*>(object.get()))
            input->Close();
        ErrorLogger::instance().ShowError(true);
        return QString();
    }
    return result;
}
