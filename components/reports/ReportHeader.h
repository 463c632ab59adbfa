#pragma once
// The report header: the settings of the current report command (logo, date, header fields), the
// project variables and the texts of the selection dialog, written into the header objects of a
// report definition. Also the component's path shortener.

#include <QObject>
#include <QString>
#include <QVariantList>

#include <cstdint>
#include <memory>

namespace report {
class Report;
}

namespace reports {

class frmReport;

// The settings values one report command works with, read from the settings object (made by its
// class identifier, loaded from the registry) through its members by name.
struct ReportSettings {
    // Read with the others; the viewers export to PDF whatever it says.
    bool BerichtExport = false;
    QVariantList KopfFelder;
    QString DatumManuell;
    bool bDatumManuell = false;
    bool BerichtsDatumAnzeigen = false;
    QString LogoDatei;
    bool LogoAnzeigen = false;

    // Makes the settings object of the class identifier, gives it the registry object and the key
    // "Einstellungen", loads it and reads its values. Errors of the load reach the caller.
    static ReportSettings load(QObject* registry);
};

// The texts of the selection dialog the header shows.
struct HeaderTexts {
    QString liegenschaft;
    QString untersuchung;
    int32_t untersuchungId = 0;
};

// Clears the header objects, then fills them: every statement that fails is skipped.
void fillHeader(int16_t kind, frmReport& window, int32_t plantType, const ReportSettings& settings,
                const HeaderTexts& texts);

// A path of no more than n characters unchanged; else its start up to three characters after
// the first backslash at position 3 or later, "..." and its end, n characters in all. ComError 5
// when the tail would be negative.
QString ShortenPath(const QString& path, int n);

} // namespace reports
