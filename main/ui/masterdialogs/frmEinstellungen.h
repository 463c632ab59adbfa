#pragma once
// The settings dialog "Einstellungen": one modal window over the program's settings object
// (Einstellungen), the settings of the section graphic and of the reports that it owns, and the
// check switches. Six tabs: "&Allgemein", "&Dateneingabe", "&Haltungsgrafik", "&Berichte",
// "&Fehler", "&Prüfungen".
//
// Opening reads every setting again from the registry (Einstellungen.Load; the check switches are
// not read again) and shows it. The dialog edits working copies only: its controls, the chosen
// error colours and fonts, the defaults a "Standard" button shows and the ticks of the check list
// (kept per check across changes of the group filter) change nothing in the settings objects until
// "&OK", which writes them all into the objects and saves them to the registry. "&Abbrechen" and
// the close box leave the objects and the registry as they were.
//
// "&OK" is refused while a margin box of the section graphic is empty: a message says so and the
// box gets the focus; so is it while a date field holds a text that is no date (the field's box
// says so and it gets the focus). The report tab is disabled while the report component is not part of the
// program (its class is not in the class table) or its settings object is missing; the section
// graphic tab while its settings object is missing.

#include "forms/DateBox.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class BerichtEinstellungen;
class Einstellungen;
class GrafikEinstellungen;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;

class frmEinstellungen : public QDialog {
    Q_OBJECT

public:
    // The class identifier of the report component's class (CFQReport).
    static constexpr const char* ReportClassId = "{B963AC15-7F94-47AA-8EB3-55E88350E535}";
    // Help topics: the dialog's own and those of the six tabs.
    static constexpr int kHelpContext = 2604;
    static constexpr std::array<int, 6> kTabHelp = {2606, 2608, 2610, 2612, 2614, 2616};

    // The pickers the dialog asks (tests replace them; empty: the Qt dialogs). nullopt: cancelled.
    using ColorPicker = std::function<std::optional<QColor>(QWidget* owner, const QColor& start)>;
    using FontPicker = std::function<std::optional<QFont>(QWidget* owner, const QFont& start, bool effects)>;
    static void setColorPicker(ColorPicker picker);
    static void setFontPicker(FontPicker picker);

    // Loads from the settings object (Einstellungen.Load first).
    explicit frmEinstellungen(Einstellungen& settings, QWidget* owner = nullptr);
    ~frmEinstellungen() override;

    // The help topic F1 opens (that of the tab last chosen; kHelpContext until a tab is chosen).
    int helpTopic() const { return property("HelpContextID").toInt(); }

    // ---- Controls (named as the window names them) -------------------------------------------
    QTabWidget* SSTab1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdHilfe = nullptr;
    // Allgemein
    QCheckBox* chkCompactProjekt = nullptr;
    QCheckBox* chkLoeschNachfrage = nullptr;
    std::array<QRadioButton*, 3> optCheckImport{};
    QLineEdit* txtProjektDir = nullptr;
    QPushButton* cmdProjektDir = nullptr;
    // Dateneingabe
    std::array<QRadioButton*, 3> optPruefung{};
    QLineEdit* txtBeispiel = nullptr;
    QPushButton* cmdHintergrund = nullptr;
    QPushButton* cmdSchrift = nullptr;
    // Fehler
    QCheckBox* chkSicherAbfrBer = nullptr;
    QCheckBox* chkLoeschEnde = nullptr;
    QCheckBox* chkLoescheDatFehlerNie = nullptr;
    // Haltungsgrafik
    QTabWidget* sstabHaltungsgrafik = nullptr;
    QCheckBox* chkAllgemeinFarbe = nullptr;
    QCheckBox* chkAllgemeinAktDatum = nullptr;
    forms::DateBox* dtpAllgemeinDatum = nullptr;
    QLineEdit* txtRandLinks = nullptr;
    QLineEdit* txtRandOben = nullptr;
    QLineEdit* txtRandRechts = nullptr;
    QLineEdit* txtRandUnten = nullptr;
    std::array<QCheckBox*, 3> chkKopfAnzeigen{};
    std::array<QListWidget*, 3> lstKopfFelder{};
    std::array<QGroupBox*, 3> fraKopfFelder{};
    std::array<QGroupBox*, 4> fraKopfSchriftart{};
    std::array<QLabel*, 4> lblKopfSchriftartName{};
    std::array<QLineEdit*, 4> txtKopfSchriftart{};
    std::array<QPushButton*, 4> cmdKopfSchriftart{};
    std::array<QPushButton*, 4> cmdKopfStandard{};
    QCheckBox* chkGrafikZusatz = nullptr;
    QCheckBox* chkGrafikVideo = nullptr;
    QCheckBox* chkGrafikKlasse = nullptr;
    QCheckBox* chkGrafikLangtexte = nullptr;
    QCheckBox* chkGrafikSteuerkuerzel = nullptr;
    // Berichte
    QTabWidget* SSTab2 = nullptr;
    QCheckBox* chkLogo = nullptr;
    QPushButton* cmdLogo = nullptr;
    QLabel* picLogo = nullptr;
    QLabel* lblLogoDatei = nullptr;
    QCheckBox* chkAnzeigen = nullptr;
    QCheckBox* chkAutomatisch = nullptr;
    QCheckBox* chkBenutzerdef = nullptr;
    forms::DateBox* dtpBenutzerDatum = nullptr;
    QListWidget* lstBerichtsKopf = nullptr;
    // Prüfungen: the list (each entry's data: its key "T<number>") and the filter buttons in the
    // order they stand, with their group values.
    QTreeWidget* lstPruefungen = nullptr;
    std::array<QRadioButton*, 8> optFilter{};
    static constexpr std::array<int, 8> kFilterGruppe = {7, 1, 2, 3, 5, 4, 6, 8};
    QPushButton* cmdAlle = nullptr;
    QPushButton* cmdInvert = nullptr;
    QPushButton* cmdKeine = nullptr;

    // The group the check list shows (7: every group).
    int filterGruppe() const { return m_filterGruppe; }
    // Chooses a group filter as a click on its button does.
    void chooseFilter(int gruppe);
    // The chosen logo file (the tag of lblLogoDatei).
    QString logoDatei() const { return m_logoDatei; }
    // Shows a logo file in the preview (and keeps it as the chosen one).
    void chooseLogo(const QString& file);
    // The error colours as chosen (0x00BBGGRR).
    int32_t bgErrColor() const { return m_bgColor; }
    int32_t fgErrColor() const { return m_fgColor; }

    // The buttons' actions.
    void cmdOK_Click();
    void cmdCancel_Click();
    void SelectFehlerfarbe(int which); // 1 background, 2 text
    void cmdKopfSchriftart_Click(int i);
    void cmdKopfStandard_Click(int i);
    void cmdLogo_Click();

private:
    void build();
    QWidget* buildAllgemein();
    QWidget* buildDateneingabe();
    QWidget* buildHaltungsgrafik();
    QWidget* buildBerichte();
    QWidget* buildFehler();
    QWidget* buildPruefungen();
    QWidget* buildFontGroup(int i, const QStringList& fields);

    void LoadEinstellungen();
    void LoadHaltungsgrafik();
    void LoadGroup(int i, GrafikEinstellungen& source);
    void LoadBerichte();
    void FillPruefungen();
    void SavePruefungen();
    // False (with the message shown) when a margin box is empty.
    bool CheckRaender();
    void SaveEinstellungen();
    void SaveHaltungsgrafik();
    void SaveBerichte();

    void ShowSchriftart(int i);
    void UpdateDatum();
    void UpdatePurgeOptions();
    void UpdateGroupEnabled(int i);
    void ShowLogo(const QString& path);
    void ShowBeispiel();
    void cmdProjektDir_Click();

    GrafikEinstellungen* grafik() const;
    BerichtEinstellungen* bericht() const;

    Einstellungen& m_settings;
    int m_filterGruppe = 7;
    int32_t m_bgColor = 0;
    int32_t m_fgColor = 0;
    std::array<QFont, 4> m_fonts;
    std::array<int32_t, 3> m_colours{};
    QString m_logoDatei;
    QMap<int, bool> m_switches; // the working copy of the check switches shown in the list
};
