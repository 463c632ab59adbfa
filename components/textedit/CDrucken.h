#pragma once
// Printing of the editor's text, page by page: a page is a section of the text between form
// feeds, numbered from 1. The print dialog chooses all pages or a range and the number of copies.
// The fuller build lays each page out into the margins of the editor settings and labels it
// "Seite " and its number in the bottom margin; the older build prints each section over the
// printable area without a label and skips blank sections. A section longer than one sheet goes
// on over further sheets (labelled with the same number).
//
// One print command is one print job; the printer is the current printer of the printer service,
// which tests replace by one that writes a PDF file.

#include "EditBuild.h"

#include <QString>

#include <cstdint>

class QPrinter;
class QWidget;

namespace textedit {

class frmEdit;

// The current printer and its set-up dialog.
class PrinterService {
public:
    virtual ~PrinterService() = default;
    // The current printer; throws com::ComError when there is none.
    virtual QPrinter& printer() = 0;
    // The printer's device name as the print dialog shows it.
    virtual QString deviceName() = 0;
    // The printer set-up dialog over `owner`.
    virtual void setup(QWidget* owner) = 0;
};

// Installs a printer service (nullptr: the system's printers) and returns the one installed before.
PrinterService* setPrinterService(PrinterService* service);
PrinterService& printerService();

class CDrucken {
public:
    explicit CDrucken(Build build) : m_build(build) {}

    // Shows the print dialog and prints the editor's text as it says; failures are reported in a
    // message box. The editor's selection is the same afterwards.
    void drucken(frmEdit& editor, const QString& strFile);

private:
    Build m_build;
    int m_savedStart = 0;
    int m_savedLength = 0;
};

} // namespace textedit
