#pragma once
// What the error log's windows need of the program around them, as two narrow interfaces that the
// application core implements and installs once at start-up:
//
//   ErrorLogHost    the main window (owner of the boxes, the error list and the clean-up dialog),
//                   modal showing, help by context, the placement of the error list through the
//                   dialog manager, and the two clean-up settings;
//   ErrorEditTarget the record dialogs and the selection window that "Editieren" of the error list
//                   opens (DialogManager.Show and AuswahlManager.Show).
//
// Without an installed host a default one is used: no owner, QDialog::exec, the help window of the
// platform on the program's help file, no stored placement, both settings off. Without an edit
// target, "Editieren" on a record row ends in the list's message that the row cannot be assigned.

#include <QString>

#include <cstdint>

class QDialog;
class QWidget;

class ErrorLogHost {
public:
    virtual ~ErrorLogHost() = default;

    // The main window; nullptr while there is none.
    virtual QWidget* MainWindow();
    // Shows a modal window and returns when it has closed (its result code).
    virtual int RunModal(QDialog* dialog);
    // HtmlHelp.Context: the help topic of a context for the calling window; context 0 shows the
    // warning "HelpcontextId fehlt." (title "Fehler").
    virtual void ShowHelpContext(QWidget* caller, int32_t contextId);
    // The program's help file (the error list gives it to its navigation bar).
    virtual QString HelpFile();
    // DialogManager.ReadFormSettings / SaveFormSettings: the stored placement of a window.
    virtual void ReadFormSettings(QWidget* form);
    virtual void SaveFormSettings(QWidget* form);
    // The settings LoeschDialog (ask before purging) and LoescheDFehlerNie ("Loesche Dateifehler":
    // a purge keeps the rows of import files).
    virtual bool LoeschDialog();
    virtual bool LoescheDFehlerNie();
};

// The installed host, or the default one.
ErrorLogHost& errorLogHost();
// Installs a host (nullptr: the default one) and returns the one installed before (nullptr for the
// default). The caller keeps ownership.
ErrorLogHost* setErrorLogHost(ErrorLogHost* host);

class ErrorEditTarget {
public:
    virtual ~ErrorEditTarget() = default;

    // DialogManager.Show(Typ, lId, bCreate, strFeld, strTabelle, SchachtIDTyp): shows the record
    // dialog of kind Typ (0 property, 1 survey, 2 section with its runs, 3 section observations,
    // 4 survey day, 5 manhole, 6 manhole observations) on record lId with the focus on the field
    // strFeld; for kind 2 strTabelle "Zustand" means lId is an inspection run, "UHaltung" a
    // section; for kind 5 SchachtIDTyp 2 means a manhole inspection, 3 a manhole observation.
    virtual void Show(int16_t Typ, int32_t lId, bool bCreate, const QString& strFeld,
                      const QString& strTabelle, int16_t SchachtIDTyp) = 0;
    // AuswahlManager.Show(lId): the selection window on selection lId.
    virtual void ShowAuswahl(int32_t lId) = 0;
};
