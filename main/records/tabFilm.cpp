/*
 * Adds a film by import mode, looking it up by name before RecordFrame decides.
 */
#include "tabFilm.h"

using namespace records;

tabFilm::tabFilm() : RecordFrame(Klasse::Film) {}

bool tabFilm::AddNew(int32_t iTyp, const QString& strName)
{
    DiscardPendingNew();
    const bool found = FindByName(strName);
    return AddByImportMode(iTyp, found, strName);
}
