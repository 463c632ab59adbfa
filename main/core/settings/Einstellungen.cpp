/*
 * Keeps the program's options in members and carries them to and from text values through the
 * shared registry object. The constructor fixes the order the rest relies on: a first read, the
 * component objects, their registry key, the defaults, then Load. Every value passes through
 * readText or writeText, which turn a missing registry object or an exception into False, so one
 * bad value does not stop the others. The component objects are reached by member name through
 * callBoolean, and a null one counts as absent. The destructor saves before it lets go of the
 * objects Save calls.
 */
#include "core/settings/Einstellungen.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "com/Dispatch.h"
#include "errors/EinstellungenPruefung.h"
#include "forms/MsgBox.h"
#include "zephregistry/SettingsText.h"
#include "zephregistry/ZephRegistry.h"

#include <exception>

namespace {

const QString kKey = QStringLiteral("Einstellungen");

QString boolText(bool value)
{
    // Written as -1 or 0; Load turns the text back with basic::CBool.
    return QString::number(value ? -1 : 0);
}

// Runs one step of loading; a stored text that cannot be converted leaves its member as it is.
template <class Fn> void tryConvert(Fn&& fn)
{
    // The conversion inside fn runs before the assignment, so an exception from it leaves the
    // member untouched. It ends here, and Load goes on with the next value.
    try {
        fn();
    } catch (const com::ComError&) {
    } catch (const std::exception&) {
    }
}

QString errorDescription(const std::exception& e)
{
    // A ComError carries its own description; any other exception has only what(), taken as text
    // in the local 8-bit encoding.
    if (const auto* com = dynamic_cast<const com::ComError*>(&e))
        return com->description();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

void ReportUnsavedSettings(ZephRegistry& registry)
{
    // Callers may ask after every save: an empty text means there is nothing new to tell, and no
    // box appears.
    const QString failure = registry.TakeUntoldWriteFailure();
    if (failure.isEmpty())
        return;
    forms::MsgBox(QStringLiteral("Die Einstellungen konnten nicht gespeichert werden.\r\n") + failure,
                  forms::vbExclamation, QStringLiteral("Fehler"));
}

Einstellungen::Einstellungen(std::shared_ptr<ZephRegistry> registry) : m_registry(std::move(registry))
{
    // The first read of the per-user settings: a damaged file is moved aside by this read, so its
    // failure is kept here and not lost in a component's own read.
    QString probe;
    readText(kFirstTimeOpen, probe);
    // The components get the registry object while they are made, but their key only in the loop
    // below; nothing may ask them to load before both are set.
    m_grafik = createComponentSettings(HaltungsgrafikClassId, QStringLiteral("FqHaltungsgrafik"));
    m_bericht = createComponentSettings(BerichtClassId, QStringLiteral("FqBericht"));
    // The check switches work on a reference to the registry object, so without one they are not
    // made. Prufeinstellungen() then returns null, as it does when their constructor throws.
    if (m_registry) {
        try {
            m_pruefungen = std::make_unique<EinstellungenPruefung>(*m_registry);
        } catch (const std::exception&) {
            m_pruefungen.reset();
        }
    }
    // The key must be put before Load calls LoadFromRegistry. The report settings append their own
    // part to it, so "Einstellungen" becomes "Einstellungen\Berichte". A component that rejects
    // the key is kept all the same.
    for (const com::ObjectPtr& component : {m_bericht, m_grafik}) {
        if (!component)
            continue;
        try {
            com::Dispatch(component).put(QStringLiteral("RegistryKey"), RegistryBaseKey());
        } catch (const std::exception&) {
        }
    }
    // The defaults must come before Load, because a value that is not stored or not convertible
    // mostly keeps what its member holds.
    setDefaults();
    try {
        Load();
    } catch (const std::exception&) {
        // Load traps its own failures value by value; whatever is left keeps its default.
    }
}

Einstellungen::~Einstellungen()
{
    // An exception must not leave a destructor. Save has to come first, since it still calls the
    // two components and the check switches.
    try {
        Save();
    } catch (const std::exception&) {
    }
    // The components were handed a plain pointer to the registry object and the switches a
    // reference, so they are released while m_registry still holds it.
    m_grafik.reset();
    m_bericht.reset();
    m_pruefungen.reset();
}

com::ObjectPtr Einstellungen::createComponentSettings(const char* classId, const QString& moduleName)
{
    try {
        com::ObjectPtr object = com::CreateObject(QString::fromLatin1(classId));
        // The variant must hold a QObject pointer, the type of the RegistryObject property, hence
        // the cast. An exception here also ends in the box and a null result, even though the
        // object itself was made.
        com::Dispatch(object).put(QStringLiteral("RegistryObject"),
                                  QVariant::fromValue(static_cast<QObject*>(m_registry.get())));
        return object;
    } catch (const std::exception& e) {
        forms::MsgBox(QStringLiteral("Fehler beim Initialisieren des Moduls ") + moduleName +
                          QStringLiteral("\r\n") + errorDescription(e),
                      forms::vbOKOnly, QString());
        return nullptr;
    }
}

// Sets the eleven stored values only; the last import and export are not stored and stay as they
// are.
void Einstellungen::setDefaults()
{
    m_dialogPruefung = 2;
    m_compact = true;
    m_loeschNachfrage = true;
    m_lPruefNachImp = 1;
    m_bgErrColor = kDefaultBGErrColor;
    m_fgErrColor = kDefaultFGErrColor;
    m_firstTimeOpen = true;
    m_loescheDFehlerNie = false;
    m_loescheBeiEnde = false;
    m_loeschDialog = false;
    m_projektDir.clear();
}

QString Einstellungen::RegistryBaseKey() const
{
    return kKey;
}

void Einstellungen::setDialogPruefung(int16_t value)
{
    // Load passes the stored number through here too, so a stored 7 becomes 1 and not the default
    // 2.
    m_dialogPruefung = (value >= 0 && value <= 2) ? value : int16_t(1);
}

bool Einstellungen::readText(const char* name, QString& text) const
{
    if (!m_registry)
        return false;
    try {
        // False covers three cases the callers treat alike: no registry object, nothing stored,
        // and a failed read. Only the failed read leaves a trace, in m_readFailure, where the
        // first message wins over later ones.
        return m_registry->UserGetKeyValue(kKey, QString::fromLatin1(name), text);
    } catch (const std::exception& e) {
        // An unreadable settings file reads as nothing stored; its failure is kept for the report.
        if (m_readFailure.isEmpty())
            m_readFailure = errorDescription(e);
        return false;
    }
}

bool Einstellungen::writeText(const char* name, const QString& text) const
{
    if (!m_registry)
        return false;
    try {
        return m_registry->UserUpdateKey(kKey, QString::fromLatin1(name), text);
    } catch (const std::exception&) {
        return false;
    }
}

// Serves loading, where True means values were found, and saving, where True means success. False
// can therefore also mean that the object is null or that the call threw.
bool Einstellungen::callBoolean(const com::ObjectPtr& object, const char* member)
{
    if (!object)
        return false;
    try {
        return com::Dispatch(object).call(QString::fromLatin1(member)).toBool();
    } catch (const std::exception&) {
        return false; // one component's failure does not stop the others
    }
}

bool Einstellungen::Load()
{
    // One buffer serves all reads; it is used only after readText returned True, so the text of an
    // earlier value is never taken for a later one.
    QString text;
    // A number outside its range reads as unreadable: the value keeps what it holds.
    if (readText(kDialogPruefung, text))
        tryConvert([&] { setDialogPruefung(basic::CInt(text)); });
    // For the colours and PruefNachImport a value that is not stored sets the default again, while
    // a stored text that is rejected keeps the member. On a second Load a colour changed since
    // then falls back to its default if nothing is stored, whereas Compact would keep its changed
    // value.
    if (readText(kBGErrColor, text)) {
        if (const auto colour = settingstext::toColour(text))
            m_bgErrColor = *colour;
    } else {
        m_bgErrColor = kDefaultBGErrColor;
    }
    if (readText(kFGErrColor, text)) {
        if (const auto colour = settingstext::toColour(text))
            m_fgErrColor = *colour;
    } else {
        m_fgErrColor = kDefaultFGErrColor;
    }
    if (readText(kCompact, text))
        tryConvert([&] { setCompact(basic::CBool(text)); });
    if (readText(kPruefNachImport, text)) {
        // Takes whole numbers from 0 to 2: "2" is stored in the member, "3" leaves it as it was.
        if (const auto value = settingstext::toWhole(text, 0, 2))
            m_lPruefNachImp = *value;
    } else {
        m_lPruefNachImp = 1;
    }
    if (readText(kLoeschNachfrage, text))
        tryConvert([&] { setLoeschNachfrage(basic::CBool(text)); });
    if (readText(kLoeschDialog, text))
        tryConvert([&] { m_loeschDialog = basic::CBool(text); });
    if (readText(kLoescheBeiEnde, text))
        tryConvert([&] { m_loescheBeiEnde = basic::CBool(text); });
    if (readText(kFirstTimeOpen, text))
        tryConvert([&] { m_firstTimeOpen = basic::CBool(text); });
    if (readText(kLoescheDFehlerNie, text))
        tryConvert([&] { m_loescheDFehlerNie = basic::CBool(text); });
    const bool projektDirStored = readText(kProjektDir, text);
    if (projektDirStored)
        m_projektDir = text;

    // Both results are fetched before they are combined; calls placed directly in the || below
    // would be skipped once an earlier operand was True, and that component would not load.
    const bool grafikFound = callBoolean(m_grafik, "LoadFromRegistry");
    const bool berichtFound = callBoolean(m_bericht, "LoadFromRegistry");
    return projektDirStored || grafikFound || berichtFound;
}

bool Einstellungen::Save()
{
    // The &= operator evaluates its right side even when ok is already False, so a failed write
    // lowers the result but the remaining values are still written. Replacing it with && would
    // stop at the first failure.
    bool ok = true;
    ok &= writeText(kDialogPruefung, QString::number(m_dialogPruefung));
    ok &= writeText(kBGErrColor, QString::number(m_bgErrColor));
    ok &= writeText(kFGErrColor, QString::number(m_fgErrColor));
    ok &= writeText(kCompact, boolText(m_compact));
    ok &= writeText(kLoeschNachfrage, boolText(m_loeschNachfrage));
    ok &= writeText(kLoeschDialog, boolText(m_loeschDialog));
    ok &= writeText(kLoescheBeiEnde, boolText(m_loescheBeiEnde));
    ok &= writeText(kLoescheDFehlerNie, boolText(m_loescheDFehlerNie));
    ok &= writeText(kProjektDir, m_projektDir);
    // The flag is stored as it is, not negated: True gives "-1" under "NichtErsterStart".
    ok &= writeText(kFirstTimeOpen, boolText(m_firstTimeOpen));
    ok &= writeText(kPruefNachImport, QString::number(m_lPruefNachImp));

    // The null test belongs here because callBoolean answers False for a null object; without it,
    // a component that could not be made would turn every save into a failure.
    if (m_bericht)
        ok &= callBoolean(m_bericht, "SaveToRegistry");
    if (m_grafik)
        ok &= callBoolean(m_grafik, "SaveToRegistry");
    if (m_pruefungen) {
        try {
            ok &= m_pruefungen->Save();
        } catch (const std::exception&) {
            ok = false;
        }
    }
    // Asked once after all writes, so several failed values lead to one box. Without a registry
    // object the result is False and no box appears.
    if (m_registry)
        ReportUnsavedSettings(*m_registry);
    return ok;
}
