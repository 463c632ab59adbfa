#pragma once
// The program's settings object: the program-wide options the settings dialog edits (checks while
// editing and after an import, purging the error log, compacting, confirmation before deleting,
// the colours of fields in error, the default project folder), the last import and export chosen
// from the menus (kept only while the program runs), and three further settings objects it owns:
// the section graphic component's settings, the report component's settings and the check
// switches.
//
// All values lie per user in the key "Einstellungen" below the program key, as text: numbers as
// decimal text, Booleans as "-1" and "0". The object loads everything when it is made and writes
// everything back when it ends (and on Save); settings that cannot be stored are told to the user.
//
// Every value starts at its own default; loading replaces each value that is stored, readable and
// within its range (PruefNachImport 0 to 2, the colours 0 to &HFFFFFF) and leaves every other at
// what it holds, so one stored value never switches the defaults of
// the others off. Defaults: DialogPruefung 2, Compact True, LoeschNachfrage True, PruefNachImport
// 1, DialogBGErrColor &HFFFF (yellow), DialogFGErrColor 0 (black), FirstTimeOpen True, the other
// Booleans False, ProjektDir empty.
//
// A settings file that cannot be read is found by the first read, before the component settings
// objects and the check switches read theirs: the settings store moves a damaged file aside and
// every value keeps its default. ReadFailure() then holds the store's message, for the start of
// the program to report.
//
// The component settings objects are made by their class identifiers and reached by member name
// (RegistryObject, RegistryKey, LoadFromRegistry, SaveToRegistry). One that cannot be made is
// reported once ("Fehler beim Initialisieren des Moduls FqHaltungsgrafik" or "... FqBericht", a
// line break and the error's description) and the program goes on without it.

#include "com/ClassTable.h"

#include <QString>

#include <cstdint>
#include <memory>

class EinstellungenPruefung;
class ZephRegistry;

// Tells the user, in one box (exclamation, title "Fehler"), that settings could not be stored and
// why, when a write of the registry object failed since: "Die Einstellungen konnten nicht
// gespeichert werden.", a line break and the settings store's message. A failure that has been
// told once (a full disk fails every write alike) is not told again. The settings file stays as it
// was (the store replaces it only by a complete new one).
void ReportUnsavedSettings(ZephRegistry& registry);

class Einstellungen {
public:
    // Class identifiers of the component settings objects.
    static constexpr const char* HaltungsgrafikClassId = "{334DBDA1-E358-4A02-B706-EA3C625909E9}";
    static constexpr const char* BerichtClassId = "{0D1D806A-6054-4A68-99DD-1FFA02026A15}";

    // Registry value names below RegistryBaseKey().
    static constexpr const char* kDialogPruefung = "DialogPruefung";
    static constexpr const char* kBGErrColor = "Fehler-Hintergrundfarbe";
    static constexpr const char* kFGErrColor = "Fehler-Vordergrundfarbe";
    static constexpr const char* kCompact = "Compact";
    static constexpr const char* kLoeschNachfrage = "LoeschNachfrage";
    static constexpr const char* kLoeschDialog = "LoeschDialog";
    static constexpr const char* kLoescheBeiEnde = "Loesche Fehler bei Programmende";
    static constexpr const char* kLoescheDFehlerNie = "Loesche Dateifehler";
    static constexpr const char* kProjektDir = "Projektverzeichnis";
    static constexpr const char* kFirstTimeOpen = "NichtErsterStart";
    static constexpr const char* kPruefNachImport = "PruefNachImport";

    static constexpr int32_t kDefaultBGErrColor = 0xFFFF;
    static constexpr int32_t kDefaultFGErrColor = 0;

    // Makes the component settings objects and the check switches over the registry object, sets
    // the defaults and loads all settings. The registry object is shared and kept while this
    // object lives.
    explicit Einstellungen(std::shared_ptr<ZephRegistry> registry);
    // Writes all settings back (Save) and releases the component settings objects.
    ~Einstellungen();
    Einstellungen(const Einstellungen&) = delete;
    Einstellungen& operator=(const Einstellungen&) = delete;

    // Key of the last import started from the import menu ("import96H", ... "importZf"); not stored.
    QString mstrLastImport;
    // The storage of PruefNachImport.
    int32_t m_lPruefNachImp = 1;

    // The last export of any kind ("export96H", ... "export2006"); two names for one member, not stored.
    QString mstrLastHExport() const { return m_lastExport; }
    void setMstrLastHExport(const QString& value) { m_lastExport = value; }
    QString mstrLastSExport() const { return m_lastExport; }
    void setMstrLastSExport(const QString& value) { m_lastExport = value; }

    // "Einstellungen": the key of all values, also handed to the section graphic component.
    QString RegistryBaseKey() const;

    // Keep the rows of file errors when the error log is purged.
    bool LoescheDFehlerNie() const { return m_loescheDFehlerNie; }
    void setLoescheDFehlerNie(bool value) { m_loescheDFehlerNie = value; }
    // Data check after an import: 0 always ("immer"), 1 ask first ("nachfragen"), 2 never ("nie").
    int32_t PruefNachImport() const { return m_lPruefNachImp; }
    void setPruefNachImport(int32_t value) { m_lPruefNachImp = value; }
    // Purge the error log when a project is closed.
    bool LoescheBeiEnde() const { return m_loescheBeiEnde; }
    void setLoescheBeiEnde(bool value) { m_loescheBeiEnde = value; }
    // Let the user choose in the purge dialog which rows go.
    bool LoeschDialog() const { return m_loeschDialog; }
    void setLoeschDialog(bool value) { m_loeschDialog = value; }
    // True until the first start has copied the sample projects (stored as "NichtErsterStart").
    bool FirstTimeOpen() const { return m_firstTimeOpen; }
    void setFirstTimeOpen(bool value) { m_firstTimeOpen = value; }
    // Checks while editing: 0 none, 1 check and allow the change of record, 2 check and prevent it.
    // The let stores 0, 1 or 2 as given and 1 for any other value.
    int16_t DialogPruefung() const { return m_dialogPruefung; }
    void setDialogPruefung(int16_t value);
    // Compact the project database when it is closed.
    bool Compact() const { return m_compact; }
    void setCompact(bool value) { m_compact = value; }
    // Ask before records are deleted.
    bool LoeschNachfrage() const { return m_loeschNachfrage; }
    void setLoeschNachfrage(bool value) { m_loeschNachfrage = value; }
    // Default folder of project files.
    QString ProjektDir() const { return m_projektDir; }
    void setProjektDir(const QString& value) { m_projektDir = value; }

    // Writes the eleven values, then the report settings, the section graphic settings and the
    // check switches. True when every write succeeded (callers need not look at it). Settings that
    // could not be stored are told to the user (ReportUnsavedSettings).
    bool Save();
    // Reads every stored value (see above), then the section graphic and the report settings.
    // True when "Projektverzeichnis" was stored or one of the component settings objects reported
    // that it found values.
    bool Load();

    // Colours 0x00BBGGRR of a field in error; a negative value stores the default.
    int32_t DialogBGErrColor() const { return m_bgErrColor; }
    void setDialogBGErrColor(int32_t value) { m_bgErrColor = value < 0 ? kDefaultBGErrColor : value; }
    int32_t DialogFGErrColor() const { return m_fgErrColor; }
    void setDialogFGErrColor(int32_t value) { m_fgErrColor = value < 0 ? kDefaultFGErrColor : value; }

    // The component settings objects (null when they could not be made) and the check switches.
    com::ObjectPtr HaltungsgrafikEinstellungen() const { return m_grafik; }
    com::ObjectPtr BerichtsEinstellungen() const { return m_bericht; }
    EinstellungenPruefung* Prufeinstellungen() const { return m_pruefungen.get(); }

    const std::shared_ptr<ZephRegistry>& registry() const { return m_registry; }

    // Why the stored settings could not be read (the settings store's message, which names the
    // file and where a damaged file was moved); empty when they were read.
    QString ReadFailure() const { return m_readFailure; }

private:
    void setDefaults();
    com::ObjectPtr createComponentSettings(const char* classId, const QString& moduleName);
    bool readText(const char* name, QString& text) const;
    bool writeText(const char* name, const QString& text) const;
    static bool callBoolean(const com::ObjectPtr& object, const char* member);

    std::shared_ptr<ZephRegistry> m_registry;
    com::ObjectPtr m_grafik;
    com::ObjectPtr m_bericht;
    std::unique_ptr<EinstellungenPruefung> m_pruefungen;

    QString m_lastExport;
    bool m_loescheDFehlerNie = false;
    bool m_loescheBeiEnde = false;
    bool m_loeschDialog = false;
    bool m_firstTimeOpen = true;
    int16_t m_dialogPruefung = 2;
    bool m_compact = true;
    bool m_loeschNachfrage = true;
    QString m_projektDir;
    int32_t m_bgErrColor = kDefaultBGErrColor;
    int32_t m_fgErrColor = kDefaultFGErrColor;
    mutable QString m_readFailure; // the first read failure, kept by readText
};
