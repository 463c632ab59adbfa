/*
 * Runs the ISYBAU exports, either from a dialog or straight from the arguments of a call. The
 * fixed-column members differ only in a file kind and a version number: the dialog ones go through
 * DialogRun, which collects the values and then calls Worker, and the others call Worker directly.
 * Worker picks the writer and turns its failure text into a RunFailed, which DialogRun catches and
 * reports as a count. The ISYBAU 2006 member stands apart: it drives its own dialog and writer and
 * makes the checks of Worker itself.
 */
#include "commands/Export.h"

#include "commands/CommandRun.h"
#include "commands/DialogSupport.h"
#include "commands/frmIsybau96Export.h"

#include "core/app/Operations.h"

#include "dialogs/frmIsybau2006Export.h"
#include "writers/Isybau2006Writer.h"
#include "writers/Isybau96HWriter.h"
#include "writers/Isybau96SWriter.h"

#include "com/ComError.h"

#include <QStringList>

#include <functional>
#include <memory>

using namespace commands;

namespace {

const QString kSource = QStringLiteral("FQ03.Export");
const QString kSuccess = QStringLiteral("Export fehlerfrei durchgeführt");

// The survey names of a collection argument: a list of texts, or one text.
QStringList surveyNames(const QVariant& collection)
{
    // An unset argument gives an empty list; falling through to the last line would give a list of
    // one empty text.
    if (!collection.isValid() || collection.isNull())
        return {};
    // A QStringList converts to a QVariantList too, so both kinds of list go in here. The type
    // test keeps a single text out, so "A12" stays the one name "A12".
    if (collection.canConvert<QVariantList>() && collection.typeId() != QMetaType::QString) {
        QStringList names;
        for (const QVariant& name : collection.toList())
            names.append(name.toString());
        return names;
    }
    return {collection.toString()};
}

} // namespace

Export::Export(QObject* parent) : QObject(parent) {}

Export::~Export() = default;

int Export::Worker(File file, int version, int lUnterstagID, const QString& strDatei,
                   const QString& strLiegenschaft, const QVariant& colUntersuchung, int iTyp, bool bAuswahl,
                   int lAuswahlID, bool bLeereFelder, bool bDatenFehler)
{
    // Both checks come before the LongOperation, so a refused call never marks the program as
    // busy.
    mainprogram::RefuseWhileBusy(kSource);
    RequireProject(kSource);
    // Lasts until Worker is left, by return or by exception, so the report of DialogRun comes
    // after the operation has ended.
    const mainprogram::LongOperation running(mainprogram::Activity::Export);
    const QStringList names = surveyNames(colUntersuchung);
    // A survey of another version is refused before anything is written, as the dialog refuses it;
    // a run that failed tells its caller why, with its count.
    const auto checked = [&](FixedColumnExport& writer, const std::function<int()>& run) {
        // Version 1 leaves the writer as constructed. The version is set before the check and the
        // run, which both use this writer.
        if (version == 2)
            writer.setImportVersion(2);
        // With bAuswahl set, the names are not checked here.
        if (!bAuswahl && writer.HasSurveyOfOtherVersion(names, strLiegenschaft))
            throw com::ComError(com::hresult::Fail, kSource,
                                QStringLiteral("Die gewählte Untersuchung ist nicht vom Typ ") +
                                    VersionCode(version) + QStringLiteral("!"));
        // The failure text decides, not the count: a result of 3 without a text is returned, and
        // with one it travels inside the RunFailed.
        const int result = run();
        if (!writer.Failure().isEmpty())
            throw RunFailed(result, kSource, writer.Failure());
        return result;
    };
    if (file == File::Section) {
        Isybau96HWriter writer;
        // The lambda holds the writer and the arguments by reference, which works because checked
        // calls it before it returns.
        return checked(writer, [&] {
            return writer.Writex(QVariant(lUnterstagID), strDatei, strLiegenschaft, names, iTyp, bAuswahl,
                                 lAuswahlID, bLeereFelder, bDatenFehler);
        });
    }
    Isybau96SWriter writer;
    return checked(writer, [&] {
        return writer.WriteS(QVariant(lUnterstagID), strDatei, strLiegenschaft, names, iTyp, bAuswahl,
                             lAuswahlID, bLeereFelder, bDatenFehler);
    });
}

int Export::DialogRun(File file, int version)
{
    // Asked before the dialog appears. Worker asks again, because the dialog's event loop lets
    // another operation start while it is open.
    mainprogram::RefuseWhileBusy(kSource);
    // The manhole dialog derives from the section dialog, so the code below reads the same fields
    // from either.
    std::unique_ptr<frmIsybau96Export> dialog;
    if (file == File::Section)
        dialog = std::make_unique<frmIsybau96Export>(MainWindow());
    else
        dialog = std::make_unique<frmIsybau96SExport>(MainWindow());
    if (version == 2)
        dialog->setImportVersion(2);
    dialog->exec();
    if (!dialog->mbStartExport)
        return 0;
    // Taken after the dialog has closed, so the report covers only what the run itself logs.
    const QDateTime start = RunStart();
    int result = 0;
    try {
        // Only RunFailed is caught. The refusal of a survey of another version is a plain ComError
        // and leaves this method without a report.
        result = Worker(file, version, dialog->mlUnterstagID, dialog->mstrDatei, dialog->mstrLiegenschaft,
                        QVariant(dialog->colUntersuchung), dialog->miTyp, dialog->mbAuswahl,
                        dialog->mlAuswahlId, dialog->mbLeereFelder, dialog->mbDatenFehler);
    } catch (const RunFailed& failed) {
        result = failed.result(); // the reason is in the error list
    }
    // The last argument is true for a count such as 3 and false for both 0 and -1.
    Report(result, start, kSuccess, result > 0);
    return result;
}

int Export::Isybau2006Dialog()
{
    mainprogram::RefuseWhileBusy(kSource);
    frmIsybau2006Export dialog(MainWindow());
    dialog.exec();
    if (!dialog.mbStartExport)
        return 0;
    // Repeated after the dialog, during which another operation may have begun; no Worker follows
    // here that would ask again.
    mainprogram::RefuseWhileBusy(kSource);
    RequireProject(kSource);
    const mainprogram::LongOperation running(mainprogram::Activity::Export);
    const QDateTime start = RunStart();
    // A user is told why an export failed in the writer's box; an automation client by the failure
    // of its call.
    const bool client = mainprogram::currentCaller() != 0;
    Isybau2006Writer writer;
    // A failure takes one way only: the writer's box for a user, the exception below for a client.
    writer.setShowFailures(!client);
    const int result = writer.Writex(dialog.mstrDatei, dialog.mstrLiegenschaft, dialog.colUntersuchung,
                                     dialog.miTyp, dialog.mbAuswahl, dialog.mlAuswahlId, dialog.mIsyFormat);
    // For a user a failed run goes on to Report with its result.
    if (client && !writer.Failure().isEmpty())
        throw RunFailed(result, kSource, writer.Failure());
    Report(result, start, kSuccess, result > 0);
    return result;
}

int Export::Isybau96Dialog()
{
    // In these members version 1 is ISYBAU 96 and version 2 is ISYBAU 2001.
    return DialogRun(File::Section, 1);
}

int Export::Isybau01Dialog()
{
    return DialogRun(File::Section, 2);
}

int Export::IsyBau96SDialog()
{
    return DialogRun(File::Manhole, 1);
}

int Export::IsyBau01SDialog()
{
    return DialogRun(File::Manhole, 2);
}

int Export::Isybau96(int& lUnterstagID, QString& strDatei, QString& strLiegenschaft,
                     QVariant& colUntersuchung, int& iTyp, bool& bAuswahl, int& lAuswahlID,
                     bool& bLeereFelder, bool& bDatenFehler)
{
    // Worker takes its arguments by value or const reference, so the caller's variables come back
    // unchanged.
    return Worker(File::Section, 1, lUnterstagID, strDatei, strLiegenschaft, colUntersuchung, iTyp, bAuswahl,
                  lAuswahlID, bLeereFelder, bDatenFehler);
}

int Export::Isybau01(int& lUnterstagID, QString& strDatei, QString& strLiegenschaft,
                     QVariant& colUntersuchung, int& iTyp, bool& bAuswahl, int& lAuswahlID,
                     bool& bLeereFelder, bool& bDatenFehler)
{
    return Worker(File::Section, 2, lUnterstagID, strDatei, strLiegenschaft, colUntersuchung, iTyp, bAuswahl,
                  lAuswahlID, bLeereFelder, bDatenFehler);
}

int Export::Isybau96S(int& lUnterstagID, QString& strDatei, QString& strLiegenschaft,
                      QVariant& colUntersuchung, int& iTyp, bool& bAuswahl, int& lAuswahlID,
                      bool& bLeereFelder, bool& bDatenFehler)
{
    return Worker(File::Manhole, 1, lUnterstagID, strDatei, strLiegenschaft, colUntersuchung, iTyp, bAuswahl,
                  lAuswahlID, bLeereFelder, bDatenFehler);
}

int Export::Isybau01S(int& lUnterstagID, QString& strDatei, QString& strLiegenschaft,
                      QVariant& colUntersuchung, int& iTyp, bool& bAuswahl, int& lAuswahlID,
                      bool& bLeereFelder, bool& bDatenFehler)
{
    return Worker(File::Manhole, 2, lUnterstagID, strDatei, strLiegenschaft, colUntersuchung, iTyp, bAuswahl,
                  lAuswahlID, bLeereFelder, bDatenFehler);
}
