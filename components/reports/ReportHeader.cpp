#include "ReportHeader.h"

#include "frmReport.h"
#include "ReportCatalogue.h"
#include "SQLBuilder.h"

#include "basic/Basic.h"
#include "com/ClassTable.h"
#include "com/ComError.h"
#include "report/Report.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>

#include <exception>

// FQ_PROGRAM_VERSION: the program's version, "major.minor", given by the build.

namespace reports {

namespace {

const QString kSettingsClassId = QStringLiteral("{0D1D806A-6054-4A68-99DD-1FFA02026A15}");
const QString kCopyRight = QStringLiteral("© zeph GmbH – erstellt mit FQ");

// Runs one statement of the header step; a failure leaves that object as it was.
template <class F> void attempt(F&& statement)
{
    try {
        statement();
    } catch (const std::exception&) {
    }
}

// Keys are stored in lower case, so lookups must use lower case too, as in "projektort". Of two
// rows that differ only in case, the later one wins. After a failure the map holds the rows read
// so far, and a missing name gives an empty text.
QHash<QString, QString> projectVariables()
{
    QHash<QString, QString> values;
    attempt([&] {
        const ado::RecordsetPtr rs =
            catalogueConnection()->execute(QStringLiteral("Select Variable AS Name, Wert FROM Variablen"));
        for (; rs && !rs->eof(); rs->moveNext())
            values.insert(rs->value(0).toString().toLower(), rs->value(1).toString());
    });
    return values;
}

QString formatDate(const QDateTime& when)
{
    return QLocale(QLocale::German, QLocale::Germany).toString(when.date(), QStringLiteral("dd. MMMM  yyyy"));
}

} // namespace

ReportSettings ReportSettings::load(QObject* registry)
{
    std::unique_ptr<QObject> obj = com::CreateOwnedObject(kSettingsClassId);
    obj->setProperty("RegistryObject", QVariant::fromValue(registry));
    obj->setProperty("RegistryKey", QStringLiteral("Einstellungen"));
    bool loaded = false;
    QMetaObject::invokeMethod(obj.get(), "LoadFromRegistry", Q_RETURN_ARG(bool, loaded));
    // The values are copied because obj is destroyed on return. A property the object does not
    // have reads as an invalid QVariant, which converts to false, an empty text or an empty list.
    ReportSettings s;
    s.BerichtExport = obj->property("BerichtExport").toBool();
    s.KopfFelder = obj->property("KopfFelder").toList();
    s.DatumManuell = obj->property("DatumManuell").toString();
    s.bDatumManuell = obj->property("bDatumManuell").toBool();
    s.BerichtsDatumAnzeigen = obj->property("BerichtsDatumAnzeigen").toBool();
    s.LogoDatei = obj->property("LogoDatei").toString();
    s.LogoAnzeigen = obj->property("LogoAnzeigen").toBool();
    return s;
}

QString ShortenPath(const QString& path, int n)
{
    if (path.size() <= n)
        return path;
    // With n = 25, "C:\Projekte\Kanal\Daten\Bestand.mdb" (35 characters) gives i = 3 and tail = 25
    // - 3 - 6 = 16, where 6 covers the three characters kept after the backslash and the three
    // dots. The result is "C:\Pro...aten\Bestand.mdb", 6 + 3 + 16 = 25 characters. Without a
    // matching backslash i stays 0.
    int i = 0;
    for (int from = 0; from < path.size(); ++from) {
        if (path[from] != QLatin1Char('\\'))
            continue;
        // Passes over the two backslashes that open a network path, at indexes 0 and 1, so the
        // server name is kept whole.
        if (from + 1 >= 3) {
            i = from + 1;
            break;
        }
    }
    const int tail = n - i - 6;
    if (tail < 0)
        throw com::vbError(com::vberr::InvalidCall, QStringLiteral("ShortenPath"));
    return path.left(i + 3) + QStringLiteral("...") + path.right(tail);
}

void fillHeader(int16_t kind, frmReport& window, int32_t plantType, const ReportSettings& settings,
                const HeaderTexts& texts)
{
    report::Report& r = window.report();
    attempt([&] { window.reportTitle = ReportTitel(kind, plantType); });
    const QHash<QString, QString> vars = projectVariables();
    window.strLogoFile.clear();
    window.strImgFile.clear();
    // A field that KopfFelder does not name would otherwise keep the text of the definition.
    // Labels are not touched here; set makes a label visible together with its field.
    for (const char* name : {"txtFirma", "txtStrasse", "txtPLZOrt", "txtProgrammName", "txtDBName",
                             "txtProgrammVersion", "txtDat", "txtReportTitel", "txtEmil", "txtFax",
                             "txtTelefon", "txtLiegenschaft", "txtUntersuchung"}) {
        const QString object = QString::fromLatin1(name);
        attempt([&] {
            r.SetText(object, object == QLatin1String("txtStrasse") ? QStringLiteral(" ") : QString());
        });
    }
    const auto set = [&](const char* object, const QString& text, const char* label = nullptr) {
        attempt([&] { r.SetText(QString::fromLatin1(object), text); });
        if (label)
            attempt([&] { r.setSuppress(QString::fromLatin1(label), false); });
    };
    for (const QVariant& item : settings.KopfFelder) {
        switch (item.toInt()) {
        case 0:
            set("txtFirma", vars.value(QStringLiteral("projektfirma")));
            break;
        case 1:
            set("txtStrasse", vars.value(QStringLiteral("projektstrasse")));
            break;
        case 2:
            set("txtPLZOrt", vars.value(QStringLiteral("projektplz")) + QLatin1Char(' ') +
                                 vars.value(QStringLiteral("projektort")));
            break;
        case 3:
            set("txtProgrammName", QStringLiteral("FQ"));
            break;
        case 4:
            set("txtProgrammVersion", QStringLiteral(FQ_PROGRAM_VERSION));
            break;
        case 5:
            // The arguments are evaluated before set is entered, so its own attempts cannot catch
            // an error of ShortenPath. The outer attempt does, and text and label then stay as
            // they were.
            attempt(
                [&] { set("txtDBName", ShortenPath(catalogueConnection()->dataSource(), 25), "lblDatei"); });
            break;
        case 6:
            set("txtReportTitel", ReportTitel(kind, plantType));
            break;
        case 7:
            set("txtTelefon", vars.value(QStringLiteral("telefon")), "lblTel");
            break;
        case 8:
            set("txtFax", vars.value(QStringLiteral("fax")), "lblFax");
            break;
        case 9:
            set("txtEmil", vars.value(QStringLiteral("email")), "lblEmail");
            break;
        // A report of no survey (the error report) has no property or survey to show.
        case 10:
            if (!texts.liegenschaft.isEmpty())
                set("txtLiegenschaft", texts.liegenschaft, "lblLiegenschaft");
            break;
        case 11:
            if (!texts.untersuchung.isEmpty())
                set("txtUntersuchung",
                    texts.untersuchung + QStringLiteral(" (") + UntersuchungsVersion(texts.untersuchungId) +
                        QLatin1Char(')'),
                    "lblUntersuchung");
            break;
        default:
            break;
        }
    }
    // A manual text that is no date is printed as typed. If the conversion throws, txtDat stays
    // empty from the loop above.
    attempt([&] {
        if (!settings.BerichtsDatumAnzeigen) {
            r.SetText(QStringLiteral("txtDat"), QString());
            return;
        }
        if (settings.bDatumManuell)
            r.SetText(QStringLiteral("txtDat"), basic::IsDate(settings.DatumManuell)
                                                    ? formatDate(basic::CDate(settings.DatumManuell))
                                                    : settings.DatumManuell);
        else
            r.SetText(QStringLiteral("txtDat"), formatDate(QDateTime::currentDateTime()));
    });
    window.strImgFile = settings.LogoAnzeigen ? settings.LogoDatei : QString();
    attempt([&] { r.SetText(QStringLiteral("txtCopyRight"), kCopyRight); });
}

} // namespace reports
