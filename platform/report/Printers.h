#pragma once
// The printers the program prints on: the printers installed on the system, the one the user chose
// in the print set-up (Datei > Druckereinrichtung, kept while the program runs), and the printer a
// job without a printer of its own goes to. Without any printer installed reports are offered as
// PDF files instead.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace report {

// The printers installed and the system's default printer (empty: none).
struct InstalledPrinters {
    QStringList names;
    QString defaultName;
};

InstalledPrinters installedPrinters();
// Replaces the lookup of the installed printers (tests); an empty function restores the system's.
void setPrinterLookup(std::function<InstalledPrinters()> lookup);

// The printer chosen in the print set-up; an empty name stands for the output into a PDF file.
// Forgetting the choice returns to the system's printers.
QString chosenPrinter();
void setChosenPrinter(const QString& name);
void forgetChosenPrinter();
// The PDF file named in the print set-up when it chose the output into a PDF file (empty: none):
// a print without a printer proposes it when it asks for its file. Choosing a printer, or
// forgetting the choice, forgets the file.
QString chosenPdfFile();
void setChosenPdfFile(const QString& file);

// The text of a print dialog that prints into the PDF file of the print set-up: "In PDF-Datei drucken: "
// and the file; empty while the set-up chose no PDF file.
QString chosenPdfTarget();

// The box after a PDF file was written (a print into a file, an export): "Die PDF-Datei wurde
// gespeichert:", a line break and the file (title "Info", information icon), over owner.
void TellPdfWritten(const QString& path, QWidget* owner);

// The printer of a job that names none: the printer chosen in the print set-up while it is
// installed, else the system's default printer, else the first printer installed; empty when no
// printer is installed.
QString defaultPrinterName();

// The print set-up dialog ("Druckereinrichtung") over owner: the user chooses the printer and its
// properties, or the output into a PDF file and its name; OK keeps what was chosen, Abbrechen
// changes nothing. True after OK.
bool ShowPrintSetup(QWidget* owner);

} // namespace report
