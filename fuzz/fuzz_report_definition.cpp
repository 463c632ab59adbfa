// Fuzz target: the reader of report definitions (the JSON files of the program folder's "reports")
// on any bytes, and the layout of a definition it accepts into pages.
#include "support/FuzzSupport.h"

#include "report/Report.h"
#include "report/ReportDefinition.h"

#include "com/ComError.h"

#include <QByteArray>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::initEnvironment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray json = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        report::Report r(report::Definition::parse(json, QStringLiteral("fuzz.json")));
        r.pageCount();
    } catch (const com::ComError&) {
        // no definition
    }
    return 0;
}
