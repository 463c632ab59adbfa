/*
 * Looks up film objects by name or by section and direction, and starts a new row when the lookup
 * finds none. The section lookups first fetch the lowest matching Id with a query of their own,
 * then let FindById move the shared recordset to it, so the query decides which row and the
 * recordset's filter decides whether it is reachable.
 */
#include "TabFilmObjekt.h"

#include "core/data/ProjectCatalogue.h"

#include "basic/Basic.h"
#include "com/ErrorTraps.h"

using namespace records;

TabFilmObjekt::TabFilmObjekt() : RecordFrame(Klasse::FilmObjekt) {}

bool TabFilmObjekt::FindByName(const QString& strName, int16_t /*iTyp*/)
{
    return RecordFrame::FindByName(strName);
}

bool TabFilmObjekt::FindByHaltIdAndRichtung(int32_t lUntersuchungId, int32_t lUHaltungId, const QString& strRichtung,
                                            int16_t iTyp)
{
    // The values are listed in the order in which the Par names appear in the text, the kind
    // before the direction; keep both in step.
    const ado::RecordsetPtr found = catalogue().connFQ()->execute(
        QStringLiteral("SELECT FilmObjekt.Id FROM Film INNER JOIN FilmObjekt ON Film.Id = FilmObjekt.FilmId "
                       "WHERE Film.UntersuchungID = ParUntersuchungID AND FilmObjekt.UHaltungId = ParHaltungID "
                       "AND FilmObjekt.Typ = ParTyp AND FilmObjekt.InspRichtung = ParRichtung "
                       "ORDER BY FilmObjekt.Id"),
        QVariantList{lUntersuchungId, lUHaltungId, int(iTyp), strRichtung});
    if (found->bof() && found->eof())
        return false;
    return FindById(basic::CLng(found->value(QStringLiteral("Id"))));
}

void TabFilmObjekt::AddNewHaltung(int32_t lHaltId, const QString& strURichtung)
{
    if (!FindByHaltId(lHaltId, strURichtung))
        StartNewRow();
}

bool TabFilmObjekt::FindByHaltId(int32_t lHaltId, const QString& strURichtung)
{
    // Declared outside the try so that the cleanup below can close it after an error as well.
    ado::RecordsetPtr found;
    bool result = false;
    try {
        found = rs().activeConnection()->execute(
            QStringLiteral("SELECT Id FROM FilmObjekt WHERE FilmId = ParFilmID AND UHaltungId = ParHaltungID "
                           "AND InspRichtung = ParRichtung ORDER BY Id"),
            QVariantList{ParentId(), lHaltId, strURichtung});
        if (!(found->bof() && found->eof()))
            result = FindById(basic::CLng(found->value(QStringLiteral("Id"))));
    } catch (...) {
        result = false;
    }
    com::IgnoreComError([&] {
        if (found && found->isOpen())
            found->close(); // a temporary recordset: a failed close changes nothing
    });
    return result;
}

void TabFilmObjekt::AddNew(const QString& strName, int16_t iTyp, int32_t /*lImportID*/)
{
    // When the name is found, that row is current and the caller's values go into it.
    if (!FindByName(strName, iTyp))
        StartNewRow();
}
