#pragma once
// The owner of the error list window. Runs that logged problems show the rows of their run through
// ShowAfter with their start time; the menu shows all rows through ShowFilter(0, False). With
// bSetDelete the rows shown are remembered and deleted when the list is closed or shown anew; rows
// of imported files (with an ImDateiID) are never remembered, so they are never deleted as the
// transient rows of a check or classification.
//
// The manager filters the error logger's rsFehlerLog and shows the window modeless over the main
// window (ErrorLogHost::MainWindow). Closing a project calls DeleteForm. "Editieren" opens records
// through the edit target and files in the editor the editor factory makes (FqTextEditor unless
// another factory is installed).
//
// One program-wide instance, made on first use; user-interface thread only.

#include "errors/CfqEdit.h"
#include "errors/ErrorLogHost.h"
#include "errors/frmErrorLog.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>

class ErrorFormManager : public QObject {
    Q_OBJECT

public:
    static ErrorFormManager& instance();

    // Shows the rows logged at or after zeitpunkt (to the millisecond). Pass the start time of the
    // run, best taken from ErrorLogger::RunStart().
    void ShowAfter(const QDateTime& zeitpunkt, bool bSetDelete);
    // Shows the rows that the recordset filter value vFilter selects; 0 shows all rows.
    void ShowFilter(const QVariant& vFilter, bool bSetDelete);
    // A new error list window on the rows logged at or after zeitpunkt, beside the window of
    // ShowAfter and ShowFilter and those made before (each check of the table view has its own).
    // rsFehlerLog is filtered as ShowAfter filters it; the window shows a clone of it that holds
    // just these rows, so that later runs and filters leave them as they are. The rows are not
    // remembered for deletion.
    frmErrorLog* ShowNewAfter(const QDateTime& zeitpunkt);
    // Deletes the remembered rows, closes the windows and forgets them.
    void DeleteForm();

    // The window shown (nullptr while there is none).
    frmErrorLog* ErrForm() const { return m_form; }
    // Whether the rows shown are to be deleted, and their bookmarks.
    bool SetDelete() const { return mbSetDelete; }
    const QVariantList& Bookmarks() const { return mvBookmarks; }

    // The filter of ShowAfter: "[Datum] >= '" the time as "yyyy-MM-dd hh:mm:ss.zzz" "'".
    static QString AfterFilter(const QDateTime& zeitpunkt);

    // The record dialogs and the selection window "Editieren" opens (nullptr: none). The caller
    // keeps ownership.
    static void SetEditTarget(ErrorEditTarget* target);
    static ErrorEditTarget* EditTarget();
    // The maker of the text editor (empty: FqTextEditor).
    using EditorFactory = std::function<std::unique_ptr<CfqEdit>()>;
    static void SetEditorFactory(EditorFactory factory);
    static std::unique_ptr<CfqEdit> CreateEditor();

private:
    ErrorFormManager();
    ado::Recordset& log() const;
    void deleteRemembered();
    void rememberShown();
    void showWindow();
    void onCloseForm();

    QPointer<frmErrorLog> m_form;
    QList<QPointer<frmErrorLog>> m_newForms; // the windows of ShowNewAfter
    bool mbSetDelete = false;
    QVariantList mvBookmarks;
};
