#include "readers/IsyBau2006StReader.h"

#include "readers/ImportRow.h"

#include "isybau2006/modIsyXmlUtil.h"

#include "codes/RefTabs.h"
#include "core/app/AppInfo.h"
#include "core/windows/BasicMainWindow.h"
#include "core/windows/FQStatusBar.h"
#include "core/app/MainProgram.h"
#include "core/data/ProjectCatalogue.h"
#include "errors/ErrorLogger.h"
#include "records/TabUHaltung.h"
#include "records/TabUSchacht.h"

#include "ado/Connection.h"
#include "basic/Basic.h"
#include "com/ComError.h"
#include "forms/MsgBox.h"
#include "forms/Progress.h"

#include <cmath>
#include <exception>

namespace {

using isybau::kCrLf;

// A number in the file's form: digits with "." as the decimal separator (blanks around it allowed),
// never the user's locale.
bool parseNumber(const QString& text, double& value)
{
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value);
}

} // namespace

struct IsyBau2006StReader::Target {
    std::function<QVariant(const QString&)> value;
    std::function<void(const QString&, const QVariant&)> setValue;
    QString typ;  // "Haltung/Leitung" or "Schacht"
    QString name; // the object's name
};

IsyBau2006StReader::IsyBau2006StReader() = default;
IsyBau2006StReader::~IsyBau2006StReader() = default;

void IsyBau2006StReader::LogXmlError(int32_t number, const xml::Node& node, const QString& typ,
                                     const QString& value, const QVariant& parameters)
{
    ErrorLogger::instance().LogXmlDateiError(
        number, this, node.isNull() ? std::optional<QString>() : std::optional(node.name()), value, typ,
        parameters);
    ++m_errors;
}

int32_t IsyBau2006StReader::GetFormat(const QString& strDatei)
{
    try {
        const xml::Document doc = isybau::LoadIsybauDocument(strDatei);
        const xml::Node version = doc.first(QStringLiteral("//myns:Version"));
        if (version.isNull()) {
            forms::MsgBox(
                QStringLiteral("Die Datei verfügt über keine Versioninformationen (2013-02 oder 2006-10)"),
                forms::vbOKOnly);
            return 0;
        }
        const QString text = version.text();
        if (text == QLatin1String("2013-02"))
            return 2;
        if (text == QLatin1String("2006-10"))
            return 1;
        return 0;
    } catch (const std::exception& e) {
        forms::MsgBox(QStringLiteral("Fehler in PreRead(...)") + kCrLf + isybau::ErrorDescription(e),
                      forms::vbOKOnly);
        return 0;
    }
}

int32_t IsyBau2006StReader::PreRead(const QString& strDatei, const QString& strSchema, bool bValidate)
{
    m_errors = 0;
    try {
        const QString schema =
            bValidate ? app::ProgramFolder() + QStringLiteral("/Schema/") + strSchema : QString();
        const xml::Document doc = isybau::LoadIsybauDocument(strDatei, schema);
        if (!doc.ok()) {
            m_parseError = isybau::ParseErrorText(strDatei, doc.error());
            return -1;
        }
        if (doc.select(QStringLiteral("//myns:Admindaten")).size() != 1) {
            m_parseError = QStringLiteral("Keine Admindaten gefunden!");
            return -1;
        }
        const QList<xml::Node> kollektive =
            doc.select(QStringLiteral("//myns:Datenkollektive/myns:Kennungen/myns:Kollektiv"));
        if (kollektive.isEmpty()) {
            m_parseError = QStringLiteral("Keine Kollektive gefunden!");
            return -1;
        }
        for (const xml::Node& k : kollektive) {
            const xml::Node art = k.first(QStringLiteral("myns:Kollektivart"));
            if (art.isNull())
                throw com::ComError(91, QStringLiteral("IsyBau2006StReader"),
                                    QStringLiteral("Das Kollektiv hat keine Kollektivart."));
            double number = 0;
            if (!parseNumber(art.text(), number))
                throw com::ComError(13, QStringLiteral("IsyBau2006StReader"),
                                    QStringLiteral("Typen unverträglich"));
            if (number != 1)
                continue;
            auto entry = std::make_shared<Datenkollektiv>();
            if (entry->Init(k.first(QStringLiteral("myns:Kennung")),
                            k.first(QStringLiteral("myns:Regelwerk")),
                            k.first(QStringLiteral("myns:Kommentar"))))
                m_stammKollektion.append(entry);
        }
        return 0;
    } catch (const std::exception& e) {
        forms::MsgBox(QStringLiteral("Fehler in PreRead(...)") + kCrLf + isybau::ErrorDescription(e),
                      forms::vbOKOnly);
        return -1;
    }
}

int32_t IsyBau2006StReader::FindUntersuchungByNames(const QString& strUntersuchung,
                                                    const QString& strLiegenschaft)
{
    const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
        QStringLiteral(
            "SELECT Untersuchung.ID FROM Untersuchung INNER JOIN Liegenschaft ON Liegenschaft.ID = "
            "Untersuchung.LiegenID WHERE Untersuchung.Name = ? AND Liegenschaft.Liegenschaft = ? "
            "ORDER BY Untersuchung.ID"),
        QVariantList{strUntersuchung, strLiegenschaft});
    const int32_t id = (rs->bof() && rs->eof()) ? 0 : basic::CLng(rs->value(0));
    rs->close();
    return id;
}

int32_t IsyBau2006StReader::Read(const QString& strDatei, const QString& strStamKoll,
                                 const QString& strLiegenschaft, const QString& strUntersuchung,
                                 bool bLeereFelder, bool /*bDatenFehler*/)
{
    m_errors = 0;
    m_datei = strDatei;
    m_overwrite = bLeereFelder;
    try {
        const int32_t surveyId = FindUntersuchungByNames(strUntersuchung, strLiegenschaft);
        const xml::Document doc = isybau::LoadIsybauDocument(strDatei);
        if (!doc.ok())
            return Failed(isybau::ParseErrorText(strDatei, doc.error()));
        m_importId = exchange::AddImportRow(strDatei);
        const QList<xml::Node> kollektive =
            doc.select(QStringLiteral("//myns:Datenkollektive/myns:Stammdatenkollektiv"));
        if (kollektive.isEmpty())
            return Failed(QStringLiteral("Kein Stammdatenkollektiv gefunden!"));
        for (const xml::Node& k : kollektive) {
            const xml::Node kennung = k.first(QStringLiteral("myns:Kennung"));
            if (kennung.isNull())
                throw com::ComError(91, QStringLiteral("IsyBau2006StReader"),
                                    QStringLiteral("Das Stammdatenkollektiv hat keine Kennung."));
            if (kennung.text() == strStamKoll)
                ReadAbwTechnAnlagen(k, surveyId);
        }
        return m_errors;
    } catch (const std::exception& e) {
        const int32_t result = Failed(isybau::ErrorDescription(e));
        forms::MsgBox(QStringLiteral("Fehler in Read(...)") + kCrLf + m_parseError, forms::vbOKOnly);
        return result;
    }
}

int32_t IsyBau2006StReader::Failed(const QString& reason)
{
    m_parseError = reason;
    // The row names the file: the read failed as a whole.
    ErrorLogger::instance().LogXmlDateiError(1, this, std::nullopt, m_datei, QStringLiteral("Datei"),
                                             QVariant(reason));
    return -1;
}

void IsyBau2006StReader::ReadAbwTechnAnlagen(const xml::Node& kollektiv, int32_t surveyId)
{
    m_haltung = std::make_unique<TabUHaltung>();
    m_schacht = std::make_unique<TabUSchacht>();
    const records::FilterGuard haltungFilter(m_haltung->Recordset());
    const records::FilterGuard schachtFilter(m_schacht->Recordset());
    std::unique_ptr<forms::ProgressWindow> progress = forms::createProgressWindow(mainprogram::mainWindow());
    try {
        const QString filter = QStringLiteral("UntersuchungID = ") + QString::number(surveyId);
        m_haltung->Recordset()->setFilter(filter);
        m_schacht->Recordset()->setFilter(filter);
        const QList<xml::Node> anlagen = kollektiv.select(QStringLiteral("myns:AbwassertechnischeAnlage"));
        FQStatusBar::instance().Text(QStringLiteral("Importiere '") + m_datei + QStringLiteral("'"));
        progress->Init(QStringLiteral("Abwassertechn. Anlagen"), QString(), int32_t(anlagen.size()), 0,
                       QStringLiteral("Isybau 2006 Stammdaten Import"));
        progress->Show();
        for (const xml::Node& anlage : anlagen) {
            const xml::Node nameNode = anlage.first(QStringLiteral("myns:Objektbezeichnung"));
            const xml::Node artNode = anlage.first(QStringLiteral("myns:Objektart"));
            double art = 0;
            if (nameNode.isNull() || artNode.isNull() || !parseNumber(artNode.text(), art) ||
                art != std::floor(art))
                throw com::ComError(13, QStringLiteral("IsyBau2006StReader"),
                                    QStringLiteral("Objekt ohne gültige Objektbezeichnung oder Objektart."));
            const QString name = nameNode.text();
            if (art == 1) {
                if (m_haltung->FindByName(name))
                    ReadHaltung(anlage, name);
                else
                    LogXmlError(140, anlage, QString(), name, name);
            } else if (art == 2) {
                const xml::Node typ = anlage.first(QStringLiteral("myns:Knoten/myns:KnotenTyp"));
                double knotenTyp = -1;
                if (!typ.isNull() && parseNumber(typ.text(), knotenTyp) && knotenTyp == 0) {
                    if (m_schacht->FindByName(name))
                        ReadSchacht(anlage, name);
                    else
                        LogXmlError(139, anlage, QString(), name, name);
                }
            }
            progress->Weiter(1);
        }
    } catch (const std::exception& e) {
        const QString text = isybau::ErrorDescription(e);
        forms::MsgBox(QStringLiteral("Fehler in ReadAbwTechnAnlagen(...)") + kCrLf + text, forms::vbOKOnly);
        m_tabelle.clear();
        ErrorLogger::instance().LogImportError(this, nullptr, text, QString());
        ++m_errors;
    }
    progress->Hide();
    FQStatusBar::instance().Bereit();
}

void IsyBau2006StReader::updateObject(const std::function<void()>& update)
{
    const ado::RecordsetPtr rs =
        m_tabelle == QLatin1String("UHaltung") ? m_haltung->Recordset() : m_schacht->Recordset();
    try {
        update();
    } catch (const std::exception& e) {
        // The row's changes are dropped, so that the next object does not save them by its move.
        try {
            if (rs->editMode() != ado::adEditNone)
                rs->cancelUpdate();
        } catch (const std::exception&) {
            // nothing more to drop
        }
        ErrorLogger::instance().LogImportError(this, rs, isybau::ErrorDescription(e), m_feld);
        ++m_errors;
    }
    m_feld.clear();
}

void IsyBau2006StReader::ReadHaltung(const xml::Node& anlage, const QString& name)
{
    m_tabelle = QStringLiteral("UHaltung");
    m_datensatzId = basic::CLng(m_haltung->Value(QStringLiteral("ID")));
    Target t{[&](const QString& c) { return m_haltung->Value(c); },
             [&](const QString& c, const QVariant& v) { m_haltung->setValue(c, v); },
             QStringLiteral("Haltung/Leitung"), name};
    updateObject([&] {
        const xml::Node profil = anlage.first(QStringLiteral("myns:Kante/myns:Profil"));
        if (!profil.isNull()) {
            const xml::Node art = profil.first(QStringLiteral("myns:Profilart"));
            if (!art.isNull() && !art.text().trimmed().isEmpty()) {
                m_feld = QStringLiteral("Profilart");
                const int32_t id = GetProfilartId(art.text(), art, name);
                if (id > 0 &&
                    SetRefValue(t, QStringLiteral("ProfilartID"), id, art, QStringLiteral("Profilart"))) {
                    SetNumValue(t, QStringLiteral("Profilhoehe"),
                                profil.first(QStringLiteral("myns:Profilhoehe")),
                                QStringLiteral("Profilhoehe"));
                    SetNumValue(t, QStringLiteral("Profilbreite"),
                                profil.first(QStringLiteral("myns:Profilbreite")),
                                QStringLiteral("Profilbreite"));
                }
            }
        }
        const xml::Node kante = anlage.first(QStringLiteral("myns:Kante"));
        if (!kante.isNull()) {
            const xml::Node material = kante.first(QStringLiteral("myns:Material"));
            if (!material.isNull())
                SetRefValue(t, QStringLiteral("MaterialID"), gRefMaterial().Id(material.text()), material,
                            QStringLiteral("Material"));
            xml::Node laenge = kante.first(QStringLiteral("myns:Laenge"));
            if (laenge.isNull())
                laenge = kante.first(QStringLiteral("myns:Haltung/myns:DMPLaenge"));
            SetNumValue(t, QStringLiteral("Laenge"), laenge, QStringLiteral("Laenge"));
        }
        ReadEntwaesserungsart(t, anlage, QStringLiteral("1"));
        ReadUmweltparameter(t, anlage, {-1, 0, 1, 2, 3, 4});
        m_feld.clear();
        m_haltung->Update();
    });
}

void IsyBau2006StReader::ReadSchacht(const xml::Node& anlage, const QString& name)
{
    m_tabelle = QStringLiteral("USchacht");
    m_datensatzId = basic::CLng(m_schacht->Value(QStringLiteral("ID")));
    Target t{[&](const QString& c) { return m_schacht->Value(c); },
             [&](const QString& c, const QVariant& v) { m_schacht->setValue(c, v); },
             QStringLiteral("Schacht"), name};
    updateObject([&] {
        ReadEntwaesserungsart(t, anlage, QStringLiteral("7"));
        const xml::Node schacht = anlage.first(QStringLiteral("myns:Knoten/myns:Schacht"));
        if (!schacht.isNull())
            SetNumValue(t, QStringLiteral("Schachttiefe"), schacht.first(QStringLiteral("myns:Schachttiefe")),
                        QStringLiteral("Schachttiefe"));
        ReadUmweltparameter(t, anlage, {-1, 0, 1, 2, 3, 4, 5, 6, 7});
        m_feld.clear();
        m_schacht->Update();
    });
}

void IsyBau2006StReader::ReadEntwaesserungsart(Target& t, const xml::Node& anlage, const QString& typ)
{
    const xml::Node entw = anlage.first(QStringLiteral("myns:Entwaesserungsart"));
    if (entw.isNull())
        return;
    const QVariant id = gRefKanal().Id(entw.text());
    if (basic::IsNull(id))
        LogXmlError(142, entw, typ, t.name, entw.text());
    else
        SetRefValue(t, QStringLiteral("KanalartID"), id, entw, QStringLiteral("Entwaesserungsart"));
}

void IsyBau2006StReader::ReadUmweltparameter(Target& t, const xml::Node& anlage,
                                             const QList<int>& schutzzonen)
{
    const xml::Node umwelt = anlage.first(QStringLiteral("myns:Umweltparameter"));
    if (umwelt.isNull())
        return;
    SetListValue(t, QStringLiteral("MediumID"), umwelt.first(QStringLiteral("myns:Abwasserart")),
                 QStringLiteral("Abwasserart"), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    SetListValue(t, QStringLiteral("SchutzzoneID"), umwelt.first(QStringLiteral("myns:Wasserschutzzone")),
                 QStringLiteral("Wasserschutzzone"), schutzzonen);
    SetListValue(t, QStringLiteral("UntergrundID"), umwelt.first(QStringLiteral("myns:Bodenart")),
                 QStringLiteral("Bodenart"), {-1, 0, 1, 2, 3, 4});
    SetListValue(t, QStringLiteral("GrundwasserstandID"), umwelt.first(QStringLiteral("myns:GWabstand")),
                 QStringLiteral("GWabstand"), {-1, 0, 1, 2, 3});
}

bool IsyBau2006StReader::SetRefValue(Target& t, const QString& column, const QVariant& id,
                                     const xml::Node& element, const QString& label)
{
    if (basic::IsNull(id))
        return false;
    m_feld = label;
    const QVariant stored = t.value(column);
    if (m_overwrite) {
        if (!basic::IsNull(stored) && basic::CLng(stored) != basic::CLng(id))
            LogXmlError(136, element, t.typ, t.name, QVariantList{label, t.typ, t.name});
        t.setValue(column, basic::CLng(id));
        return true;
    }
    if (!basic::IsNull(stored))
        return false;
    t.setValue(column, basic::CLng(id));
    return true;
}

void IsyBau2006StReader::SetNumValue(Target& t, const QString& column, const xml::Node& element,
                                     const QString& label)
{
    if (element.isNull() || element.text().trimmed().isEmpty())
        return;
    m_feld = label;
    double value = 0;
    if (!parseNumber(element.text(), value)) {
        LogXmlError(1301, element, t.typ, t.name, label);
        return;
    }
    const QVariant stored = t.value(column);
    if (m_overwrite) {
        if (!basic::IsNull(stored) && basic::CDbl(stored) != value)
            LogXmlError(136, element, t.typ, t.name, QVariantList{label, t.typ, t.name});
        t.setValue(column, value);
    } else if (basic::IsNull(stored)) {
        t.setValue(column, value);
    }
}

void IsyBau2006StReader::SetListValue(Target& t, const QString& column, const xml::Node& element,
                                      const QString& label, const QList<int>& list)
{
    if (element.isNull() || element.text().trimmed().isEmpty())
        return;
    m_feld = label;
    double number = 0;
    if (!parseNumber(element.text(), number)) {
        LogXmlError(1301, element, t.typ, t.name, label);
        return;
    }
    const int value = int(basic::Round(number, 0));
    if (!list.contains(value)) {
        LogXmlError(1305, element, t.typ, t.name, label);
        return;
    }
    const QVariant stored = t.value(column);
    if (m_overwrite) {
        if (!basic::IsNull(stored) && basic::CDbl(stored) != number)
            LogXmlError(136, element, t.typ, t.name, QVariantList{label, t.typ, t.name});
        t.setValue(column, value);
    } else if (basic::IsNull(stored)) {
        t.setValue(column, value);
    }
}

int32_t IsyBau2006StReader::GetProfilartId(const QString& code, const xml::Node& element, const QString& name)
{
    const ado::RecordsetPtr rs = gRefProfil().Recordset();
    double wanted = 0;
    const bool numeric = parseNumber(code, wanted);
    if (rs && !(rs->bof() && rs->eof())) {
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            const QVariant isybau = rs->value(QStringLiteral("IsybauID"));
            if (basic::IsNull(isybau))
                continue;
            const bool equal =
                numeric ? basic::CDbl(isybau) == wanted : basic::CStr(isybau) == code.trimmed();
            if (equal)
                return basic::CLng(rs->value(QStringLiteral("ID")));
        }
    }
    LogXmlError(132, element, QStringLiteral("1"), name, QVariantList{name, code});
    return 0;
}
