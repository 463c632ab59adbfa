#pragma once
// What the fuzz targets share: the environment of the test programs (a private home and settings,
// a headless application, Qt's messages silenced), the project the readers import into, and the
// run of one input as a file.
//
//     extern "C" int LLVMFuzzerInitialize(int*, char***) { fuzz::openExchangeProject(); return 0; }
//     extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
//     {
//         return fuzz::readInput(data, size, "txt", [&](const QString& path) { ...reader on path... });
//     }
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace fuzz {

// The environment of the test programs and a headless application object (made once).
void initEnvironment();

// The project of the exchange tests (a copy of the template with the rows of
// tests/fixtures/exchange/project.sql: the properties "Kaserne Nord" with the surveys "U2006" and
// "U2001", and "Depot Süd"; sections, manholes, films), opened as the program opens it, without the
// check after an import (the readers' own work is fuzzed). Message boxes answer with their default
// button.
void openExchangeProject();

// Writes the input into the file input.<suffix> of the temporary folder and runs read on its path;
// a com::ComError that leaves read (the open error a reader raises) is taken as the reader's
// answer. Afterwards the message boxes of the input are forgotten and, every few hundred inputs,
// the project is made anew, so that it stays small whatever the inputs wrote. Returns 0.
int readInput(const uint8_t* data, size_t size, const char* suffix, const std::function<void(const QString&)>& read);

} // namespace fuzz
