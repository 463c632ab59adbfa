#include "errors/ErrorLogger.h"

#include "errors/ErrorLogHost.h"
#include "errors/ErrorMessage.h"
#include "errors/frmDbError.h"
#include "errors/frmError.h"
#include "errors/ReaderPosition.h"
#include "errors/ShortenText.h"

#include "basic/Basic.h"
#include "com/ComError.h"

#include <QLabel>
#include <QList>

#include <algorithm>
#include <vector>

namespace {

constexpr int32_t kErrorLoggerObjectVariableNotSet = 91;
const QString kErrorLoggerSource = QStringLiteral("Fq");

QString text(const char* s)
{
    return QString::fromLatin1(s);
}

// A value as a column of that defined size takes it: a longer text is shortened (ShortenText).
QVariant fitted(const QVariant& value, int size)
{
    if (size > 0 && value.typeId() == QMetaType::QString) {
        const QString s = value.toString();
        if (s.size() > size)
            return errorlog::ShortenText(s, size);
    }
    return value;
}

[[noreturn]] void raiseNoLog()
{
    throw com::ComError(kErrorLoggerObjectVariableNotSet, kErrorLoggerSource,
                        QStringLiteral("Objektvariable oder With-Blockvariable nicht festgelegt"));
}

} // namespace

// One new row of the log: appended when made, cancelled unless stored. Texts are shortened to
// the length of their column. A row that goes into the table only (ErrorLogger::Unheld) is kept
// as its values and written when stored.
class ErrorLogger::Row {
public:
    explicit Row(ado::Recordset& rs) : m_rs(rs), m_unheld(instance().unheld())
    {
        if (m_unheld)
            return;
        m_rs.addNew();
        m_adding = true;
    }
    ~Row() { cancel(); }
    Row(const Row&) = delete;
    Row& operator=(const Row&) = delete;

    void set(const char* column, const QVariant& value)
    {
        const ado::Field field = m_rs.field(text(column));
        QVariant fit = fitted(value, field.definedSize());
        if (!m_unheld) {
            field.setValue(fit);
            return;
        }
        // a column set again takes the later value, as a field does
        const auto it = std::find(m_columns.begin(), m_columns.end(), field.index());
        if (it != m_columns.end()) {
            m_values[it - m_columns.begin()] = std::move(fit);
            return;
        }
        m_columns.push_back(field.index());
        m_values.append(std::move(fit));
    }

    void store()
    {
        // (a row of a walk whose transaction the engine has ended goes with the walk)
        if (instance().batchTransactionEnded()) {
            cancel();
            m_columns.clear();
            m_values.clear();
            return;
        }
        if (m_unheld) {
            m_rs.writeRows(m_columns, {m_values});
            m_columns.clear();
            m_values.clear();
            return;
        }
        m_rs.update();
        m_adding = false;
    }

    void cancel() noexcept
    {
        if (!m_adding)
            return;
        m_adding = false;
        try {
            if (m_rs.editMode() == ado::adEditAdd)
                m_rs.cancelUpdate();
        } catch (...) {
            // the row could not be taken back; nothing more to do here
        }
    }

private:
    ado::Recordset& m_rs;
    bool m_adding = false;
    bool m_unheld;
    std::vector<int> m_columns; // of a row to be written into the table only
    QVariantList m_values;
};

ErrorLogger& ErrorLogger::instance()
{
    static ErrorLogger logger;
    return logger;
}

// ---- The open project ---------------------------------------------------------------------------

void ErrorLogger::Attach(ado::ConnectionPtr connFQ, ado::RecordsetPtr rsFehlerLog, ado::RecordsetPtr rsImport)
{
    m_conn = std::move(connFQ);
    if (!rsFehlerLog && m_conn) {
        rsFehlerLog = ado::Recordset::create();
        rsFehlerLog->open(QStringLiteral("SELECT FehlerLog.* FROM FehlerLog"), m_conn);
    }
    if (!rsImport && m_conn) {
        rsImport = ado::Recordset::create();
        rsImport->open(QStringLiteral("Import"), m_conn, ado::adOpenStatic, ado::adLockOptimistic,
                       ado::adCmdTable);
    }
    m_rsFehlerLog = std::move(rsFehlerLog);
    m_rsImport = std::move(rsImport);
}

void ErrorLogger::Detach()
{
    m_rsFehlerLog.reset();
    m_rsImport.reset();
    m_conn.reset();
}

ado::Recordset& ErrorLogger::log()
{
    if (!m_rsFehlerLog || !m_rsFehlerLog->isOpen())
        raiseNoLog();
    if (!m_kept.empty())
        writeKept();
    return *m_rsFehlerLog;
}

// ---- Batches ------------------------------------------------------------------------------------

namespace {

// The columns a check row sets, in the order the values of a kept row hold them.
const char* const kCheckColumns[] = {"Nummer",       "Quelle",   "DatensatzID", "Fehlerbeschreibung",
                                     "Tabellenname", "Feldname", "HelpContext", "Datum"};
constexpr size_t kKeptAtMost = 4000;

} // namespace

ErrorLogger::Batch::Batch()
{
    ErrorLogger& logger = instance();
    if (logger.m_batchDepth++ == 0) {
        logger.m_batchName.reset();
        logger.m_batchTransaction =
            logger.m_conn && logger.m_conn->isOpen() ? logger.m_conn->transactionNumber() : 0;
    }
}

ErrorLogger::Batch::~Batch()
{
    ErrorLogger& logger = instance();
    if (--logger.m_batchDepth > 0)
        return;
    logger.m_batchName.reset();
    try {
        logger.writeKept();
    } catch (const std::exception&) {
        // the walk ended by an error of its own (which reaches its caller) or the log cannot be
        // written: the kept rows go with it
        logger.m_kept.clear();
    }
    logger.m_batchTransaction = 0;
}

bool ErrorLogger::batchTransactionEnded() const
{
    return m_batchTransaction != 0 && m_conn && m_conn->isOpen() &&
           m_conn->transactionEndedBy(m_batchTransaction).has_value();
}

void ErrorLogger::Batch::flush()
{
    instance().writeKept();
}

void ErrorLogger::Batch::discard()
{
    instance().m_kept.clear();
}

void ErrorLogger::writeKept()
{
    if (m_kept.empty())
        return;
    std::vector<QVariantList> rows;
    rows.swap(m_kept);
    if (!m_rsFehlerLog || !m_rsFehlerLog->isOpen())
        raiseNoLog();
    // The rows of a transaction that the engine has ended (a write the disk refused) are not
    // written: they would be stored on their own, without the rest of the walk.
    if (batchTransactionEnded()) {
        const ado::Error ended = *m_conn->transactionEndedBy(m_batchTransaction);
        throw com::ComError(ended.number, ended.source, ended.description);
    }
    if (unheld())
        m_rsFehlerLog->writeRows(m_keptColumns, rows);
    else
        m_rsFehlerLog->addRows(m_keptColumns, rows);
}

// ---- Long runs ----------------------------------------------------------------------------------

ErrorLogger::Unheld::Unheld()
{
    ErrorLogger& logger = instance();
    if (logger.m_unheldDepth++ == 0)
        logger.deferLoggedRows();
}

void ErrorLogger::deferLoggedRows()
{
    m_deferred = false;
    // A log that holds its rows (read between the events) takes the rows logged from now on as
    // rows written by others, read when first needed: the rows held stay as they are, and the
    // rows of the run join them after, in the order of their ids (numbered upwards, never given
    // twice), as a fresh read gives them. Only while it holds every row of the table.
    const ado::RecordsetPtr& rs = m_rsFehlerLog;
    if (!rs || !rs->isOpen() || rs->rowsPending() || !rs->loadCurrentRows())
        return;
    const QString head = QStringLiteral("SELECT FehlerLog.* FROM FehlerLog");
    if (rs->source().trimmed().compare(head, Qt::CaseInsensitive) != 0)
        return;
    try {
        const ado::ConnectionPtr conn = rs->activeConnection();
        if (!conn || !conn->isOpen())
            return;
        const ado::RecordsetPtr table = conn->execute(QStringLiteral("SELECT MAX(ID), COUNT(*) FROM FehlerLog"));
        const QVariant last = table->value(0);
        const qlonglong rows = table->value(1).toLongLong();
        if (rs->clone(ado::adLockReadOnly)->recordCount() != rows)
            return;
        m_deferredAfter = last.isValid() ? last.toLongLong() : 0;
        m_deferredRows = rows;
        rs->appendWrittenWhenNeeded(head + QStringLiteral(" WHERE ID > ?"), {m_deferredAfter});
        m_deferred = rs->rowsPending();
    } catch (const com::ComError&) {
        // the rows logged are taken in as before
    }
}

ErrorLogger::Unheld::~Unheld()
{
    ErrorLogger& logger = instance();
    if (--logger.m_unheldDepth == 0)
        logger.m_deferred = false;
}

bool ErrorLogger::LoggedRowsDeferred() const
{
    if (!m_deferred || !m_rsFehlerLog || !m_rsFehlerLog->isOpen() || !m_rsFehlerLog->rowsPending())
        return false;
    // the rows held are still every row of the table up to the last one held
    try {
        const ado::RecordsetPtr before = m_rsFehlerLog->activeConnection()->execute(
            QStringLiteral("SELECT COUNT(*) FROM FehlerLog WHERE ID <= ?"), {m_deferredAfter});
        return before->value(0).toLongLong() == m_deferredRows;
    } catch (const com::ComError&) {
        return false;
    }
}

bool ErrorLogger::unheld() const
{
    return m_unheldDepth > 0 && m_rsFehlerLog && m_rsFehlerLog->isOpen() && m_rsFehlerLog->rowsPending() &&
           m_rsFehlerLog->loadCurrentRows();
}

void ErrorLogger::LogNote(const QString& quelle, int32_t lDatensatzId, const QString& tabelle,
                          const QString& beschreibung, int32_t importId)
{
    Row row(log());
    row.set("Nummer", 0);
    row.set("Quelle", quelle);
    row.set("DatensatzID", lDatensatzId);
    row.set("Tabellenname", tabelle);
    row.set("Fehlerbeschreibung", beschreibung);
    row.set("ImDateiID", importId);
    row.set("Datum", LogTime());
    row.store();
}

void ErrorLogger::clearConnectionErrors()
{
    if (m_conn)
        m_conn->clearErrors();
}

// ---- Times --------------------------------------------------------------------------------------

QDateTime ErrorLogger::LogTime()
{
    QDateTime now = basic::Now();
    if (m_floor.isValid() && now < m_floor)
        now = m_floor;
    if (m_lastDatum.isValid() && now < m_lastDatum)
        now = m_lastDatum;
    m_lastDatum = now;
    return now;
}

QDateTime ErrorLogger::RunStart()
{
    QDateTime now = basic::Now();
    if (m_lastDatum.isValid() && now <= m_lastDatum)
        now = m_lastDatum.addMSecs(1);
    if (m_floor.isValid() && now < m_floor)
        now = m_floor;
    m_floor = now;
    return now;
}

QString ErrorLogger::FilePosition(const QString& datei, int32_t spalte, int32_t zeile)
{
    return QStringLiteral("Datei: ") + datei + QStringLiteral("  Spalte: ") + QString::number(spalte) +
           QStringLiteral("  Zeile: ") + QString::number(zeile);
}

// ---- Showing ------------------------------------------------------------------------------------

void ErrorLogger::ShowError(bool bDoLogging)
{
    ShowError(bDoLogging, RuntimeError::Current());
}

void ErrorLogger::ShowError(bool bDoLogging, const RuntimeError& error)
{
    {
        ErrorLogHost& host = errorLogHost();
        frmError box(host.MainWindow());
        box.Number->setText(QString::number(error.Number));
        box.Description->setText(error.Description);
        box.Source->setText(error.Source);
        host.RunModal(&box);
    }
    if (bDoLogging)
        LogError(error);
}

void ErrorLogger::ShowDBError(bool bDoLogging)
{
    ShowDBError(bDoLogging, RuntimeError::Current());
}

void ErrorLogger::ShowDBError(bool bDoLogging, const RuntimeError& error)
{
    {
        ErrorLogHost& host = errorLogHost();
        frmDbError box(m_conn, error, host.MainWindow());
        host.RunModal(&box);
    }
    if (bDoLogging)
        LogDBError(error);
}

// ---- Run-time and database errors ---------------------------------------------------------------

void ErrorLogger::writeRuntimeError(Row& row, const RuntimeError& error)
{
    row.set("Nummer", error.Number);
    row.set("Fehlerbeschreibung", error.Description);
    row.set("Quelle", error.Source);
    row.set("NativeError", error.LastDllError);
    row.set("HelpContext", error.HelpContext);
    row.set("HelpFile", error.HelpFile);
    row.set("Datum", LogTime());
}

void ErrorLogger::writeDbError(Row& row, const ado::Error& error)
{
    row.set("Quelle", error.source);
    row.set("Nummer", error.number);
    row.set("Fehlerbeschreibung", error.description);
    row.set("NativeError", error.nativeError);
    row.set("SQLState", error.sqlState);
    row.set("HelpContext", error.helpContext);
    row.set("HelpFile", error.helpFile);
    row.set("Datum", LogTime());
}

void ErrorLogger::LogError()
{
    LogError(RuntimeError::Current());
}

void ErrorLogger::LogError(const RuntimeError& error)
{
    try {
        clearConnectionErrors();
        Row row(log());
        writeRuntimeError(row, error);
        row.store();
    } catch (...) {
        ShowError(false, RuntimeError::Current());
    }
}

void ErrorLogger::LogDBError()
{
    LogDBError(RuntimeError::Current());
}

void ErrorLogger::LogDBError(const RuntimeError& error)
{
    // Every operation on the connection starts by clearing its collection, so the errors are
    // taken out before the first row is written.
    QList<ado::Error> errors;
    if (m_conn)
        for (const ado::Error& e : m_conn->errors())
            errors.append(e);
    if (error.isSet() && errors.isEmpty()) {
        LogError(error);
        return;
    }
    try {
        for (const ado::Error& e : errors) {
            Row row(log());
            writeDbError(row, e);
            row.store();
        }
        clearConnectionErrors();
    } catch (...) {
        ShowError(false, RuntimeError::Current());
    }
}

// ---- Imports ------------------------------------------------------------------------------------

void ErrorLogger::LogImportError(QObject* reader, const ado::RecordsetPtr& rs, const QString& strBeschreibung,
                                 const QString& strFeld)
{
    try {
        const ReaderAccess position(reader);
        Row row(log());
        if (rs) {
            row.set("DatensatzID", rs->value(QStringLiteral("Id")));
            row.set("Tabellenname", rs->source());
        }
        row.set("Feldname", strFeld);
        row.set("Nummer", 0);
        if (!rs) {
            row.set("Tabellenname", position.AktTabelle());
            row.set("Quelle", FilePosition(position.Datei(), position.AktSpalte(), position.AktZeile()));
        }
        row.set("ImDateiID", position.ImportID());
        row.set("ImZeile", position.AktZeile());
        row.set("ImSpalte", position.AktSpalte());
        row.set("Fehlerbeschreibung", strBeschreibung);
        row.set("Datum", LogTime());
        row.store();
    } catch (...) {
        ShowError(false, RuntimeError::Current());
    }
}

namespace {

// Completes a row from the reader's record and position, read by name; the first value that cannot
// be read ends the completion silently.
template <class RowT> void completeFromReader(RowT& row, QObject* reader)
{
    const ReaderAccess position(reader);
    try {
        row.set("DatensatzID", position.AktDatensatzID());
        row.set("Feldname", position.AktFeld());
        row.set("Tabellenname", position.AktTabelle());
        row.set("ImDateiID", position.ImportID());
        row.set("ImZeile", position.AktZeile());
        row.set("ImSpalte", position.AktSpalte());
    } catch (const std::exception&) {
        // the remaining values are skipped
    }
}

} // namespace

void ErrorLogger::LogImportDBError(QObject* reader)
{
    LogImportDBError(reader, RuntimeError::Current());
}

void ErrorLogger::LogImportDBError(QObject* reader, const RuntimeError& error)
{
    QList<ado::Error> errors;
    if (m_conn)
        for (const ado::Error& e : m_conn->errors())
            errors.append(e);
    if (error.isSet() && errors.isEmpty()) {
        // The run-time error: no trap of its own, a failure reaches the caller.
        clearConnectionErrors();
        Row row(log());
        writeRuntimeError(row, error);
        completeFromReader(row, reader);
        row.set("Datum", LogTime());
        row.store();
        return;
    }
    try {
        for (const ado::Error& e : errors) {
            Row row(log());
            writeDbError(row, e);
            completeFromReader(row, reader);
            row.set("Datum", LogTime());
            row.store();
        }
        clearConnectionErrors();
    } catch (...) {
        ShowError(false, RuntimeError::Current());
    }
}

// ---- Catalogue problems -------------------------------------------------------------------------

ErrorType ErrorLogger::lookup(int32_t iErrNumber, const std::optional<QVariant>& vParameter)
{
    const ErrorMessage& catalogue = ErrorMessage::instance();
    m_last = vParameter ? catalogue.GetErrorMsg(iErrNumber, *vParameter) : catalogue.GetErrorMsg(iErrNumber);
    return m_last;
}

void ErrorLogger::logCheck(int32_t iErrNumber, int16_t tabNr, bool tableGiven, int32_t lDatensatzId,
                           const std::optional<QVariant>& vParameter, const QString& prefix)
{
    const ErrorType msg = lookup(iErrNumber, vParameter);
    const int16_t table = tableGiven ? tabNr : msg.TabNr;
    const ErrorMessage& catalogue = ErrorMessage::instance();
    if (m_batchDepth > 0 && m_rsFehlerLog && m_rsFehlerLog->isOpen()) {
        // The findings of one record come one after another: its name is looked up once for them.
        if (!m_batchName || m_batchName->table != table || m_batchName->id != lDatensatzId)
            m_batchName = BatchName{table, lDatensatzId, catalogue.FullEntityName(table, lDatensatzId)};
        const QString tabelle = catalogue.TabName(table);
        keep(msg, m_batchName->quelle, lDatensatzId, prefix + msg.Description, tabelle, LogTime());
        return;
    }
    const QString quelle = catalogue.FullEntityName(table, lDatensatzId);
    const QString tabelle = catalogue.TabName(table);
    Row row(log());
    row.set("Nummer", msg.Number);
    row.set("Quelle", quelle);
    row.set("DatensatzID", lDatensatzId);
    row.set("Fehlerbeschreibung", prefix + msg.Description);
    row.set("Tabellenname", tabelle);
    row.set("Feldname", msg.Feld);
    row.set("HelpContext", msg.HelpContext);
    row.set("Datum", LogTime());
    row.store();
}

void ErrorLogger::keep(const ErrorType& msg, const QString& quelle, int32_t lDatensatzId,
                       const QString& beschreibung, const QString& tabelle, const QDateTime& datum)
{
    if (m_kept.empty()) {
        // the field positions are looked up again for each run of kept rows (a requery of the log
        // may have changed them)
        m_keptColumns.clear();
        m_keptSizes.clear();
        const ado::Fields fields = m_rsFehlerLog->fields();
        for (const char* name : kCheckColumns) {
            const int c = fields.indexOf(text(name));
            if (c < 0)
                throw com::ComError(
                    ado::err::ItemNotFound, kErrorLoggerSource,
                    QStringLiteral("Das Feld '%1' fehlt im Fehlerprotokoll.").arg(text(name)));
            m_keptColumns.push_back(c);
            m_keptSizes.push_back(m_rsFehlerLog->field(text(name)).definedSize());
        }
    }
    // the values in the order of kCheckColumns, texts shortened to their columns
    const auto fit = [this](const QString& s, size_t k) {
        const int size = m_keptSizes[k];
        return size > 0 && s.size() > size ? errorlog::ShortenText(s, size) : s;
    };
    QVariantList values;
    values.reserve(qsizetype(std::size(kCheckColumns)));
    values.emplaceBack(msg.Number);
    values.emplaceBack(fit(quelle, 1));
    values.emplaceBack(lDatensatzId);
    values.emplaceBack(fit(beschreibung, 3));
    values.emplaceBack(fit(tabelle, 4));
    values.emplaceBack(fit(msg.Feld, 5));
    values.emplaceBack(msg.HelpContext);
    values.emplaceBack(datum);
    m_kept.push_back(std::move(values));
    if (m_kept.size() >= kKeptAtMost)
        writeKept();
}

void ErrorLogger::LogCheckError(int32_t iErrNumber, int32_t lDatensatzId,
                                const std::optional<QVariant>& vParameter)
{
    logCheck(iErrNumber, 0, false, lDatensatzId, vParameter, QString());
}

void ErrorLogger::LogCheckError(int32_t iErrNumber, TabNr tabNr, int32_t lDatensatzId,
                                const std::optional<QVariant>& vParameter)
{
    logCheck(iErrNumber, static_cast<int16_t>(tabNr), true, lDatensatzId, vParameter, QString());
}

void ErrorLogger::LogISY96BewertungError(int32_t iErrNumber, int32_t lDatensatzId,
                                         const std::optional<QVariant>& vParameter)
{
    logCheck(iErrNumber, 0, false, lDatensatzId, vParameter, QStringLiteral("Bewertung:"));
}

void ErrorLogger::LogXmlDateiError(int32_t iErrNumber, QObject* reader, const std::optional<QString>& nodName,
                                   const QString& strName, const QString& strTyp,
                                   const std::optional<QVariant>& vParameter,
                                   const std::optional<QString>& strWert)
{
    const ErrorType msg = lookup(iErrNumber, vParameter);
    const ReaderAccess position(reader);
    const int32_t importId = position.ImportID();
    // Without an element the row names the file alone, so that the count of the caller and the
    // rows of the list agree.
    QString quelle = QStringLiteral("Datei/Tag: ") + position.Datei();
    if (nodName)
        quelle += QStringLiteral("  ") + *nodName;
    const QString tabelle = ErrorMessage::instance().TabName(msg.TabNr);
    Row row(log());
    row.set("Nummer", msg.Number);
    QString beschreibung = msg.Description + QStringLiteral(" (") + strTyp + QStringLiteral("=") + strName;
    if (strWert)
        beschreibung += QStringLiteral(", Wert=") + *strWert;
    row.set("Fehlerbeschreibung", beschreibung + QStringLiteral(")"));
    row.set("Tabellenname", tabelle);
    row.set("HelpContext", msg.HelpContext);
    row.set("ImDateiID", importId);
    row.set("Quelle", quelle);
    row.set("ImZeile", -1);
    row.set("ImSpalte", -1);
    row.set("Datum", LogTime());
    row.store();
}

void ErrorLogger::LogFileError(int32_t iErrNumber, const QString& datei, int32_t zeile, int32_t spalte,
                               const std::optional<QVariant>& vParameter)
{
    const ErrorType msg = lookup(iErrNumber, vParameter);
    Row row(log());
    row.set("Nummer", msg.Number);
    row.set("Fehlerbeschreibung", msg.Description);
    row.set("Tabellenname", ErrorMessage::instance().TabName(msg.TabNr));
    row.set("HelpContext", msg.HelpContext);
    row.set("Quelle", FilePosition(datei, spalte, zeile));
    row.set("ImZeile", zeile);
    row.set("ImSpalte", spalte);
    row.set("Datum", LogTime());
    row.store();
}

void ErrorLogger::LogCheckDateiError(int32_t iErrNumber, QObject* reader,
                                     const std::optional<QVariant>& vParameter)
{
    const ErrorType msg = lookup(iErrNumber, vParameter);
    const ReaderAccess position(reader);
    const QString feld = position.AktFeld();
    const int32_t importId = position.ImportID();
    const QString datei = position.Datei();
    const int16_t spalte = position.AktSpalte();
    const int32_t zeile = position.AktZeile();
    const QString tabelle = ErrorMessage::instance().TabName(msg.TabNr);
    Row row(log());
    row.set("Nummer", msg.Number);
    row.set("Fehlerbeschreibung", msg.Description + QStringLiteral(" (Feld=") + feld + QStringLiteral(")"));
    row.set("Tabellenname", tabelle);
    row.set("HelpContext", msg.HelpContext);
    row.set("ImDateiID", importId);
    row.set("Quelle", FilePosition(datei, spalte, zeile));
    row.set("ImZeile", zeile);
    row.set("ImSpalte", spalte);
    row.set("Datum", LogTime());
    row.store();
}
