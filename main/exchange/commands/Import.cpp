/*
 * Runs the ISYBAU and ZF imports, each as a dialog member and a worker member. A dialog member
 * shows its form, copies the chosen values into local variables and calls the matching worker
 * through reported, which turns a RunFailed back into a result and shows the outcome. A worker
 * makes a RunningReader for its member of GlobalVars, calls start and then Read, and passes the
 * result through failedWith, checked or both, so that a failure leaves as an exception. The
 * running reader and the graphic's event switch are shared program state, which the destructor of
 * RunningReader resets.
 */
#include "commands/Import.h"

#include "commands/CommandRun.h"
#include "commands/frmIsybau96Import.h"
#include "commands/frmIsybauKImport.h"
#include "commands/frmIsybauZfImport.h"

#include "core/app/CoreServices.h"
#include "core/app/DialogService.h"
#include "core/app/GlobalVars.h"
#include "core/app/Operations.h"
#include "dialogs/frmIsybau2006StammImport.h"
#include "dialogs/frmIsybau2006ZustandImport.h"
#include "errors/ErrorLogger.h"
#include "readers/IsyBau2006StReader.h"
#include "readers/IsyBau2006ZustReader.h"
#include "readers/Isybau96HReader.h"
#include "readers/Isybau96SReader.h"
#include "readers/IsybauKReader.h"
#include "readers/IsybauZfImport.h"

#include "com/ComError.h"

#include <memory>
#include <optional>

using namespace commands;

namespace {

const QString kImportSource = QStringLiteral("FQ03.Import");
const QString kImportSuccess = QStringLiteral("Import fehlerfrei durchgeführt");

// The reader of a worker while it runs: made and kept in its member of GlobalVars, the record
// dialogs and the section graphic closed, the graphic's observation events off, the run a long
// operation of the program, whose problems and findings go into the error log without being held
// by its shared recordset while nothing reads its rows (ErrorLogger::Unheld). The end clears the
// member and turns the events on again, on every path out of the worker. A call that arrives while an
// operation of another caller runs (another client's import, say) is refused before anything is made; the
// worker keeps a reference to its reader of its own, so that nothing can free the reader while it reads.
template <class R> class RunningReader {
public:
    explicit RunningReader(com::ObjectPtr GlobalVars::*member) : m_member(member)
    {
        // If one of these two checks throws, the object was never completed and its destructor
        // does not run, so the reader and the graphic events of a run already under way stay
        // untouched.
        mainprogram::RefuseWhileBusy(kImportSource);
        RequireProject(kImportSource);
        // The operation sits in an optional because a plain member would begin before the
        // constructor body, and so before the two checks.
        m_operation.emplace(mainprogram::Activity::Import);
        auto reader = std::make_shared<R>();
        // The typed pointer is kept beside the two owning references, whose type does not name R,
        // so start can return the reader without a cast.
        m_reader = reader.get();
        m_keep = reader;
        // Moves the local reference into GlobalVars; m_keep already holds another, so replacing
        // the member there does not end the reader.
        GlobalVars::instance().*m_member = std::move(reader);
    }
    ~RunningReader()
    {
        // Asked first, so that the destructor does not call instance() when there is no GlobalVars
        // object.
        if (GlobalVars::exists()) {
            com::ObjectPtr& running = GlobalVars::instance().*m_member;
            // Clears the member only while it still holds this reader; one that has been put there
            // since is left in place.
            if (running == m_keep)
                running.reset();
        }
        // Switches the events on outright, without regard to their state before the run, and also
        // when start was never reached.
        services::Grafik().setDoInspEvents(true);
    }
    // A copy would clear the member and switch the events on a second time, possibly while the
    // original is still reading.
    RunningReader(const RunningReader&) = delete;
    RunningReader& operator=(const RunningReader&) = delete;

    // Closes the record dialogs and the section graphic and switches its events off; then the
    // reader.
    R& start()
    {
        // The constructor has finished by now, so an exception from here on still runs the
        // destructor and the events come on again.
        services::DialogManager().DeleteAll();
        GrafikService& grafik = services::Grafik();
        if (grafik.Visible())
            grafik.DeleteForm();
        grafik.setDoInspEvents(false);
        // The reference is good only as long as this RunningReader lives, so a worker keeps the
        // object in a named local until it returns.
        return *m_reader;
    }

private:
    com::ObjectPtr GlobalVars::*m_member;
    // Members are destroyed in reverse order: m_keep lets go of the reader first, then m_log ends,
    // and the long operation ends last. Moving this line changes that order.
    std::optional<mainprogram::LongOperation> m_operation;
    ErrorLogger::Unheld m_log;
    com::ObjectPtr m_keep;
    R* m_reader = nullptr;
};

// The values of an H, S or K dialog, in the order its worker takes them.
struct FixedColumnValues {
    // These are copies that can be modified, because the workers take each argument by non-const
    // reference and need variables to bind to.
    QString datei, liegenschaft, untersuchung;
    int typ = 0;
    bool auswahl = false;
    int auswahlId = 0;
    bool leereFelder = false, datenFehler = false, vergleich = false, ascii = false;
};

// A read of an XML file (ISYBAU 2006/2013, ZF) that failed as a whole (-1): its reason, which the
// reader has logged, reaches the caller as the failure of the call.
int failedWith(int result, const QString& reason)
{
    // The sign alone decides here: a result of 4 is returned even if the reader has a reason text,
    // while -1 is thrown with it.
    if (result < 0)
        throw RunFailed(result, kImportSource, reason.trimmed());
    return result;
}

// A fixed-column import that failed (nothing stored), or an import whose check failed afterwards
// (its data stored): the failure reaches the caller with the import's count.
int checked(int result, const QString& failure)
{
    // Here the text decides and the number does not: 0 with a text is thrown as a RunFailed
    // carrying 0, and 5 without one is returned as 5.
    if (!failure.isEmpty())
        throw RunFailed(result, kImportSource, failure);
    return result;
}

// The run of a dialog member: the worker's result, reported. A run that failed gives the result it
// had; its failure has been shown or is in the error list, and no success message follows it.
template <class Run> int reported(const QDateTime& start, Run&& run)
{
    int result = 0;
    bool failed = false;
    // Only RunFailed is turned into a result. Any other exception passes through to the caller of
    // the dialog member, and nothing is reported.
    try {
        result = run();
    } catch (const RunFailed& e) {
        result = e.result();
        failed = true;
    }
    // The flag is needed beside the result, because a failed run may carry a count of 0, which by
    // itself would read as a success.
    Report(result, start, kImportSuccess, true, failed);
    return result;
}

// A template, since it relies only on the field names the dialogs share. The ASCII choice comes as
// an argument because its field is mbASCII in the section dialog and mbChkAscii in the others.
template <class Dialog> FixedColumnValues valuesOf(const Dialog& dialog, bool ascii)
{
    FixedColumnValues v;
    v.datei = dialog.mstrDatei;
    v.liegenschaft = dialog.mstrLiegenschaft;
    v.untersuchung = dialog.mstrUntersuchung;
    v.typ = dialog.miTyp;
    v.auswahl = dialog.mbAuswahl;
    v.auswahlId = dialog.mlAuswahlId;
    v.leereFelder = dialog.mbLeereFelder;
    v.datenFehler = dialog.mbDatenFehler;
    // Copied for each dialog, but the section import does not hand it on, as its workers have no
    // such argument.
    v.vergleich = dialog.mbVerglSchaechte.toBool();
    v.ascii = ascii;
    return v;
}

} // namespace

Import::Import(QObject* parent) : QObject(parent) {}

Import::~Import() = default;

// ---- Dialog members -----------------------------------------------------------------------------

int Import::IsybauZfDialog()
{
    // Refuses before the form is shown; the RunningReader of the worker asks again after it, since
    // other calls can arrive while the dialog is open.
    mainprogram::RefuseWhileBusy(kImportSource);
    int result = 0;
    {
        // The inner block destroys the dialog before the tree is rebuilt below.
        frmIsybauZfImport dialog;
        dialog.exec();
        if (dialog.mbStartImport) {
            const QDateTime start = RunStart();
            // Local copies give the worker variables to bind its reference arguments to.
            QString datei = dialog.DateiName(), liegenschaft = dialog.LiegenName(),
                    untersuchung = dialog.UnterName(), inDatei = dialog.UntersNameInDatei();
            result = reported(start, [&] { return IsybauZf(datei, liegenschaft, untersuchung, inDatei); });
        }
    }
    // Reached after a cancelled dialog too, and after a failed run whose RunFailed was caught in
    // reported; another exception skips it.
    services::TreeManager().InitRoot();
    return result;
}

int Import::Isybau2006ZustDialog()
{
    mainprogram::RefuseWhileBusy(kImportSource);
    int result = 0;
    {
        frmIsybau2006ZustandImport dialog;
        dialog.exec();
        if (dialog.mbStartImport) {
            const QDateTime start = RunStart();
            QString datei = dialog.mstrDatei, kollektiv = dialog.mstrZustKoll, auftrag = dialog.mstrAuftrag,
                    liegenschaft = dialog.mstrLiegenschaft, untersuchung = dialog.mstrUntersuchung;
            bool leereFelder = dialog.mbLeereFelder, datenFehler = dialog.mbDatenFehler;
            int typ = dialog.miTyp;
            // The lambda borrows the locals above, which outlive it because reported calls it at
            // once.
            result = reported(start, [&] {
                return Isybau2006Zust(datei, kollektiv, auftrag, liegenschaft, untersuchung, leereFelder,
                                      datenFehler, typ);
            });
        }
    }
    services::TreeManager().InitRoot();
    return result;
}

// The master-data dialog's mode list: "Nur leere Felder aktualisieren" (0) and "Alle Felder
// aktualisieren"; any entry but the first updates every field.
int Import::Isybau2006StDialog()
{
    mainprogram::RefuseWhileBusy(kImportSource);
    int result = 0;
    {
        frmIsybau2006StammImport dialog;
        dialog.exec();
        if (dialog.mbStartImport) {
            const QDateTime start = RunStart();
            QString datei = dialog.mstrDatei, kollektiv = dialog.mstrStammKoll,
                    liegenschaft = dialog.mstrLiegenschaft, untersuchung = dialog.mstrUntersuchung;
            // The first value arrives in the worker's bLeereFelder argument: list entry 0 passes
            // false, entry 1 passes true.
            bool alleFelder = dialog.miTyp != 0, datenFehler = dialog.mbDatenFehler;
            result = reported(start, [&] {
                return Isybau2006St(datei, kollektiv, liegenschaft, untersuchung, alleFelder, datenFehler);
            });
        }
    }
    services::TreeManager().InitRoot();
    return result;
}

// Serves both section imports. The flag selects the dialog's parent window, its version text "01"
// and the worker, and it decides whether an empty file name is stopped here.
int Import::SectionDialog(bool version2)
{
    mainprogram::RefuseWhileBusy(kImportSource);
    int result = 0;
    {
        frmIsybau96Import dialog(version2 ? MainWindow() : nullptr);
        if (version2)
            dialog.setImportVersion(QStringLiteral("01"));
        dialog.exec();
        if (dialog.mbStartImport) {
            const QDateTime start = RunStart();
            // Only the 01 import ends here on an empty file name; the 96 import passes it to its
            // worker. This return also leaves out the tree rebuild, as nothing has been read.
            if (version2 && dialog.mstrDatei.isEmpty())
                return 0;
            FixedColumnValues v = valuesOf(dialog, dialog.mbASCII);
            // Both workers have the same signature, so one member pointer can hold either and the
            // call below is written once. A change to one signature has to be made to the other.
            const auto worker = version2 ? &Import::Isybau01 : &Import::Isybau96;
            result = reported(start, [&] {
                return (this->*worker)(v.datei, v.liegenschaft, v.untersuchung, v.typ, v.auswahl, v.auswahlId,
                                       v.leereFelder, v.datenFehler, v.ascii);
            });
        }
    }
    services::TreeManager().InitRoot();
    return result;
}

// The manhole counterpart of SectionDialog, with the main window as parent in both versions and
// the manhole comparison as an additional value.
int Import::ManholeDialog(bool version2)
{
    mainprogram::RefuseWhileBusy(kImportSource);
    int result = 0;
    {
        frmIsybau96SImport dialog(MainWindow());
        if (version2)
            dialog.setImportVersion(QStringLiteral("01"));
        dialog.exec();
        if (dialog.mbStartImport) {
            const QDateTime start = RunStart();
            // Unlike in SectionDialog, this holds for both versions.
            if (dialog.mstrDatei.isEmpty())
                return 0;
            FixedColumnValues v = valuesOf(dialog, dialog.mbChkAscii);
            // The version is given twice, as text to the dialog and by the choice of worker here;
            // the two must agree.
            const auto worker = version2 ? &Import::Isybau01S : &Import::Isybau96S;
            result = reported(start, [&] {
                return (this->*worker)(v.datei, v.liegenschaft, v.untersuchung, v.typ, v.auswahl, v.auswahlId,
                                       v.leereFelder, v.datenFehler, v.vergleich, v.ascii);
            });
        }
    }
    services::TreeManager().InitRoot();
    return result;
}

int Import::Isybau96Dialog()
{
    return SectionDialog(false);
}

int Import::IsyBau01HDialog()
{
    return SectionDialog(true);
}

int Import::IsyBau96SDialog()
{
    return ManholeDialog(false);
}

int Import::IsyBau01SDialog()
{
    return ManholeDialog(true);
}

int Import::IsyBauKDialog()
{
    mainprogram::RefuseWhileBusy(kImportSource);
    // The dialog needs no block of its own, because no tree rebuild follows that would have to
    // wait for it to close.
    frmIsybauKImport dialog(MainWindow());
    dialog.exec();
    if (!dialog.mbStartImport)
        return 0;
    const QDateTime start = RunStart();
    FixedColumnValues v = valuesOf(dialog, dialog.mbChkAscii);
    // A cancelled dialog has returned 0 above, so a report appears only for an import that was
    // started.
    return reported(start, [&] {
        return IsybauK(v.datei, v.liegenschaft, v.untersuchung, v.typ, v.auswahl, v.auswahlId, v.leereFelder,
                       v.datenFehler, v.vergleich, v.ascii);
    });
}

// ---- Workers ------------------------------------------------------------------------------------

int Import::IsybauZf(QString& strDatei, QString& strLiegenschaft, QString& strUntersuchung,
                     QString& strUntersNameInDatei)
{
    // Declared before the reader reference and destroyed at the return, after the result and the
    // reason text have been taken from the reader.
    RunningReader<IsybauZfImport> running(&GlobalVars::mZfReader);
    IsybauZfImport& reader = running.start();
    const int result = reader.Read(strDatei, strLiegenschaft, strUntersuchung, strUntersNameInDatei);
    // The XML readers give their reason through ParseError, which counts only when the result is
    // negative.
    return failedWith(result, reader.ParseError());
}

int Import::Isybau96(QString& strDatei, QString& strLiegenschaft, QString& strUntersuchung, int& iTyp,
                     bool& bAuswahl, int& lAuswahlID, bool& bLeereFelder, bool& bDatenFehler, bool& bASCII)
{
    return Isybau96Worker(1, strDatei, strLiegenschaft, strUntersuchung, iTyp, bAuswahl, lAuswahlID,
                          bLeereFelder, bDatenFehler, bASCII);
}

int Import::Isybau01(QString& strDatei, QString& strLiegenschaft, QString& strUntersuchung, int& iTyp,
                     bool& bAuswahl, int& lAuswahlID, bool& bLeereFelder, bool& bDatenFehler, bool& bASCII)
{
    return Isybau96Worker(2, strDatei, strLiegenschaft, strUntersuchung, iTyp, bAuswahl, lAuswahlID,
                          bLeereFelder, bDatenFehler, bASCII);
}

// Shared by Isybau96 and Isybau01, which differ only in the version number they pass.
int Import::Isybau96Worker(int version, QString& strDatei, QString& strLiegenschaft, QString& strUntersuchung,
                           int& iTyp, bool& bAuswahl, int& lAuswahlID, bool& bLeereFelder, bool& bDatenFehler,
                           bool& bASCII)
{
    RunningReader<Isybau96HReader> running(&GlobalVars::mReader);
    Isybau96HReader& reader = running.start();
    // Must come before Read. Version 1 uses the reader as constructed, and each run makes a new
    // reader, so no version is carried over from an earlier import.
    if (version == 2)
        reader.setImportVersion(2);
    const int result = reader.Read(strDatei, strLiegenschaft, strUntersuchung, iTyp, bAuswahl, lAuswahlID,
                                   bLeereFelder, bDatenFehler, bASCII);
    // The fixed-column readers give their reason through Failure, so a text makes the run fail
    // whatever the count is.
    return checked(result, reader.Failure());
}

int Import::Isybau96S(QString& strDatei, QString& strLiegenschaft, QString& strUntersuchung, int& iTyp,
                      bool& bAuswahl, int& lAuswahlID, bool& bLeereFelder, bool& bDatenFehler,
                      bool& bVerglSchaechte, bool& bChkAscii)
{
    return Isybau96SWorker(1, strDatei, strLiegenschaft, strUntersuchung, iTyp, bAuswahl, lAuswahlID,
                           bLeereFelder, bDatenFehler, bVerglSchaechte, bChkAscii);
}

int Import::Isybau01S(QString& strDatei, QString& strLiegenschaft, QString& strUntersuchung, int& iTyp,
                      bool& bAuswahl, int& lAuswahlID, bool& bLeereFelder, bool& bDatenFehler,
                      bool& bVerglSchaechte, bool& bChkAscii)
{
    return Isybau96SWorker(2, strDatei, strLiegenschaft, strUntersuchung, iTyp, bAuswahl, lAuswahlID,
                           bLeereFelder, bDatenFehler, bVerglSchaechte, bChkAscii);
}

int Import::Isybau96SWorker(int version, QString& strDatei, QString& strLiegenschaft,
                            QString& strUntersuchung, int& iTyp, bool& bAuswahl, int& lAuswahlID,
                            bool& bLeereFelder, bool& bDatenFehler, bool& bVerglSchaechte, bool& bChkAscii)
{
    // Each kind of reader has its own member in GlobalVars; the manhole reader is kept in
    // mSReader, apart from the section reader in mReader.
    RunningReader<Isybau96SReader> running(&GlobalVars::mSReader);
    Isybau96SReader& reader = running.start();
    if (version == 2)
        reader.setImportVersion(2);
    const int result = reader.Read(strDatei, strLiegenschaft, strUntersuchung, iTyp, bAuswahl, lAuswahlID,
                                   bLeereFelder, bDatenFehler, bVerglSchaechte, bChkAscii);
    return checked(result, reader.Failure());
}

int Import::IsybauK(QString& strDatei, QString& strLiegenschaft, QString& strUntersuchung, int& iTyp,
                    bool& bAuswahl, int& lAuswahlID, bool& bLeereFelder, bool& bDatenFehler,
                    bool& bVerglSchaechte, bool& bChkAscii)
{
    // There is no version to set for this reader, so no shared worker stands between it and the
    // public member.
    RunningReader<IsybauKReader> running(&GlobalVars::mKReader);
    IsybauKReader& reader = running.start();
    const int result = reader.Read(strDatei, strLiegenschaft, strUntersuchung, iTyp, bAuswahl, lAuswahlID,
                                   bLeereFelder, bDatenFehler, bVerglSchaechte, bChkAscii);
    return checked(result, reader.Failure());
}

int Import::Isybau2006St(QString& strDatei, QString& strStamKoll, QString& strLiegenschaft,
                         QString& strUntersuchung, bool& bLeereFelder, bool& bDatenFehler)
{
    RunningReader<IsyBau2006StReader> running(&GlobalVars::m2006StReader);
    IsyBau2006StReader& reader = running.start();
    // Read gets the caller's own variables by way of the reference parameters, in the order of
    // this member's signature.
    const int result =
        reader.Read(strDatei, strStamKoll, strLiegenschaft, strUntersuchung, bLeereFelder, bDatenFehler);
    return failedWith(result, reader.ParseError());
}

int Import::Isybau2006Zust(QString& strDatei, QString& strStamKoll, QString& strAuftrag,
                           QString& strLiegenschaft, QString& strUntersuchung, bool& bLeereFelder,
                           bool& bDatenFehler, int& iImpTyp)
{
    RunningReader<IsyBau2006ZustReader> running(&GlobalVars::m2006ZustReader);
    IsyBau2006ZustReader& reader = running.start();
    const int result = reader.Read(strDatei, strStamKoll, strAuftrag, strLiegenschaft, strUntersuchung,
                                   bLeereFelder, bDatenFehler, iImpTyp);
    // The read is judged first: -1 leaves as a RunFailed with the parse reason. Only a read that
    // got through is judged by its check, so a result of 2 with a check failure is thrown carrying
    // 2, and without one 2 is returned.
    return checked(failedWith(result, reader.ParseError()), reader.CheckFailure());
}
