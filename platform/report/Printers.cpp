/*
 * Decides which printer a job without its own goes to, and runs the dialog in which the user
 * chooses one. The choice lives in two function-local statics shared by the whole program: an
 * optional printer name and a PDF file name. The dialog starts from defaultPrinterName(), and
 * after OK it stores its result through the same setters other code uses.
 */
#include "Printers.h"

#include "forms/MsgBox.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

#include <optional>

namespace report {

namespace {

std::function<InstalledPrinters()>& lookup()
{
    static std::function<InstalledPrinters()> f;
    return f;
}

// The choice of the print set-up: unset while the user has chosen nothing; an empty name when the
// user chose the output into a PDF file.
std::optional<QString>& chosen()
{
    static std::optional<QString> name;
    return name;
}

QString& chosenFile()
{
    static QString file;
    return file;
}

} // namespace

InstalledPrinters installedPrinters()
{
    if (lookup())
        return lookup()();
    InstalledPrinters printers;
    printers.names = QPrinterInfo::availablePrinterNames();
    printers.defaultName = QPrinterInfo::defaultPrinterName();
    return printers;
}

void setPrinterLookup(std::function<InstalledPrinters()> f)
{
    lookup() = std::move(f);
}

QString chosenPrinter()
{
    // No choice and the choice of a PDF file both come back as an empty name; only chosen() itself
    // tells them apart.
    return chosen().value_or(QString());
}

void setChosenPrinter(const QString& name)
{
    chosen() = name;
    // An empty name leaves the file alone, since it stands for the output into that file.
    if (!name.isEmpty())
        chosenFile().clear();
}

void forgetChosenPrinter()
{
    chosen().reset();
    chosenFile().clear();
}

QString chosenPdfFile()
{
    return chosenFile();
}

void setChosenPdfFile(const QString& file)
{
    chosenFile() = file;
}

QString chosenPdfTarget()
{
    const QString file = chosenPdfFile();
    return file.isEmpty() ? QString() : QStringLiteral("In PDF-Datei drucken: ") + QDir::toNativeSeparators(file);
}

void TellPdfWritten(const QString& path, QWidget* owner)
{
    forms::MsgBox(QStringLiteral("Die PDF-Datei wurde gespeichert:\n") + QDir::toNativeSeparators(path),
                  forms::vbInformation, QStringLiteral("Info"), owner);
}

QString defaultPrinterName()
{
    const InstalledPrinters printers = installedPrinters();
    if (chosen()) {
        // The PDF choice ends the search here, or the system's default printer would override it.
        if (chosen()->isEmpty())
            return QString();
        // A chosen printer that is no longer installed is passed over but not forgotten, so it
        // counts again once it is back in the list.
        if (printers.names.contains(*chosen()))
            return *chosen();
    }
    if (!printers.defaultName.isEmpty())
        return printers.defaultName;
    // value(0) gives an empty name for an empty list.
    return printers.names.value(0);
}

bool ShowPrintSetup(QWidget* owner)
{
    QPrinter printer;
    const QString current = defaultPrinterName();
    if (!current.isEmpty()) {
        printer.setPrinterName(current);
    } else {
        // An empty name means that PDF was chosen or that no printer is installed; either way the
        // dialog starts on file output.
        printer.setOutputFormat(QPrinter::PdfFormat);
        if (!chosenFile().isEmpty())
            printer.setOutputFileName(chosenFile());
    }
    QPrintDialog dialog(&printer, owner);
    dialog.setWindowTitle(QStringLiteral("Druckereinrichtung"));
    // A set-up chooses the printer and its properties; what to print is asked when printing.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
            ok->setText(QStringLiteral("OK"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (printer.outputFormat() == QPrinter::NativeFormat) {
        setChosenPrinter(printer.printerName());
    } else {
        setChosenPrinter(QString());
        setChosenPdfFile(printer.outputFileName());
    }
    return true;
}

} // namespace report
