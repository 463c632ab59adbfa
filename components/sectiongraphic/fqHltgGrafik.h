#pragma once
// fqHltgGrafik, the class through which the program uses the section graphic component
// fqHaltungsgrafik2: Init after every open of a project, Show of the graphic window, the switches
// of its reactions around bulk work, and print runs over all, the filtered or a selection's
// sections. The class owns at most one shown window and makes a hidden one for each print run.

#include "ado/Recordset.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class GrafikEinstellungen;
class QWidget;
class ZephRegistry;

namespace hltg {

class frmHltgGrafik;

// The shared recordset behind an ado::Recordset object (null for any other object).
ado::RecordsetPtr recordsetOf(QObject* o);

class fqHltgGrafik : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{A0C1E5FE-CA0E-416E-9070-787627D0EC7C}")
    Q_CLASSINFO("InterfaceId", "{656C7A82-78F0-485D-A6CF-B07885321AA2}")
    Q_CLASSINFO("EventsId", "{F4DE1009-DF4C-4A74-8E9A-8AEA5CB89298}")
    Q_CLASSINFO("ProgId", "fqHaltungsgrafik2.fqHltgGrafik")
    Q_CLASSINFO("DispId:Init", "0x60030000")
    Q_CLASSINFO("DispId:Show", "0x60030001")
    Q_CLASSINFO("DispId:DoMoveEvents", "0x68030002")
    Q_CLASSINFO("DispId:DeleteForm", "0x60030004")
    Q_CLASSINFO("DispId:Redraw", "0x60030005")
    Q_CLASSINFO("DispId:PrintAll", "0x60030006")
    Q_CLASSINFO("DispId:PrintAuswahl", "0x60030007")
    Q_CLASSINFO("DispId:PrintFilter", "0x60030008")
    Q_CLASSINFO("DispId:BringToFront", "0x60030009")
    Q_CLASSINFO("DispId:DoInspEvents", "0x6803000A")
    Q_CLASSINFO("DispId:InspektionstextClicked", "1")
    Q_CLASSINFO("DispId:StartPrinting", "2")
    Q_CLASSINFO("DispId:Printing", "3")
    Q_CLASSINFO("DispId:EndPrinting", "4")
    Q_CLASSINFO("DispId:Unloaded", "5")
    Q_PROPERTY(bool DoMoveEvents READ DoMoveEvents WRITE setDoMoveEvents)
    Q_PROPERTY(bool DoInspEvents READ DoInspEvents WRITE setDoInspEvents)

public:
    // The members the host calls are virtual, so that a host's tests can stand in for the graphic.
    explicit fqHltgGrafik(QObject* parent = nullptr);
    ~fqHltgGrafik() override;

    // owner: the host's main window; rs, rsInsp: the recordsets of the sections and the
    // observations (ado::Recordset); regObj: the registry object (ZephRegistry).
    Q_INVOKABLE void Init(QObject* owner, QObject* rs, QObject* rsInsp, QObject* regObj,
                          const QString& strRegKey, const QString& strHelpFile, int lHelpcontextId,
                          int lHelpcontextZoomId);
    void Init(QWidget* owner, const ado::RecordsetPtr& rs, const ado::RecordsetPtr& rsInsp,
              ZephRegistry* regObj, const QString& strRegKey, const QString& strHelpFile, int lHelpcontextId,
              int lHelpcontextZoomId);
    Q_INVOKABLE virtual void Show();
    virtual bool DoMoveEvents() const;
    virtual void setDoMoveEvents(bool on);
    bool DoInspEvents() const { return m_doInspEvents; }
    virtual void setDoInspEvents(bool on);
    Q_INVOKABLE virtual void DeleteForm();
    Q_INVOKABLE virtual void Redraw();
    Q_INVOKABLE virtual void PrintAll();
    Q_INVOKABLE virtual void PrintAuswahl(int lId);
    Q_INVOKABLE virtual void PrintFilter();
    Q_INVOKABLE virtual void BringToFront();

    // The shown window (null when none) and the settings the component reads.
    frmHltgGrafik* window() const;
    GrafikEinstellungen* settings() const { return m_settings.get(); }
    ado::RecordsetPtr sections() const { return m_rs; }

signals:
    void InspektionstextClicked(int lId);
    void StartPrinting(int lAnzahlSeiten);
    void Printing(int lAktSeite, bool& bCancel);
    void EndPrinting();
    void Unloaded();

private:
    void printRun(const ado::RecordsetPtr& rs);
    void connectWindow(frmHltgGrafik* form);
    void onUnloaded(frmHltgGrafik* form);

    QPointer<QWidget> m_owner;
    std::unique_ptr<GrafikEinstellungen> m_settings;
    ado::RecordsetPtr m_rs;
    ado::RecordsetPtr m_rsInsp;
    QString m_helpFile;
    int m_helpContext = 0;
    int m_zoomHelpContext = 0;
    QPointer<frmHltgGrafik> m_form;
    bool m_cancel = false;
    bool m_inClick = false;
    bool m_doInspEvents = true;
};

} // namespace hltg

// Registers the classes of the section graphic component (fqHltgGrafik, its settings class
// Einstellungen, Video) in the class table.
void registerFqHaltungsgrafik2();
