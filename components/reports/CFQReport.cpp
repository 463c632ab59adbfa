/*
 * Runs the report commands: the user chooses in a dialog, then a recordset is bound to a viewer
 * window, its header filled and the window shown (mode 1) or printed (mode 2). Selection and
 * printing share runSelection and OpenReports, whose windows this object owns until CloseAll. The
 * error report instead counts the rows of Fehlerlog, filters them by the chosen group and uses a
 * window outside that list. CloseAll, run by the destructor or when the owner closes, drops
 * dialog, windows, settings and catalogue together.
 */
#include "CFQReport.h"

#include "frmBerichte.h"
#include "frmFehlerBericht.h"
#include "frmReport.h"
#include "Modal.h"
#include "SQLBuilder.h"

#include "com/ClassTable.h"
#include "com/ComError.h"
#include "forms/EventPump.h"
#include "forms/MsgBox.h"
#include "report/Report.h"
#include "report/ReportViewer.h"

#include <QComboBox>
#include <QEvent>
#include <QWindow>

#include <exception>

namespace reports {

namespace {

// One reference shared by all CFQReport objects. The QPointer turns null when the window is
// destroyed, so lastReportWindow() does not hand out a dangling pointer.
QPointer<frmReport>& lastWindow()
{
    static QPointer<frmReport> window;
    return window;
}

// The hourglass on the owner while reports are made, restored on every way out.
class Hourglass {
public:
    explicit Hourglass(QWidget* owner) : m_owner(owner)
    {
        if (m_owner)
            m_owner->setCursor(Qt::WaitCursor);
    }
    ~Hourglass() { off(); }
    // The default pointer while a dialog waits for the user, and the hourglass again after.
    void off()
    {
        if (m_owner)
            m_owner->unsetCursor();
    }
    void on()
    {
        if (m_owner)
            m_owner->setCursor(Qt::WaitCursor);
    }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;

private:
    // The owner may be destroyed while a dialog or the event pump runs; the pointer is then null
    // and the cursor calls are skipped.
    QPointer<QWidget> m_owner;
};

// The catalogue reference of one command, cleared when the command ends (unless it is kept).
class CatalogueScope {
public:
    // With keep set, the catalogue stays current after the command, until a later command replaces
    // it or CloseAll clears it.
    CatalogueScope(const ReportCatalogue& catalogue, bool keep) : m_keep(keep)
    {
        setCurrentCatalogue(&catalogue);
    }
    ~CatalogueScope()
    {
        if (!m_keep)
            setCurrentCatalogue(nullptr);
    }
    CatalogueScope(const CatalogueScope&) = delete;
    CatalogueScope& operator=(const CatalogueScope&) = delete;

private:
    bool m_keep;
};

// The kinds whose query takes the plant type chosen in the dialog; the others get -1.
bool usesPlantType(int16_t kind)
{
    switch (kind) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 11:
    case 13:
    case 14:
        return true;
    default:
        return false;
    }
}

// Called from catch blocks: the exception is not passed in but obtained through com::currentError.
void reportFailure(const QString& procedure, QWidget* owner)
{
    forms::MsgBox(com::currentError(QStringLiteral("fqReport2")).description() + procedure, forms::vbOKOnly,
                  QString(), owner);
}

} // namespace

// Walks the recordset once from its first row and leaves it at the end. The ranges have gaps that
// fall to other: 150 counts as file, 200 as check and 1498 as classification, but 100 and 1499 as
// other.
ErrorCounts countErrors(const ado::RecordsetPtr& rows)
{
    ErrorCounts counts;
    // BOF and EOF together mean there are no rows, and moveFirst would fail on an empty recordset.
    if (!rows || (rows->bof() && rows->eof()))
        return counts;
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        const QVariant v = rows->value(QStringLiteral("Nummer"));
        const long n = v.isValid() ? v.toLongLong() : 0;
        if (!v.isValid())
            ++counts.other;
        else if (n > 100 && n < 200)
            ++counts.file;
        else if (n >= 200 && n < 1000)
            ++counts.check;
        else if (n >= 1000 && n < 1499)
            ++counts.classification;
        else
            ++counts.other;
    }
    return counts;
}

// The ranges must match those in countErrors. Only group 1 is also limited to one import: group 1
// with id 7 gives "Nummer > 100 AND Nummer < 200 AND ImDateiID = 7", so it can show fewer rows
// than were counted. The numeric 0 is ADO's value for no filter, hence the QVariant.
QVariant errorFilter(int16_t group, int32_t importId)
{
    switch (group) {
    case 1:
        return QStringLiteral("Nummer > 100 AND Nummer < 200 AND ImDateiID = %1").arg(importId);
    case 2:
        return QStringLiteral("Nummer >= 200 AND Nummer < 1000");
    case 3:
        return QStringLiteral("Nummer >= 1000 AND Nummer < 1499");
    default:
        return 0;
    }
}

CFQReport::CFQReport(QObject* parent) : QObject(parent), m_dlg(std::make_unique<frmBerichte>()) {}

CFQReport::~CFQReport()
{
    CloseAll();
}

frmReport* CFQReport::lastReportWindow()
{
    return lastWindow().data();
}

QList<frmReport*> CFQReport::reportWindows() const
{
    QList<frmReport*> list;
    for (const auto& w : m_windows)
        list.append(w.get());
    return list;
}

void CFQReport::setParentForm(QObject* form)
{
    // The previous owner is released first, so that closing it no longer triggers CloseAll here.
    if (m_frmParent)
        m_frmParent->removeEventFilter(this);
    // An object that is not a widget gives null, which leaves the component without an owner.
    m_frmParent = qobject_cast<QWidget*>(form);
    if (m_frmParent)
        m_frmParent->installEventFilter(this);
}

void CFQReport::setHilfeDatei(const QVariant& file)
{
    m_helpFile = file.toString();
    if (m_dlg)
        m_dlg->helpFile = m_helpFile;
}

// The filter runs before the owner handles its own close event, and the event is then passed on
// unless the base class filters it.
bool CFQReport::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_frmParent && event->type() == QEvent::Close)
        CloseAll();
    return QObject::eventFilter(watched, event);
}

void CFQReport::Init(QObject* registry)
{
    try {
        ReportSettings::load(registry);
    } catch (const std::exception&) {
        reportFailure(QStringLiteral(" CFQReport.Init()"), m_frmParent);
    }
}

bool CFQReport::runSelection(QObject* registry)
{
    m_settings = ReportSettings::load(registry);
    // CloseAll destroys the dialog, so a command after it needs a new one. Otherwise the same
    // dialog is reused, and it outlives the modal run so that callers can read the choices from
    // it.
    if (!m_dlg)
        m_dlg = std::make_unique<frmBerichte>();
    m_dlg->helpFile = m_helpFile;
    m_dlg->Activate();
    runModal(*m_dlg, m_frmParent);
    return !m_dlg->bCancel;
}

void CFQReport::ShowAuswahl(const ReportCatalogue& catalogue, QObject* registry)
{
    CatalogueScope scope(catalogue, true);
    // The order matters: the survey recordset is requested only after the dialog was confirmed,
    // and a catalogue lacking it raises error 91 to the caller.
    if (!runSelection(registry) || catalogueRecordset(QStringLiteral("rsUntersuchung"))->eof())
        return;
    const int32_t surveyId = m_dlg->chosenSurveyId();
    Hourglass busy(m_frmParent);
    OpenReports(surveyId, 1, m_dlg->AnzuzeigenderTyp());
}

void CFQReport::PrintReports(const ReportCatalogue& catalogue, QObject* registry)
{
    CatalogueScope scope(catalogue, false);
    try {
        if (!runSelection(registry))
            return;
        // The survey chosen in the list, by its id: names need not be unique.
        const int32_t surveyId = m_dlg->chosenSurveyId();
        Hourglass busy(m_frmParent);
        OpenReports(surveyId, 2, m_dlg->AnzuzeigenderTyp());
    } catch (const std::exception&) {
        reportFailure(QStringLiteral("Sub PrintReports()"), m_frmParent);
    }
    m_settings = {};
}

HeaderTexts CFQReport::headerTexts() const
{
    HeaderTexts texts;
    if (m_dlg) {
        texts.liegenschaft = m_dlg->cmbLiegenschaft->currentText();
        texts.untersuchung = m_dlg->cmbUntersuchung->currentText();
        texts.untersuchungId = m_dlg->chosenSurveyId();
    }
    return texts;
}

void CFQReport::OpenReports(int32_t surveyId, int mode, int32_t plantType)
{
    SQLBuilder builder;
    for (int16_t kind : m_dlg->chosenKinds()) {
        auto window = std::make_unique<frmReport>();
        frmReport& w = *window;
        // The list takes ownership before anything can fail in Init or the query. The reference w
        // stays valid when the vector grows, because only the unique_ptr moves, not the window.
        m_windows.push_back(std::move(window));
        w.helpFile = m_helpFile;
        w.Init(kind);
        // Kind 1 is queried with the fixed id 1 instead of the chosen survey.
        const ado::RecordsetPtr rs =
            builder.Recordset(kind, kind == 1 ? 1 : surveyId, usesPlantType(kind) ? plantType : -1);
        w.report().SetDataSource(rs);
        fillHeader(kind, w, plantType, m_settings, headerTexts());
        if (kind == 12) {
            w.CRViewer->setEnableGroupTree(true);
            w.CRViewer->setDisplayGroupTree(true);
        }
        if (kind == 4 || kind == 16)
            w.CRViewer->setToolTip(QString());
        ShowOrPrintReport(w, mode);
        m_viewer = &w;
    }
}

// Standard exceptions are reported here and not passed on, so OpenReports continues with the next
// chosen kind after one fails to show or print.
void CFQReport::ShowOrPrintReport(frmReport& window, int mode)
{
    try {
        window.CRViewer->setEnableAnimationCtrl(false);
        window.CRViewer->setEnableRefreshButton(false);
        if (mode == 1) {
            forms::DoEvents();
            window.CRViewer->Zoom(1);
            forms::DoEvents();
            // The viewer stays above the window it was opened from: its owner is named before it
            // is shown, as the window system reads it when the window appears.
            if (m_frmParent && m_frmParent->window()->windowHandle()) {
                // windowHandle() can be null until the native window exists, so it is created
                // before the owner is set.
                window.createWinId();
                if (QWindow* handle = window.windowHandle())
                    handle->setTransientParent(m_frmParent->window()->windowHandle());
            }
            window.show();
            forms::DoEvents();
            window.raise();
            lastWindow() = &window;
        } else if (mode == 2) {
            forms::DoEvents();
            lastWindow() = &window;
            window.printWithDialog(m_frmParent);
        }
    } catch (const std::exception&) {
        reportFailure(QStringLiteral("ShowOrPrintReport()"), m_frmParent);
    }
}

void CFQReport::ErrorReport(const ReportCatalogue& catalogue, QObject* registry, int16_t& mode,
                            QWidget* owner)
{
    CatalogueScope scope(catalogue, false);
    try {
        frmFehlerBericht dlg;
        dlg.helpFile = m_helpFile;
        ado::RecordsetPtr rows = ado::Recordset::create();
        rows->open(QStringLiteral("SELECT* FROM Fehlerlog"), catalogueConnection(), ado::adOpenStatic,
                   ado::adLockReadOnly, ado::adCmdText);
        // Detaching the recordset from its connection lets the fetched rows be counted, filtered
        // and shown without it.
        rows->setActiveConnection(nullptr);
        if (rows->bof() && rows->eof()) {
            forms::MsgBox(kNoErrors, forms::vbOKOnly, QString(), owner);
            return;
        }
        setParentForm(owner);
        Hourglass busy(m_frmParent);
        const ErrorCounts counts = countErrors(rows);
        dlg.Load();
        dlg.SetCounts(counts.file, counts.check, counts.classification, counts.all());
        busy.off();
        runModal(dlg, m_frmParent);
        busy.on();
        // A cancelled dialog or a type below 1 ends the command without a report.
        if (!dlg.m_bCancel && dlg.m_iTyp >= 1)
            ShowErrorreport(rows, registry, errorFilter(dlg.m_iTyp, dlg.m_ImportId), mode);
    } catch (const std::exception&) {
        reportFailure(QStringLiteral("Sub Errorreport()"), owner);
    }
}

void CFQReport::ShowErrorreport(const ado::RecordsetPtr& rows, QObject* registry, const QVariant& filter,
                                int mode)
{
    frmReport* window = nullptr;
    try {
        m_settings = ReportSettings::load(registry);
        // This window is not put in m_windows, so CloseAll leaves it open; WA_DeleteOnClose frees
        // it when the user closes it.
        window = new frmReport();
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->helpFile = m_helpFile;
        window->Init(1);
        rows->setFilter(filter);
        window->report().SetDataSource(rows);
        fillHeader(1, *window, -1, m_settings, headerTexts());
        ShowOrPrintReport(*window, mode);
        // A shown window stays open on its own; one that was only printed goes.
        if (!window->isVisible())
            delete window;
    } catch (const std::exception&) {
        reportFailure(QStringLiteral("Sub ShowErrorreport()"), m_frmParent);
        // Still null when loading the settings failed; deleting a null pointer does nothing.
        delete window;
    }
    m_settings = {};
}

// Also clears the component-wide catalogue, which all CFQReport objects share. m_viewer is reset
// before the list is cleared because it only points at a window the list owns.
void CFQReport::CloseAll()
{
    setCurrentCatalogue(nullptr);
    m_settings = {};
    m_viewer = nullptr;
    m_windows.clear();
    m_dlg.reset();
    if (m_frmParent) {
        m_frmParent->removeEventFilter(this);
        m_frmParent = nullptr;
    }
}

void registerReports()
{
    com::ClassTable::instance().registerClass<CFQReport>();
}

} // namespace reports
