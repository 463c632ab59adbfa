// Fuzz target: the import of film data (ZF files) on any bytes: the surveys of the file, then the
// import of the films of its first survey into a survey of the project.
#include "support/FuzzSupport.h"

#include "readers/IsybauZfImport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::openExchangeProject();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::readInput(data, size, "xml", [](const QString& path) {
        IsybauZfImport list;
        if (list.PreRead(path) != 0 || list.UntersCollection().isEmpty())
            return;
        IsybauZfImport reader;
        reader.Read(path, QStringLiteral("Kaserne Nord"), QStringLiteral("U2006"), list.UntersCollection().first());
    });
}
