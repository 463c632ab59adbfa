#include "readers/ImportRow.h"

#include "core/data/ProjectCatalogue.h"
#include "core/data/TabellenID.h"

#include "ado/Recordset.h"
#include "basic/Basic.h"

namespace exchange {

int32_t AddImportRow(const QString& datei)
{
    const ado::RecordsetPtr rs = catalogue().recordset(QStringLiteral("rsImport"));
    const int32_t id = TabellenID::instance().NextId(6);
    try {
        rs->addNew();
        rs->setValue(QStringLiteral("ID"), id);
        rs->setValue(QStringLiteral("Datei"), datei);
        rs->setValue(QStringLiteral("Datum"), basic::Now());
        rs->update();
    } catch (...) {
        if (rs->editMode() != ado::adEditNone)
            rs->cancelUpdate();
        throw;
    }
    return id;
}

} // namespace exchange
