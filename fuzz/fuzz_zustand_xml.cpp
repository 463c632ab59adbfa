// Fuzz target: the reader of ISYBAU 2006/2013 condition-data files on any bytes, as the import
// dialog and the import command run it: the format, the list of collectives and orders (now and
// then against the schema of the format), then the import of the first order of each collective
// listed.
#include "support/FuzzSupport.h"

#include "isybau2006/Datenkollektiv.h"
#include "readers/IsyBau2006ZustReader.h"
#include "records/RecordFrame.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::openExchangeProject();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::readInput(data, size, "xml", [size](const QString& path) {
        IsyBau2006ZustReader list;
        const bool format2013 = list.GetFormat(path) == 2;
        if (list.PreRead(path, format2013 ? QStringLiteral("1302-metadaten.xsd") : QStringLiteral("0610-metadaten.xsd"),
                         size % 16 == 0) != 0)
            return;
        int reads = 0;
        for (const auto& kollektiv : list.ZustandKollektion()) {
            if (kollektiv->Auftraege().isEmpty() || ++reads > 2)
                continue;
            IsyBau2006ZustReader reader;
            reader.Read(path, kollektiv->Kennung(), kollektiv->Auftraege().first()->Auftragsbezng(),
                        QStringLiteral("Kaserne Nord"), QStringLiteral("U2006"), size % 2 == 0, false,
                        size % 3 == 0 ? fqUpdate : fqNewOrUpdate);
        }
    });
}
