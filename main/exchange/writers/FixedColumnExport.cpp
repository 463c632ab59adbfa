/*
 * Runs one export of a fixed-column file and settles whether its result is kept. Export calls
 * Begin, then the caller's body, then End, and turns exceptions of the first two into logged
 * failures, so that End still cleans up. The body writes its fields through m_out, which points
 * into the output object and is set between Begin and End. Problems gather in m_log and are
 * counted in m_fehler, while m_failed separately decides whether the temporary file may replace
 * the target.
 */
#include "FixedColumnExport.h"

#include "ExportTarget.h"

#include "core/windows/FQStatusBar.h"
#include "core/data/ProjectCatalogue.h"
#include "errors/ErrorLogger.h"
#include "errors/RuntimeError.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "fixedcolumn/CFortranOutput.h"
#include "fixedcolumn/FqUtilCtrl.h"
#include "forms/MsgBox.h"
#include "forms/Progress.h"

#include <cmath>
#include <utility>

namespace {

const QString kFortranOutput = QStringLiteral("{BA9830E8-CE3D-11D3-883B-0080AD746E1A}");
// Run-time error numbers of a file that cannot be written and of a cancel.
constexpr int32_t kErrFile = 75;
constexpr int32_t kErrCancel = 18;

// The run's file cannot take the target's place: why.
struct FixedColumnTargetNotWritten {
    // The finished message, thrown out of the callback that End hands to the log. The type does
    // not derive from std::exception, so only the inner handler there takes it, not the one for a
    // failing log.
    QString text;
};

// Builds an error for a log row where no exception is being handled, as for a cancel or a failed
// close.
RuntimeError runtimeError(int32_t number, const QString& source, const QString& description)
{
    RuntimeError e;
    e.Number = number;
    e.Source = source;
    e.Description = description;
    return e;
}

} // namespace

FixedColumnExport::FixedColumnExport(QString source) : m_source(std::move(source)) {}

// Defined here because the header only forward-declares ExportTarget and ProgressWindow, and the
// unique_ptr members need the complete types to delete them.
FixedColumnExport::~FixedColumnExport() = default;

int32_t FixedColumnExport::Export(const QString& strDateiName, const QString& strLiegenschaft,
                                  int failButtons, const QString& failTitle,
                                  const std::function<bool()>& body)
{
    bool nothing = false;
    // Stays False while Begin runs, so a file that cannot be opened is logged without the message
    // box. Exceptions other than ComError get no box either.
    bool opened = false;
    // The first dated row of the run must write its survey-day record, even if it equals the last
    // one remembered.
    m_anyDay = false;
    try {
        Begin(strDateiName, strLiegenschaft);
        opened = true;
        // When body throws, the assignment does not happen and nothing stays False, so End returns
        // the count and not -1.
        nothing = !body();
    } catch (const com::ComError& e) {
        if (opened)
            forms::MsgBox(QStringLiteral("Es ist ein unerwarteter Fehler aufgetreten!\r\n") + e.description(),
                          failButtons, failTitle);
        Fail();
    } catch (...) {
        Fail();
    }
    if (m_progress) {
        m_progress->Hide();
        m_progress.reset();
    }
    return End(nothing);
}

void FixedColumnExport::NothingToExport(int buttons, const QString& title)
{
    // Must run inside the body: End releases m_target, and without it the message could not name
    // the existing file.
    forms::MsgBox(NothingToExportText(m_target && m_target->TargetExisted() ? m_path : QString()), buttons,
                  title);
}

forms::ProgressWindow& FixedColumnExport::StartProgress(int32_t count, const QString& caption)
{
    // m_progress owns the window, and Export destroys it after the body, also after an error. The
    // returned reference must not be kept beyond the body.
    m_progress = forms::createProgressWindow();
    m_progress->Init(QStringLiteral("Haltung"), QStringLiteral("nichts"), count, 0, caption);
    m_progress->Show();
    return *m_progress;
}

void FixedColumnExport::SurveyDayOnChange(const QString& key, const QVariant& datum, const QVariant& ort,
                                          const QVariant& firma)
{
    // A row without a date writes nothing and leaves the remembered values alone. With the same
    // place and firm, the dates A, Null, A give one record, but A, B, A give three.
    if (datum.isNull() || (m_anyDay && datum == m_lastDate && ort == m_lastOrt && firma == m_lastFirma))
        return;
    m_anyDay = true;
    m_lastDate = datum;
    m_lastOrt = ort;
    m_lastFirma = firma;
    WriteSurveyDay(key, datum, ort, firma);
}

void FixedColumnExport::Begin(const QString& strDateiName, const QString& strLiegenschaft)
{
    // Cleared before anything that can throw, because Export logs and counts an error from the
    // steps below as one of this run.
    m_fehler = 0;
    m_failure.clear();
    m_log.Clear();
    m_path = strDateiName;
    m_liegenschaft = catalogue().connFQ()->execute(
        QStringLiteral("SELECT * FROM Liegenschaft WHERE Liegenschaft = ? ORDER BY ID"), {strLiegenschaft});
    // An unknown property is no error: the id becomes 0 and WriteHeader finds no fields. The
    // recordset stays at its first row, the lowest ID, until End releases it.
    m_liegenschaftId = m_liegenschaft->eof() ? 0 : m_liegenschaft->value(QStringLiteral("ID")).toInt();
    registerFqUtilCtrl();
    m_output = com::CreateObject(kFortranOutput);
    auto* output = qobject_cast<fixedcolumn::CFortranOutput*>(m_output.get());
    // The run writes a file of its own beside the target, which replaces the target only when the
    // run has written something and succeeded.
    m_target = std::make_unique<ExportTarget>(strDateiName);
    // Checked before Create, so that a missing output object or an empty path makes no temporary
    // file.
    if (!output || strDateiName.isEmpty())
        throw com::ComError(kErrFile, m_source, CannotOpenText(strDateiName, QString()));
    if (!m_target->Create())
        throw com::ComError(kErrFile, m_source, CannotOpenText(strDateiName, m_target->FailureReason()));
    // Needs the Create above, since WritePath is empty until then. The message names the user's
    // path, not the temporary one.
    if (!output->Open(m_target->WritePath(), false, true))
        throw com::ComError(kErrFile, m_source, CannotOpenText(strDateiName, QString()));
    m_opened = true;
    m_out = &output->writer();
    FQStatusBar::instance().Text(QStringLiteral("Exportiere '") + strDateiName + QStringLiteral("'"));
}

void FixedColumnExport::Fail()
{
    const RuntimeError error = RuntimeError::Current();
    m_log.Error(error);
    ++m_fehler;
    m_failed = true;
    if (m_failure.isEmpty())
        m_failure = error.Description;
}

void FixedColumnExport::Cancel()
{
    // m_failure is left alone here, which is how a caller tells a cancel from an error: the count
    // rises but Failure gives no reason for it.
    m_log.Error(runtimeError(kErrCancel, m_source, QStringLiteral("Abbruch des Exports durch Benutzer")));
    ++m_fehler;
    m_failed = true;
}

bool FixedColumnExport::WriteFailed() const
{
    // Without a writer, before the file is open or after End, the answer is False.
    return m_out && m_out->systemError() != 0;
}

int32_t FixedColumnExport::End(bool nothing)
{
    // Does what Fail does, but with a given text: a Close that returns False raises no exception
    // from which Fail could read the error.
    const auto cannotWrite = [this](const QString& text) {
        m_log.Error(runtimeError(kErrFile, m_source, text));
        ++m_fehler;
        m_failed = true;
        if (m_failure.isEmpty())
            m_failure = text;
    };
    if (m_output) {
        auto* output = qobject_cast<fixedcolumn::CFortranOutput*>(m_output.get());
        // Close is called for a failed run too, but its own failure is logged only when the run
        // has none yet, so one cause does not give two rows. The error number is read before the
        // output object is released below.
        if (output && !output->Close() && !m_failed)
            cannotWrite(CannotWriteText(m_path, output->writer().systemError()));
        m_out = nullptr;
        m_output.reset();
    }
    // What the run wrote replaces the target only when it is a complete export: a run that failed,
    // was cancelled or found nothing leaves the target as it was (and makes no file). The rows of
    // the run go into the log with the file, or, when there is none, with the reason.
    const bool keep = m_target && m_opened && !m_failed && !nothing;
    try {
        try {
            m_log.Write(m_path, [&] {
                if (keep && !m_target->Commit())
                    throw FixedColumnTargetNotWritten{
                        CannotWriteText(m_path, m_target->CommitError(), m_target->TargetDamaged())};
            });
        } catch (const FixedColumnTargetNotWritten& e) {
            // the rows are kept: they go into the log with the reason
            cannotWrite(e.text);
            // Without a callback this time: the rows go in alone, now including the one
            // cannotWrite has just added.
            m_log.Write(m_path);
        }
    } catch (const std::exception&) {
        // The log cannot take the rows (or the file is in place and its rows are not): shown, as a
        // row that cannot be logged is, and the reason of the failure of the run.
        const RuntimeError error = RuntimeError::Current();
        m_log.Clear();
        ++m_fehler;
        m_failed = true;
        if (m_failure.isEmpty())
            m_failure = error.Description;
        ErrorLogger::instance().ShowError(false, error);
    }
    // Releasing the target discards a temporary file that was not committed, so this must follow
    // the log's callback, which still uses it.
    m_target.reset();
    FQStatusBar::instance().Bereit();
    m_liegenschaft.reset();
    // Finding nothing outweighs logged problems: an empty run with 3 of them returns -1, not 3. If
    // its log could not be written, m_failed is set and the count is returned.
    return nothing && !m_failed ? -1 : m_fehler;
}

bool FixedColumnExport::HasSurveyOfOtherVersion(const QStringList& names,
                                                const QString& strLiegenschaft) const
{
    // Looks the property up itself and does not use m_liegenschaftId, which Begin sets, so the
    // check works before a run.
    const ado::ConnectionPtr conn = catalogue().connFQ();
    const ado::RecordsetPtr property = conn->execute(
        QStringLiteral("SELECT ID FROM Liegenschaft WHERE Liegenschaft = ? ORDER BY ID"), {strLiegenschaft});
    const QString own = m_version == 2 ? QStringLiteral("0601") : QStringLiteral("0196");
    for (const QVariant& id : SurveyIds(names, property->eof() ? 0 : property->value(0).toInt())) {
        const ado::RecordsetPtr survey =
            conn->execute(QStringLiteral("SELECT VersionsNr FROM Untersuchung WHERE ID = ?"), {id});
        const QString version =
            survey->eof() || survey->value(0).isNull() ? QString() : survey->value(0).toString();
        // A survey that is missing or has no version or an unlisted one is passed over. "2006" is
        // never the writer's own, so it gives True for both versions.
        if (version != own && (version == QLatin1String("0196") || version == QLatin1String("0601") ||
                               version == QLatin1String("2006")))
            return true;
    }
    return false;
}

QVariantList FixedColumnExport::SurveyIds(const QStringList& names, int32_t liegenschaftId)
{
    QVariantList ids;
    for (const QString& name : names) {
        const ado::RecordsetPtr found = catalogue().connFQ()->execute(
            QStringLiteral("SELECT ID, LiegenID FROM Untersuchung WHERE Name = ? ORDER BY ID"), {name});
        QVariant id;
        for (; !found->eof(); found->moveNext()) {
            if (id.isNull())
                id = found->value(0);
            // The first row is the fallback, and a row of the property replaces it and ends the
            // search. For rows (ID 4, property 7) and (ID 9, property 2), property 2 gives 9 and
            // property 3 gives 4. A Null LiegenID converts to 0 and so matches an unknown
            // property.
            if (found->value(1).toInt() == liegenschaftId) {
                id = found->value(0);
                break;
            }
        }
        if (!id.isNull())
            ids.append(id);
    }
    return ids;
}

QString FixedColumnExport::Marks(const QVariantList& ids)
{
    // An empty IN () is not valid standard SQL, while IN (NULL) is and matches no row.
    if (ids.isEmpty())
        return QStringLiteral("NULL");
    QStringList m;
    for (qsizetype i = 0; i < ids.size(); ++i)
        m.append(QStringLiteral("?"));
    return m.join(QStringLiteral(", "));
}

void FixedColumnExport::LogProblem(int number, int32_t recordId, const QVariant& parameter)
{
    m_log.Check(number, recordId, parameter.isValid() ? std::optional<QVariant>(parameter) : std::nullopt);
    // Counted without setting m_failed: a run with such problems still keeps its file.
    ++m_fehler;
}

void FixedColumnExport::LogProblem(int number, TabNr tab, int32_t recordId, const QVariant& parameter)
{
    m_log.Check(number, tab, recordId, parameter);
    ++m_fehler;
}

void FixedColumnExport::LogCurrentError()
{
    m_log.Error(RuntimeError::Current());
}

void FixedColumnExport::Key(const QString& key, int number)
{
    m_out->text(2, key);
    m_out->integer(2, number);
}

void FixedColumnExport::V(int width, int decimals, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        m_out->integer(width, int32_t(value.toLongLong()));
        return;
    case QMetaType::Bool:
        // True is written as -1, its numeric value in Basic.
        m_out->integer(width, value.toBool() ? -1 : 0);
        return;
    default:
        m_out->variant(width, decimals, value);
    }
}

void FixedColumnExport::WholeNumber(int width, const QVariant& value)
{
    // Null stays distinguishable from 0. For numbers, 2.5 gives 2, 3.5 gives 4 and 2.6 gives 3.
    if (value.isNull())
        m_out->blank(width);
    else
        m_out->integer(width, int32_t(std::nearbyint(value.toDouble())));
}

void FixedColumnExport::WriteHeader(const QString& key, const QString& strLiegenschaft)
{
    // Without a property both header lines are still written, with Null for each of its fields.
    const bool found = m_liegenschaft && !m_liegenschaft->eof() && !m_liegenschaft->bof();
    auto field = [&](const char* column) {
        return found ? m_liegenschaft->value(QString::fromLatin1(column)) : QVariant();
    };
    m_out->text(2, key + QLatin1Char(' '));
    m_out->text(4, m_version == 2 ? u"0601" : u"0196");
    m_out->blank(1);
    // Exactly 10 characters pass; a longer name is logged in full as a problem, and the line is
    // written all the same.
    if (strLiegenschaft.size() > 10)
        LogProblem(909, m_liegenschaftId, strLiegenschaft);
    m_out->text(10, strLiegenschaft);
    V(10, 0, field("LiegenschaftNr"));
    m_out->blank(10);
    V(15, 0, field("Aktenzeichen"));
    V(10, 0, field("Zustaendigkeit"));
    const QVariant erst = field("ErstDatum");
    m_out->text(10, erst.isNull() ? QString() : basic::Format(erst, QStringLiteral("dd.mm.yyyy")));
    m_out->newLine();
    // The widths of this second line add up to 80 columns: 2 + 10 + 10 + 15 + 15 + 10 + 5 + 13.
    m_out->text(2, key + QLatin1Char(' '));
    V(10, 0, field("Nutzer"));
    V(10, 0, field("LKennummer"));
    V(15, 0, field("Bearbeitung"));
    V(15, 0, field("TAM"));
    V(10, 0, field("Dienststelle"));
    V(5, 0, field("BauamtsNr"));
    V(13, 0, field("Bemerkung"));
    m_out->newLine();
}

void FixedColumnExport::WriteSurveyDay(const QString& key, const QVariant& datum, const QVariant& ort,
                                       const QVariant& firma)
{
    // For key "H" this starts the line with "HI" and 1. With date, place and firm the widths add
    // up to 80: 2 + 2 + 10 + 30 + 36.
    Key(key + QLatin1Char('I'), 1);
    m_out->text(10, basic::Format(datum, QStringLiteral("dd.mm.yyyy")));
    V(30, 0, ort);
    V(36, 0, firma);
    m_out->newLine();
}
