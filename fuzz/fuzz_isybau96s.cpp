// Fuzz target: the reader of ISYBAU 96/2001 manhole files (fixed-column S files) on any bytes, as
// the import command runs it, in both character sets.
#include "support/FuzzSupport.h"

#include "readers/Isybau96SReader.h"
#include "records/RecordFrame.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::openExchangeProject();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::readInput(data, size, "txt", [size](const QString& path) {
        Isybau96SReader reader;
        reader.GetLiegenschaft(path);
        reader.Read(path, QString(), QStringLiteral("U2003"), fqNewOrUpdate, false, 0, size % 3 == 0, true, true,
                    size % 2 == 1);
    });
}
