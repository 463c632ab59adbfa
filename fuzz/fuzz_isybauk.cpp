// Fuzz target: the reader of ISYBAU 96 network files (fixed-column K files) on any bytes: it
// updates the sections of a survey of the project, in both modes and character sets.
#include "support/FuzzSupport.h"

#include "readers/IsybauKReader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::openExchangeProject();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::readInput(data, size, "txt", [size](const QString& path) {
        IsybauKReader reader;
        reader.GetLiegenschaft(path);
        reader.Read(path, QStringLiteral("Kaserne Nord"), QStringLiteral("U2006"), size % 3 == 0 ? 0 : 1, false, 0,
                    size % 5 == 0, false, size % 7 != 0, size % 2 == 1);
    });
}
