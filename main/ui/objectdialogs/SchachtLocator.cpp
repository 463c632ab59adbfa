#include "objectdialogs/SchachtLocator.h"

#include "core/app/MainWindowHost.h"
#include "core/data/ProjectCatalogue.h"
#include "core/data/RecordsetStatusSaver.h"
#include "core/project/modDBUtil.h"

#include "basic/Basic.h"
#include "forms/MsgBox.h"

#include <array>

namespace schachtlocator {

namespace {

QWidget* mainWidget()
{
    MainWindowHost* main = frmMain();
    return main ? main->mainWidget() : nullptr;
}

const QString kNotFoundTail =
    QStringLiteral(" konnte nicht gefunden werden! \r\n"
                   "Evtl. wurde das Objekt durch Filterkriterien ausgeschlossen oder gelöscht. \r\n"
                   "Filter werden z. B. bei der Benutzung von VelmarFq-Verbindungen gesetzt");

void hinweis(const QString& text)
{
    forms::MsgBox(text, forms::vbInformation, QStringLiteral("Hinweis"), mainWidget());
}

// The filter question; true for Yes.
bool clearFilterWanted()
{
    return forms::MsgBox(QStringLiteral("Das anzuzueigende Objekt ist vorhanden aber durch Filterkriterien "
                                        "ausgeschlossen.\r\nSoll der Filter gelöscht werden?"),
                         forms::vbYesNo, QString(), mainWidget()) == forms::vbYes;
}

// From the first row, forward to the row with that ID; false when there is none.
bool findFirst(const ado::RecordsetPtr& rs, int32_t id)
{
    if (rs->bof() && rs->eof())
        return false;
    rs->moveFirst();
    rs->find(QStringLiteral("ID=") + QString::number(id));
    return !rs->eof();
}

// Finds the record in rs; when a filter hides it, asks whether to clear the filters of clear and
// searches again. Returns whether rs stands on the record.
enum class Found { Yes, Missing, Kept };
Found locate(const ado::RecordsetPtr& rs, int32_t id, int16_t tabNr,
             std::initializer_list<ado::RecordsetPtr> clear)
{
    if (findFirst(rs, id))
        return Found::Yes;
    if (!modDBUtil::ObjectExists(id, tabNr))
        return Found::Missing;
    if (!clearFilterWanted())
        return Found::Kept;
    for (const ado::RecordsetPtr& r : clear)
        r->setFilter(0);
    // A record that exists but is still not found (deleted meanwhile) counts as missing.
    return findFirst(rs, id) ? Found::Yes : Found::Missing;
}

} // namespace

int32_t MoveToSchacht(int32_t lID, int32_t idTyp)
{
    ProjectCatalogue& cat = catalogue();
    const ado::RecordsetPtr schacht = cat.rs(QStringLiteral("rsUSchacht"));
    const ado::RecordsetPtr zustand = cat.rs(QStringLiteral("rsZustandSchacht"));
    const ado::RecordsetPtr inspektion = cat.rs(QStringLiteral("rsInspektionSchacht"));

    // Every way out without a manhole puts the three recordsets back as they were.
    std::array<RecordsetStatusSaver, 3> saved;
    const std::array<ado::RecordsetPtr, 3> recordsets{schacht, zustand, inspektion};
    for (size_t i = 0; i < recordsets.size(); ++i)
        saved[i].Save(recordsets[i]);
    const auto fail = [&] {
        for (size_t i = 0; i < recordsets.size(); ++i)
            saved[i].Restore(recordsets[i]);
        return -1;
    };

    try {
        const QString id = QString::number(lID);
        if (idTyp == Inspektion) {
            const Found found =
                inspektion->recordCount() > 0 ? locate(inspektion, lID, 10, {inspektion}) : Found::Missing;
            if (found == Found::Kept)
                return fail();
            if (found == Found::Missing) {
                hinweis(QStringLiteral("Schachtinspektion mit ID=") + id + kNotFoundTail);
                return fail();
            }
            lID = basic::CLng(inspektion->value(QStringLiteral("Zustand_SchachtID")));
            idTyp = Zustand;
        }
        if (idTyp == Zustand) {
            const QString runId = QString::number(lID);
            if (zustand->recordCount() == 0) {
                hinweis(QStringLiteral("SchachtZustand mit ID=") + runId + kNotFoundTail);
                return fail();
            }
            const Found found = locate(zustand, lID, 9, {zustand, schacht});
            if (found == Found::Kept)
                return fail();
            if (found == Found::Missing) {
                hinweis(QStringLiteral("SchachtZustand mit ID=") + runId +
                        QStringLiteral(" existiert (nicht) mehr in dem Projekt"));
                return fail();
            }
            lID = basic::CLng(zustand->value(QStringLiteral("USchachtID")));
        }
        const Found found = locate(schacht, lID, 8, {schacht});
        if (found == Found::Kept)
            return fail();
        if (found == Found::Missing) {
            fail();
            hinweis(QStringLiteral("Schacht mit ID=") + QString::number(lID) +
                    QStringLiteral(" existiert nicht (mehr) in dem Projekt."));
            return -1;
        }
        return basic::CLng(schacht->value(QStringLiteral("ID")));
    } catch (...) {
        // A search the recordset refuses shows nothing: the caller must not show the manhole that
        // happened to be current.
        return fail();
    }
}

} // namespace schachtlocator
