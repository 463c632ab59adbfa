#pragma once
// One row of the error catalogue, the table numbers its rows name and the groups of the data checks.

#include "errors/FqFehlercode.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <cstdint>

// Groups under which the settings dialog lists the switchable checks.
enum FqPruefGruppe : int32_t {
    fqpGruppe_0_UnDef = 0,            // no group: the check is not listed
    fqPGruppe_1_Allgemein = 1,        // "Allgemein"
    fqPGruppe_2_StammHaltung = 2,     // "Stammdaten"
    fqPGruppe_3_InspDatenHaltung = 3, // "Inspektionsdaten Haltung allgemein"
    fqPGruppe_4_InspHaltung = 4,      // "Inspektion Haltungen/Leitungen 96/01"
    fqPGruppe_5_InspDatenSchacht = 5, // "Inspektiondaten Schächte allgemein"
    fqPGruppe_6_IsyBau0601 = 6,       // "Inspektionsdaten nur ISYBAU 2001"
    fqpGruppe_7_Alle = 7,             // "Alle an&zeigen": the filter value for every group; no row has it
    fqPGruppe_8_IsyBau2006 = 8,       // "Inspektionsdaten nur ISYBAU 2006"
};

// The caption of a group in the settings dialog; an empty text for 0 and for numbers without a group.
QString PruefGruppeLabel(int32_t gruppe);

// Table numbers of the catalogue rows (ErrorType::TabNr). The names are those of the project tables;
// 0 stands for "???" (no table). The catalogue keeps 16 entries, 11 to 15 empty.
enum class TabNr : int16_t {
    Unbekannt = 0,
    Liegenschaft = 1,
    Untersuchung = 2,
    UHaltung = 3,
    Zustand = 4,
    Inspektion = 5,
    Untersuchungstag = 6,
    Auswahl = 7,
    USchacht = 8,
    Zustand_Schacht = 9,
    Inspektion_Schacht = 10,
};

// The record of one catalogue row. Text fields a row does not set are empty, numbers 0, flags False.
struct ErrorType {
    Q_GADGET
    Q_PROPERTY(int Number MEMBER Number)
    Q_PROPERTY(QString Description MEMBER Description)
    Q_PROPERTY(QString Source MEMBER Source)
    Q_PROPERTY(qint16 TabNr MEMBER TabNr)
    Q_PROPERTY(QString Feld MEMBER Feld)
    Q_PROPERTY(int HelpContext MEMBER HelpContext)
    Q_PROPERTY(bool ImmerAktiv MEMBER ImmerAktiv)
    Q_PROPERTY(QString Kurz MEMBER Kurz)
    Q_PROPERTY(int Gruppe MEMBER Gruppe)
    Q_PROPERTY(QString ToolTip MEMBER ToolTip)

public:
    int32_t Number = 0;      // catalogue number (FqFehlercode)
    QString Description;     // message text; %1, %2 ... are placeholders for parameters
    QString Source;          // empty in every catalogue row
    int16_t TabNr = 0;       // table of the record concerned
    QString Feld;            // column of that table the message concerns; may be empty
    int32_t HelpContext = 0; // help topic id; 0 when none
    bool ImmerAktiv = false; // the check cannot be switched off
    QString Kurz;            // short name of the check in the settings list
    int32_t Gruppe = 0;      // FqPruefGruppe of the check; 0 when none
    QString ToolTip;         // tooltip of the check in the settings list

    friend bool operator==(const ErrorType&, const ErrorType&) = default;
};

Q_DECLARE_METATYPE(ErrorType)
