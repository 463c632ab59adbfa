#include "explorer/DialogManager.h"

#include "core/data/DE.h"
#include "core/app/GlobalVars.h"
#include "core/app/MainProgram.h"
#include "core/windows/BasicMainWindow.h"
#include "core/util/modUtil.h"
#include "forms/Placement.h"
#include "forms/Twips.h"
#include "zephregistry/ZephRegistry.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>

#include <exception>
#include <vector>

namespace {

std::array<DialogManager::Factory, 8>& factories()
{
    static std::array<DialogManager::Factory, 8> table;
    return table;
}

std::unique_ptr<DialogManager>& theInstance()
{
    static std::unique_ptr<DialogManager> manager;
    return manager;
}

int index(DialogKind kind)
{
    return int(kind);
}

// The kinds in the order in which DeleteAll closes them and DetachAll/AttachAll walk them.
constexpr DialogKind kCloseOrder[] = {
    DialogKind::Inspektion, DialogKind::InspektionSchacht, DialogKind::Liegenschaft,     DialogKind::UHaltung,
    DialogKind::USchacht,   DialogKind::Untersuchung,      DialogKind::Untersuchungstag, DialogKind::Film};
constexpr DialogKind kAttachOrder[] = {DialogKind::Inspektion,        DialogKind::Liegenschaft,
                                       DialogKind::UHaltung,          DialogKind::USchacht,
                                       DialogKind::Untersuchung,      DialogKind::Untersuchungstag,
                                       DialogKind::InspektionSchacht, DialogKind::Film};

ZephRegistry* placementRegistry()
{
    return GlobalVars::instance().mRegistry.get();
}

} // namespace

void RecordDialog::Unload()
{
    if (QWidget* w = window())
        w->close();
}

void RecordDialog::ShowFilmById(int32_t lID, int32_t, const QString& strFeld, bool)
{
    ShowById(lID, strFeld, 0);
}

DialogManager::DialogManager() = default;

DialogManager::~DialogManager()
{
    try {
        DeleteAll();
    } catch (...) {
        // The end of the program closes what it can.
    }
}

DialogManager& DialogManager::instance()
{
    std::unique_ptr<DialogManager>& slot = theInstance();
    if (!slot) {
        slot = std::make_unique<DialogManager>();
        // The program's dialog service is this instance; it must not delete it (a no-op deleter).
        services::setDialogManager(std::shared_ptr<DialogService>(slot.get(), [](DialogService*) {}));
        GlobalVars::instance().releaseDialogManager = [] { DialogManager::release(); };
    }
    return *slot;
}

bool DialogManager::exists()
{
    return bool(theInstance());
}

void DialogManager::release()
{
    std::unique_ptr<DialogManager> manager = std::move(theInstance());
    if (!manager)
        return;
    services::setDialogManager(nullptr);
    manager.reset();
}

void DialogManager::registerFactory(DialogKind kind, Factory factory)
{
    if (valid(kind))
        factories()[index(kind)] = std::move(factory);
}

void DialogManager::clearFactories()
{
    factories() = {};
}

bool DialogManager::valid(DialogKind Typ)
{
    return int(Typ) >= 0 && int(Typ) <= 7;
}

RecordDialog* DialogManager::Form(DialogKind Typ) const
{
    if (!valid(Typ))
        return nullptr;
    const Slot& slot = mDialogs[index(Typ)];
    return slot.window ? slot.dialog : nullptr;
}

QWidget* DialogManager::FormWindow(DialogKind Typ) const
{
    RecordDialog* dialog = Form(Typ);
    return dialog ? dialog->window() : nullptr;
}

bool DialogManager::IsFormLoaded(DialogKind Typ) const
{
    return Form(Typ) != nullptr;
}

RecordDialog* DialogManager::create(DialogKind Typ)
{
    if (RecordDialog* dialog = Form(Typ))
        return dialog;
    const Factory& factory = factories()[index(Typ)];
    if (!factory)
        return nullptr;
    // Owned by the main window, the dialog stays above it (its transient parent) when the user
    // clicks there.
    QWidget* owner = mOwner ? mOwner.data() : static_cast<QWidget*>(mainprogram::mainWindow());
    RecordDialog* dialog = factory(owner);
    if (!dialog)
        return nullptr;
    mDialogs[index(Typ)] = Slot{dialog, dialog->window()};
    return dialog;
}

void DialogManager::Show(DialogKind Typ, int32_t lID, bool bCreate, const QString& strFeld,
                         const QString& strTab, int32_t SchachtIDTyp)
{
    if (!valid(Typ))
        return;
    // Every step ignores its errors and goes on; nothing reaches the caller.
    RecordDialog* dialog = Form(Typ);
    if (!dialog) {
        if (!bCreate)
            return;
        try {
            dialog = create(Typ);
        } catch (...) {
            // a dialog that cannot be made is not shown; Show reports nothing
            dialog = nullptr;
        }
        if (!dialog)
            return;
    }
    try {
        if (lID < 0) {
            dialog->ShowCurrent();
        } else if (Typ == DialogKind::UHaltung) {
            dialog->ShowById(lID, strFeld, strTab == QLatin1String("UHaltung") ? 1 : 0);
        } else if (Typ == DialogKind::USchacht) {
            dialog->ShowById(lID, strFeld, SchachtIDTyp);
        } else if (Typ == DialogKind::Film) {
            dialog->ShowFilmById(lID, 0, strFeld, false);
        } else {
            dialog->ShowById(lID, strFeld, 0);
        }
    } catch (...) {
        // the dialog reports its own failures; Show goes on to bring it to the front
    }
    if (int(Typ) <= 5) {
        // The dialog may have closed itself meanwhile.
        if (RecordDialog* open = Form(Typ))
            BringDialogToFront(open);
    }
}

void DialogManager::BringDialogToFront(RecordDialog* dialog)
{
    try {
        QWidget* window = dialog->window();
        if (!window)
            return;
        window->raise();
        if (window->isVisible()) {
            // Shown, the window has its frame: it stays within the screen's free area.
            if (forms::windowStateOf(window) == forms::vbNormal)
                forms::keepOnScreen(window);
            window->activateWindow();
        }
        if (gStartMode == 1) {
            window->activateWindow();
            modUtil::ShowInTaskbar(window, true, false);
        }
    } catch (...) {
        // a window that cannot take the focus or the taskbar button stays where it is
    }
}

void DialogManager::ShowVideoDlg(int32_t lIdFilm, int32_t lZustId, bool bCreateNew)
{
    RecordDialog* dialog = create(DialogKind::Film);
    if (dialog)
        dialog->ShowFilmById(lIdFilm, lZustId, QString(), bCreateNew);
}

void DialogManager::ShowAll()
{
    static const std::pair<const char*, DialogKind> kinds[] = {
        {"rsInspektion", DialogKind::Inspektion},
        {"rsInspektionSchacht", DialogKind::InspektionSchacht},
        {"rsLiegenschaft", DialogKind::Liegenschaft},
        {"rsUHaltung", DialogKind::UHaltung},
        {"rsUSchacht", DialogKind::USchacht},
        {"rsUntersuchung", DialogKind::Untersuchung},
        {"rsUntersuchungstag", DialogKind::Untersuchungstag},
        {"rsFilm", DialogKind::Film}};
    for (const auto& [name, kind] : kinds) {
        const ado::RecordsetPtr rs = DE::instance().recordset(QLatin1String(name));
        if (rs && rs->recordCount() > 0)
            Show(kind, -1, true);
    }
}

void DialogManager::Neu(DialogKind Typ, int32_t lParentID, bool bIsLeitung)
{
    if (!valid(Typ))
        return;
    RecordDialog* dialog = create(Typ);
    if (!dialog)
        return;
    // Only the section dialog takes the pipe flag; the manhole dialog gets False.
    dialog->Neu(lParentID, Typ == DialogKind::UHaltung ? bIsLeitung : false);
}

void DialogManager::Delete(DialogKind Typ, bool bUnloadForm)
{
    RecordDialog* dialog = Form(Typ);
    if (!dialog)
        return;
    QPointer<QWidget> window = dialog->window();
    SaveFormSettings(window);
    if (bUnloadForm && window) {
        // The dialog's close handler calls Delete(Typ, false) in turn; the window is deleted only
        // after this call has finished with it, also when the unload fails.
        struct Later {
            QPointer<QWidget> w;
            ~Later()
            {
                if (w)
                    w->deleteLater();
            }
        } later{window};
        dialog->Unload();
    }
    mDialogs[index(Typ)] = Slot{};
}

void DialogManager::DeleteAll()
{
    // Every kind is closed even when one fails; the first failure is passed on afterwards.
    std::exception_ptr first;
    for (DialogKind kind : kCloseOrder) {
        try {
            Delete(kind, true);
        } catch (...) {
            if (!first)
                first = std::current_exception();
            mDialogs[index(kind)] = Slot{};
        }
    }
    if (first)
        std::rethrow_exception(first);
}

bool DialogManager::QueryUnloadAll()
{
    for (DialogKind kind : kCloseOrder) {
        RecordDialog* dialog = Form(kind);
        if (!dialog)
            continue;
        try {
            if (!dialog->QueryUnload())
                return false;
        } catch (...) {
            // a dialog that cannot answer holds nothing the user could keep
        }
    }
    return true;
}

void DialogManager::DetachRecordset(DialogKind Typ)
{
    if (RecordDialog* dialog = Form(Typ))
        dialog->DetachRecordset();
}

void DialogManager::AttachRecordset(DialogKind Typ)
{
    if (RecordDialog* dialog = Form(Typ))
        dialog->AttachRecordset();
}

void DialogManager::RebindControls(DialogKind Typ)
{
    if (RecordDialog* dialog = Form(Typ))
        dialog->RebindControls();
}

void DialogManager::DetachAllRecordsets()
{
    for (DialogKind kind : kAttachOrder)
        DetachRecordset(kind);
}

void DialogManager::AttachAllRecordsets()
{
    for (DialogKind kind : kAttachOrder)
        AttachRecordset(kind);
}

void DialogManager::RebindChildControls(DialogKind Typ)
{
    std::vector<DialogKind> kinds;
    switch (Typ) {
    case DialogKind::Liegenschaft:
        kinds = {DialogKind::Untersuchung, DialogKind::UHaltung, DialogKind::Inspektion,
                 DialogKind::Untersuchungstag, DialogKind::USchacht};
        break;
    case DialogKind::Untersuchung:
        kinds = {DialogKind::UHaltung, DialogKind::Inspektion, DialogKind::Untersuchungstag,
                 DialogKind::USchacht};
        break;
    case DialogKind::UHaltung:
        kinds = {DialogKind::Inspektion};
        break;
    default:
        return;
    }
    for (DialogKind kind : kinds)
        RebindControls(kind);
    if (rebindSelectionWindow)
        rebindSelectionWindow();
}

QString DialogManager::formKey(const QWidget* dlg)
{
    return DialogKey() + QString::fromLatin1(dlg->metaObject()->className());
}

bool DialogManager::SaveFormSettings(QWidget* dlg)
{
    if (!dlg)
        return false;
    ZephRegistry* reg = placementRegistry();
    if (!reg)
        return false;
    const QString key = formKey(dlg);
    bool ok = reg->UserUpdateKey(key, QStringLiteral("On"), QStringLiteral("1"));
    const int state = forms::windowStateOf(dlg);
    ok = reg->UserUpdateKey(key, QStringLiteral("WindowState"), QString::number(state));
    // A minimised or maximised window keeps the position and size of its last normal state.
    if (state != forms::vbNormal)
        return ok;
    ok = reg->UserUpdateKey(key, QStringLiteral("Top"), QString::number(forms::topTwips(dlg)));
    ok = reg->UserUpdateKey(key, QStringLiteral("Left"), QString::number(forms::leftTwips(dlg)));
    ok = reg->UserUpdateKey(key, QStringLiteral("Height"), QString::number(forms::heightTwips(dlg)));
    ok = reg->UserUpdateKey(key, QStringLiteral("Width"), QString::number(forms::widthTwips(dlg)));
    return ok;
}

void DialogManager::ReadFormSettings(QWidget* dlg)
{
    if (!dlg)
        return;
    ZephRegistry* reg = placementRegistry();
    if (!reg)
        return;
    const QString key = formKey(dlg);
    auto read = [&](const char* name, int& out) {
        QString text;
        try {
            if (!reg->UserGetKeyValue(key, QLatin1String(name), text))
                return false;
        } catch (...) {
            // a value that cannot be read counts as missing
            return false;
        }
        bool number = false;
        const double value = text.trimmed().toDouble(&number);
        if (text.trimmed().isEmpty() || !number || !forms::isWindowTwips(value))
            return false; // missing, empty, not a number or out of range: skipped
        out = int(value);
        return true;
    };
    int state = forms::vbNormal;
    const bool hasState = read("WindowState", state);
    // The stored geometry is that of the normal state: applied first, so that a window opened
    // maximised goes back to it when restored.
    int value = 0;
    bool stored = false;
    if (read("Top", value)) {
        forms::setTopTwips(dlg, value);
        stored = true;
    }
    if (read("Left", value)) {
        forms::setLeftTwips(dlg, value);
        stored = true;
    }
    if (read("Height", value))
        forms::setHeightTwips(dlg, value);
    if (read("Width", value))
        forms::setWidthTwips(dlg, value);
    if (hasState && state >= forms::vbNormal && state <= forms::vbMaximized)
        forms::setWindowStateOf(dlg, state);
    // A placement stored on a larger screen, or grown by an earlier version, opens within the
    // screen's free area; a window without a stored position is placed as it is shown, in the
    // cascade of the windows that open together (forms::placeNewWindow).
    if (stored && forms::windowStateOf(dlg) == forms::vbNormal)
        forms::ensureOnVisibleScreen(dlg);
}

void DialogManager::SaveSettings()
{
    for (int kind = 0; kind < 8; ++kind)
        if (QWidget* window = FormWindow(DialogKind(kind)))
            SaveFormSettings(window);
}

void DialogManager::ReadSettings()
{
    for (int kind = 0; kind < 8; ++kind)
        if (QWidget* window = FormWindow(DialogKind(kind)))
            ReadFormSettings(window);
}
