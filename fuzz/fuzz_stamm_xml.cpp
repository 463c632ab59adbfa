// Fuzz target: the reader of the master data of ISYBAU 2006/2013 files on any bytes, as the
// import dialog and the import command run it: the format, the list of master-data collectives,
// then the update of the sections and manholes of a survey from the first collective listed.
#include "support/FuzzSupport.h"

#include "isybau2006/Datenkollektiv.h"
#include "readers/IsyBau2006StReader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::openExchangeProject();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::readInput(data, size, "xml", [size](const QString& path) {
        IsyBau2006StReader list;
        const bool format2013 = list.GetFormat(path) == 2;
        if (list.PreRead(path, format2013 ? QStringLiteral("1302-metadaten.xsd") : QStringLiteral("0610-metadaten.xsd"),
                         size % 16 == 0) != 0 ||
            list.StammKollektion().isEmpty())
            return;
        IsyBau2006StReader reader;
        reader.Read(path, list.StammKollektion().first()->Kennung(), QStringLiteral("Kaserne Nord"),
                    QStringLiteral("U2006"), size % 2 == 0, false);
    });
}
