/*
 * Film offset records take their row handling from RecordFrame; new rows start there, while a
 * film's offsets go in one SQL statement.
 */
#include "TabFilmOffset.h"

#include "core/data/ProjectCatalogue.h"

using namespace records;

TabFilmOffset::TabFilmOffset() : RecordFrame(Klasse::FilmOffset) {}

void TabFilmOffset::AddNew()
{
    StartNewRow();
}

void TabFilmOffset::DeleteOffsets(int32_t lFilmId)
{
    catalogue().connFQ()->execute(QStringLiteral("DELETE * FROM FilmOffsets WHERE FilmId =") + QString::number(lFilmId) +
                                  QStringLiteral(" "));
}
