#pragma once
// The dialog automation class (FqApp.Dialoge, ProgID "FQ03.IDialoge"): makes a section or manhole
// the current row of the shared recordset rsUHaltung or rsUSchacht, by id or by name, and asks the
// dialog manager to show the section or manhole dialog on it, or the section graphic. A lookup can
// be restricted to one survey (UntersuchungId), which filters both shared recordsets; the end of the
// object puts sort, filter and current row of both back as they were at its creation.
//
// An id is any integral number (a 16-, 32- or 64-bit, signed or unsigned value within the range of
// an id); a text is a name. A value of any other type (floating point, Boolean, empty, Null) is
// refused: nothing is looked up or shown and the result is that of a record not found. A name that
// is not found leaves the current row where it was, as an id that is not found does.
//
// While an operation of another caller works on the shared recordsets (an import of another client,
// say), the members and UntersuchungId are refused at once (mainprogram::RefuseWhileBusy), and an
// object released meanwhile puts the recordsets back only when no operation runs any more.

#include "core/data/RecordsetStatusSaver.h"

#include "ado/Recordset.h"

#include <QObject>
#include <QVariant>

#include <cstdint>

class IDialoge : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{EB9DF94A-9687-4D0C-932D-05DA0E92465D}")
    Q_CLASSINFO("InterfaceId", "{4A16AD66-0B61-40D2-A223-7855BF5BAF70}")
    Q_CLASSINFO("ProgId", "FQ03.IDialoge")
    Q_CLASSINFO("DispId:UntersuchungId", "0x68030000")
    Q_CLASSINFO("DispId:Haltungsgrafik", "0x60030001")
    Q_CLASSINFO("DispId:Haltung", "0x60030002")
    Q_CLASSINFO("DispId:SchachtDialog", "0x60030003")
    Q_CLASSINFO("DispId:Schacht", "0x60030004")
    Q_PROPERTY(int UntersuchungId READ UntersuchungId WRITE setUntersuchungId)

public:
    // Saves the state of rsUHaltung, then of rsUSchacht (a state that cannot be read fails the
    // creation).
    explicit IDialoge(QObject* parent = nullptr);
    // Restores the state of rsUHaltung, then of rsUSchacht.
    ~IDialoge() override;

    int UntersuchungId() const { return m_untersuchungId; }
    // Not 0: filters both shared recordsets to "UntersuchungID=" v; 0: clears both filters.
    void setUntersuchungId(int v);

    // The section vId current and the section dialog on it; True when found.
    Q_INVOKABLE bool Haltung(const QVariant& vId);
    // The manhole vId current and the manhole dialog on it; True when found.
    Q_INVOKABLE bool Schacht(const QVariant& vId);
    // As Schacht; the window handle of the manhole dialog, or -1 when the manhole was not found.
    Q_INVOKABLE int SchachtDialog(const QVariant& vId);
    // The section vId current and its section graphic in front; True when found.
    Q_INVOKABLE bool Haltungsgrafik(const QVariant& vId);

    // Whether a value is taken as an id (any integral number within the range of an id), as a name
    // (a text), or refused.
    enum class Lookup { ById, ByName, Refused };
    static Lookup lookupOf(const QVariant& vId, int32_t* id = nullptr);

private:
    bool find(const ado::RecordsetPtr& rs, const QVariant& vId);

    int m_untersuchungId = 0;
    ado::RecordsetPtr m_rsUHaltung;
    ado::RecordsetPtr m_rsUSchacht;
    RecordsetStatusSaver m_haltungState;
    RecordsetStatusSaver m_schachtState;
};
