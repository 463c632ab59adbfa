/*
 * Wraps the editor window in an object that clients steer through properties and calls. Nearly all
 * of them go through dlg(), which hands out the window or throws once it has been released.
 * Signals of the window come back here and become help calls, closing, or the ExitClass signal. An
 * event filter on the owner window ends the editor when the owner closes; the owner is only
 * watched, never owned.
 */
#include "EditClass.h"

#include "frmEdit.h"

#include "basic/Basic.h"
#include "com/ClassTable.h"
#include "com/ComError.h"
#include "fixedcolumn/FqUtilCtrl.h"
#include "forms/MsgBox.h"
#include "help/Help.h"
#include "zephregistry/ZephRegistryTools.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace textedit {

namespace {

constexpr int32_t kZephHelpContext = 1081;

com::ComError objectNotSet()
{
    return com::ComError(91, QStringLiteral("Editor"),
                         QStringLiteral("Objektvariable oder With-Blockvariable nicht festgelegt"));
}

} // namespace

EditClass::EditClass(Build build, QObject* parent)
    : QObject(parent), m_build(build), m_dlg(std::make_unique<frmEdit>(build)),
      m_helpFile(help::programHelpFile())
{
    // The window never acts on these by itself: this class opens the help, reports the end to the
    // client and closes the window.
    connect(m_dlg.get(), &frmEdit::ShowHelp, this, &EditClass::dlg_ShowHelp);
    connect(m_dlg.get(), &frmEdit::Unload, this, &EditClass::dlg_Unload);
    connect(m_dlg.get(), &frmEdit::WillExit, this, [this] { m_dlg->close(); });
    helpOnF1();
}

EditClass::~EditClass()
{
    // m_frmParent is a QPointer and turns null when the owner is destroyed first, so the filter is
    // removed only from a living window.
    if (m_frmParent)
        m_frmParent->removeEventFilter(this);
    if (m_dlg && m_dlg->isVisible())
        m_dlg->unloadWindow(false);
    m_dlg.reset();
}

frmEdit& EditClass::dlg() const
{
    // The window is gone after the owner has closed while this object may live on; clients then
    // get error 91 instead of a null access.
    if (!m_dlg)
        throw objectNotSet();
    return *m_dlg;
}

void EditClass::show()
{
    frmEdit& window = dlg();
    if (window.isVisible()) {
        window.raise();
        window.activateWindow();
        return;
    }
    // Modeless, kept above the owner when there is one. The owner does not own the window (it is
    // this instance's), so that the window never dies with it.
    window.show();
    // The native window handle is there only after show(), so the owner is set afterwards. An
    // owner without a handle of its own counts as none.
    if (window.windowHandle())
        window.windowHandle()->setTransientParent(m_frmParent ? m_frmParent->windowHandle() : nullptr);
}

bool EditClass::OpenText(QString& Filename, int& Zeile, int& Spalte)
{
    try {
        frmEdit& window = dlg();
        // Opening the name already loaded just moves the caret, without reading the file again.
        if (Filename != window.textFileName())
            window.OpenFileName(Filename);
        show();
        // FindRow works on copies, so the caller's variables keep their values whatever it writes
        // back.
        int32_t zeile = Zeile;
        int32_t spalte = Spalte;
        window.FindRow(zeile, spalte);
        return true;
    } catch (const std::exception&) {
        forms::MsgBox(
            QStringLiteral("Die Datei konnte nicht geöffnet werden!\rVergewissern sie sich , dass die "
                           "Datei nicht schreibgeschützt ist"));
        return false;
    }
}

void EditClass::SetPosition(int& lImZeile, int& lImSpalte)
{
    frmEdit& window = dlg();
    int32_t zeile = lImZeile;
    int32_t spalte = lImSpalte;
    window.FindRow(zeile, spalte);
    window.ShowRow();
}

QString EditClass::Text() const
{
    return dlg().text();
}

void EditClass::setText(const QString& strText)
{
    dlg().ensureLoaded();
    dlg().setText(strText);
}

QVariant EditClass::Filename() const
{
    return dlg().windowTitle();
}

void EditClass::setFilename(const QVariant& vNewValue)
{
    const QString name = vNewValue.toString();
    frmEdit& window = dlg();
    // The window title serves as the file name. Setting the same name again must not reach
    // NewFile, which is meant for a changed name.
    if (name == window.windowTitle())
        return;
    window.setWindowTitle(name);
    window.NewFile(name);
}

QString EditClass::ProgrammName() const
{
    return dlg().ProgName();
}

void EditClass::setProgrammName(const QString& strProg)
{
    dlg().setProgName(strProg);
}

QVariant EditClass::CusorPosition() const
{
    return QVariant(int32_t(dlg().caretOffset()));
}

void EditClass::setCusorPosition(const QVariant& vNewValue)
{
    dlg().setCaretOffset(basic::CLng(vNewValue));
}

int EditClass::CurrRow() const
{
    return dlg().caretLine();
}

void EditClass::setCurrRow(int vNewValue)
{
    int32_t zeile = vNewValue;
    int32_t spalte = 1;
    dlg().FindRow(zeile, spalte);
}

bool EditClass::Visible() const
{
    return dlg().isVisible();
}

void EditClass::setVisible(bool vNewValue)
{
    frmEdit& window = dlg();
    // The working directory is handed over here for both builds; the older build gets it at no
    // other point in this class. Only true shows the window, false changes nothing about it.
    window.mstrWorkingDir = m_workingDir;
    if (vNewValue)
        show();
}

QString EditClass::Filter() const
{
    return dlg().dialogFilter();
}

void EditClass::setFilter(const QString& strFilter)
{
    dlg().setDialogFilter(strFilter);
}

QString EditClass::Fehlermeldung() const
{
    return dlg().fehlermeldung();
}

void EditClass::setFehlermeldung(const QString& vNewValue)
{
    dlg().setFehlermeldung(vNewValue);
}

void EditClass::setZorder(const QVariant& vNewValue)
{
    frmEdit& window = dlg();
    // 0 brings the window to the front, any other number sends it behind the others.
    if (basic::CLng(vNewValue) == 0) {
        window.raise();
        window.activateWindow();
    } else {
        window.lower();
    }
}

QObject* EditClass::ParentWindow() const
{
    return m_frmParent.data();
}

void EditClass::setParentWindow(QObject* objParent)
{
    // The new owner is checked before the old one is let go, so a refused object leaves the
    // present link intact. Null is allowed and just detaches.
    QWidget* form = nullptr;
    if (objParent) {
        form = qobject_cast<QWidget*>(objParent);
        if (!form || !form->isWindow())
            throw com::vbError(com::vberr::TypeMismatch, QStringLiteral("Editor"));
    }
    if (m_frmParent)
        m_frmParent->removeEventFilter(this);
    m_frmParent = form;
    if (form)
        form->installEventFilter(this);
}

void EditClass::setHilfeDatei(const QVariant& vHelpFile)
{
    m_helpFile = vHelpFile.toString();
    helpOnF1();
}

void EditClass::setArbVerzeichnis(const QString& strNewValue)
{
    m_workingDir = strNewValue;
    if (isZeph(m_build))
        dlg().mstrWorkingDir = strNewValue;
}

bool EditClass::eventFilter(QObject* watched, QEvent* event)
{
    // Only watches: the base class's result is returned, so the owner still handles its close
    // event itself.
    if (watched == m_frmParent && event->type() == QEvent::Close)
        frmParent_QueryUnload();
    return QObject::eventFilter(watched, event);
}

int32_t EditClass::windowHelpContext() const
{
    // The fuller build has a fixed help page, so setting HilfeKontext changes the page in the
    // older build alone.
    return isZeph(m_build) ? kZephHelpContext : m_helpContext;
}

void EditClass::dlg_ShowHelp()
{
    help::showContext(m_helpFile, windowHelpContext(), m_dlg.get());
}

void EditClass::helpOnF1()
{
    if (!m_dlg)
        return;
    // Page and file are stored on the window as properties, so this has to run again after each
    // change of either; the constructor and both setters call it.
    m_dlg->setProperty("HelpContextID", windowHelpContext());
    m_dlg->setProperty("HelpFile", m_helpFile);
}

void EditClass::dlg_Unload()
{
    emit ExitClass();
}

void EditClass::frmParent_QueryUnload()
{
    // The owner's closing goes on whatever happens here.
    try {
        if (m_dlg) {
            // A visible window is unloaded before it is destroyed; afterwards window() gives
            // nullptr and dlg() throws.
            if (m_dlg->isVisible())
                m_dlg->unloadWindow(false);
            m_dlg.reset();
        }
    } catch (const std::exception&) {
    }
}

void registerTextEdit()
{
    registerFqUtilCtrl();
    registerZephRegistryTools();
    auto& table = com::ClassTable::instance();
    table.registerClass<CfqEdit>();
    table.registerClass<CZephEdit>();
}

} // namespace textedit
