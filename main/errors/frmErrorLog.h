#pragma once
// The error list window "Fehlerliste": the rows of the shared error-log recordset rsFehlerLog, one
// error row control ("FqControls.Fqerrctrl") per row in a data repeater, with a record navigation
// bar below. From a row the user opens the record dialog of the record the row is about, or the
// exchange file of an import error in the text editor at the reported line and column, or the help
// topic of the error. Owned and shown by ErrorFormManager; it ends when it is closed (deleted on
// close) and raises CloseForm as it unloads.

#include "errors/CfqEdit.h"
#include "errors/RowRepeater.h"

#include "ado/Recordset.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <cstdint>

namespace controls {
class FqDBNavigation;
}

class frmErrorLog : public QWidget {
    Q_OBJECT

public:
    static constexpr int32_t kHelpContext = 2506;
    static inline const QString kRowProgId = QStringLiteral("FqControls.Fqerrctrl");

    // Messages of the window.
    static inline const QString kNoHelp = QStringLiteral("Zu dieser Fehlermeldung existiert keine Hilfe!");
    static inline const QString kNotAssignable =
        QStringLiteral("Die Zuordnung des Fehlers zu einer Bearbeitungsmaske ist nicht möglich!");
    static inline const QString kNotIdentifiable =
        QStringLiteral("Identifizierung des Datensatzes nicht möglich!");
    static inline const QString kXmlFile =
        QStringLiteral("XML-Dateien können nicht in FQ bearbeitet werden!");
    static inline const QString kNoPosition = QStringLiteral("Es fehlen Fehler-Identifikationsdaten!");

    // Makes and loads the window over the error logger's rsFehlerLog, or over rows of its own (a
    // clone of rsFehlerLog) when they are given.
    explicit frmErrorLog(QWidget* owner = nullptr, ado::RecordsetPtr rows = {});
    ~frmErrorLog() override;

    RowRepeater* DataRepeater = nullptr;
    controls::FqDBNavigation* Navigator = nullptr;
    // The recordset shown (rsFehlerLog, or the rows given).
    ado::RecordsetPtr rsFehler;

    // The event relay of the last row control loaded, and the control of the current row.
    QObject* objRepCtl() const { return m_objRepCtl; }
    QWidget* CurrentRowControl() const { return m_currentControl; }
    // The text editor (nullptr until first needed and after it has closed).
    CfqEdit* Edit() const { return m_edit; }

    // ---- Handlers ---------------------------------------------------------------------------
    // "Editieren" of a row: opens the record or file of the current row of rsFehlerLog.
    void OpenRecord();
    // "Hilfe" of a row.
    void ShowRowHelp(int32_t lHlpCont, const QString& strHlpFile);
    // The exchange file of the current row in the editor, at its column and at the line of the file
    // that its logged line stands for (the line reader of a fixed-column import does not count the
    // blank lines it passes over; the logged number stays as it was logged).
    void ShowEditor(const QString& strDatei);
    // The navigation bar's delete and filter.
    void Navigator_ClickDelete(bool& bCancel);
    void Navigator_FilterCompleted();

signals:
    void CloseForm();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void relayEdit();
    void relayHilfeClicked(int& lHlpCont, QString& strHlpFile);

private:
    void Form_Load(ado::RecordsetPtr rows);
    void layoutChildren();
    void onControlLoaded(QObject* control);
    void onRowBound(QObject* control, int row);
    void onCurrentRecordChanged();
    void followRelay(QObject* relay);
    QObject* controlOfSender();

    QPointer<QObject> m_objRepCtl;
    QPointer<QWidget> m_currentControl;
    QHash<QObject*, QPointer<QObject>> m_controlOfRelay;
    QPointer<CfqEdit> m_edit;
    bool m_unloaded = false;
};
