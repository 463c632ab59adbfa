#pragma once
// The dialog manager: the one object through which the program opens, positions, fills with a new
// record, closes and detaches the eight record dialogs. It holds at most one dialog of each kind,
// made by the factory registered for that kind, and keeps the window placement of the record
// dialogs, the main window, the error list and the selection window in the registry under the
// program's per-user key, sub-key "Dialoge\" and the window's class name.
//
// Installed as the program's DialogService (core/DialogService.h), so that the core, the record
// classes and the automation class reach it without knowing this library.

#include "core/app/DialogService.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

// The contract every record dialog offers to the manager.
class RecordDialog {
public:
    virtual ~RecordDialog() = default;
    // The dialog's window (its class name names its placement key).
    virtual QWidget* window() = 0;
    // Makes the record lID current and shows the dialog on it. option: for the section dialog 1 when
    // lID is a section's id (0: an inspection run's id), for the manhole dialog the kind of id
    // (SchachtIDTyp), 0 for the others.
    virtual void ShowById(int32_t lID, const QString& strFeld, int32_t option) = 0;
    // The film dialog's form: the film, the inspection run, the field, whether to make a new film.
    // By default ShowById(lID, strFeld, 0).
    virtual void ShowFilmById(int32_t lID, int32_t lZustId, const QString& strFeld, bool bCreateNew);
    // Shows the current row of the dialog's shared recordset.
    virtual bool ShowCurrent() = 0;
    // A new record under lParentID; flag: bIsLeitung for the section dialog (False for the others).
    virtual bool Neu(int32_t lParentID, bool flag) = 0;
    virtual void RebindControls() = 0;
    virtual void DetachRecordset() = 0;
    virtual void AttachRecordset() = 0;
    // Closes (unloads) the dialog; its close handler calls DialogManager::Delete(kind, false). By
    // default the window's close().
    virtual void Unload();
    // Asked before the program ends: an edit not yet stored is stored or discarded as the user
    // answers (modUtil::QueryUnloadRecordDialog); False keeps the program running. By default
    // True (nothing pending).
    virtual bool QueryUnload() { return true; }
    // The section dialog's move handling (frmUHaltung.DoMoveEvents): whether it follows the moves of
    // its shared recordset. The other dialogs have none.
    virtual bool DoMoveEvents() const { return true; }
    virtual void setDoMoveEvents(bool) {}
};

class DialogManager : public DialogService {
public:
    // Makes a dialog of its kind, owned by the main window (owner may be nullptr).
    using Factory = std::function<RecordDialog*(QWidget* owner)>;

    DialogManager();
    ~DialogManager() override;

    // The program-wide instance: made on first use and installed as the program's DialogService;
    // released (closing every dialog) when the global state ends.
    static DialogManager& instance();
    // Whether the instance exists.
    static bool exists();
    // Ends the instance (DeleteAll first).
    static void release();

    // The factories by kind (every kind is absent until registered: Show then makes nothing).
    static void registerFactory(DialogKind kind, Factory factory);
    static void clearFactories();

    // The owner of new dialogs (nullptr: the main window).
    void setOwner(QWidget* owner) { mOwner = owner; }

    void Show(DialogKind Typ, int32_t lID, bool bCreate, const QString& strFeld = QString(),
              const QString& strTab = QString(), int32_t SchachtIDTyp = 0) override;
    void ShowVideoDlg(int32_t lIdFilm, int32_t lZustId, bool bCreateNew);
    void ShowAll();
    void Neu(DialogKind Typ, int32_t lParentID, bool bIsLeitung);
    void Delete(DialogKind Typ, bool bUnloadForm);
    void DeleteAll() override;
    bool QueryUnloadAll() override;
    RecordDialog* Form(DialogKind Typ) const;
    QWidget* FormWindow(DialogKind Typ) const override;
    bool IsFormLoaded(DialogKind Typ) const override;

    void DetachRecordset(DialogKind Typ) override;
    void AttachRecordset(DialogKind Typ) override;
    void RebindControls(DialogKind Typ) override;
    void DetachAllRecordsets() override;
    void AttachAllRecordsets() override;
    void RebindChildControls(DialogKind Typ) override;

    // Window placement of any window of the program.
    bool SaveFormSettings(QWidget* dlg);
    void ReadFormSettings(QWidget* dlg);
    void SaveSettings();
    void ReadSettings();
    static QString DialogKey() { return QStringLiteral("Dialoge\\"); }
    // The placement key of a window: DialogKey and its class name.
    static QString formKey(const QWidget* dlg);

    // The manhole dialog (kind 5), or nullptr.
    RecordDialog* dlgUSchacht() const { return Form(DialogKind::USchacht); }

    // The selection window's section-list refresh and rebinding (AuswahlManager), called after
    // child rows were requeried; set by the selection manager.
    std::function<void()> rebindSelectionWindow;

private:
    // A dialog and its window: the window's deletion (by its owner) ends the dialog too.
    struct Slot {
        RecordDialog* dialog = nullptr;
        QPointer<QWidget> window;
    };
    static bool valid(DialogKind Typ);
    void BringDialogToFront(RecordDialog* dialog);
    RecordDialog* create(DialogKind Typ);

    std::array<Slot, 8> mDialogs;
    QPointer<QWidget> mOwner;
};
