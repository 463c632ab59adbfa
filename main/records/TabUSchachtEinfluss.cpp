// The transfer of the influence factors of the sections onto the manholes (TabUSchacht).

#include "TabUHaltung.h"
#include "TabUntersuchung.h"
#include "TabUSchacht.h"

#include "core/app/MainWindowHost.h"
#include "core/data/RecordsetStatusSaver.h"
#include "errors/ErrorLogger.h"
#include "errors/FqFehlercode.h"
#include "errors/RuntimeError.h"

#include "basic/Basic.h"
#include "forms/Progress.h"

#include <QDialog>

#include <QDateTime>
#include <QStringList>

using namespace records;

namespace {

const QStringList kEinflussgroessen = {
    QStringLiteral("KanalartID"),         QStringLiteral("MediumID"),     QStringLiteral("SchutzzoneID"),
    QStringLiteral("GrundwasserstandID"), QStringLiteral("UntergrundID"),
};

// Unloads the progress window on every path.
struct ProgressGuard {
    std::unique_ptr<forms::ProgressWindow> window;
    ~ProgressGuard()
    {
        if (window)
            window->Hide();
    }
};

} // namespace

int16_t TabUSchacht::GetEinflussgroessen(int16_t iIdTyp, int32_t lId, bool bOverwrite, bool bLog)
{
    TabUHaltung haltung;
    const ScopedRecordsetState manholes(m_rs);
    const ScopedRecordsetState sections(haltung.Recordset());
    ado::Recordset& r = rs();

    // The scope. An id of 0 names no property, survey or manhole: it selects nothing.
    if (iIdTyp == 0) {
        r.setFilter(QString());
        r.setSort(QStringLiteral("UntersuchungID"));
    } else if (lId == 0) {
        return 0;
    } else if (iIdTyp == 1) {
        QStringList parts;
        {
            TabUntersuchung untersuchung;
            const ScopedRecordsetState surveys(untersuchung.Recordset());
            untersuchung.setParentId(lId);
            ado::Recordset& s = *untersuchung.Recordset();
            for (s.moveFirst(); !s.eof(); s.moveNext())
                parts.append(QStringLiteral("UntersuchungID=") +
                             QString::number(basic::CLng(s.value(QStringLiteral("Id")))));
        }
        if (parts.isEmpty())
            return 0; // a property without surveys has no manholes
        r.setFilter(parts.join(QStringLiteral(" OR ")));
        r.setSort(QStringLiteral("UntersuchungID"));
    } else if (iIdTyp == 2) {
        r.setFilter(QStringLiteral("UntersuchungID=") + QString::number(lId));
    } else if (iIdTyp == 3) {
        r.setFilter(QStringLiteral("ID=") + QString::number(lId));
    }
    if (isEmpty())
        return 0;

    ProgressGuard progress;
    MainWindowHost* main = frmMain();
    progress.window = forms::createProgressWindow(main ? main->mainWidget() : nullptr);
    progress.window->Init(QStringLiteral("Schacht"), QString(), r.recordCount(), 0,
                          QStringLiteral("Übertragung von Einflußgrößen"));
    progress.window->Show();

    int16_t counter = 0;
    int32_t lastSurvey = -1;
    try {
        for (r.moveFirst(); !r.eof();) {
            const QVariant name = r.value(QStringLiteral("Name"));
            progress.window->SetMeldung2(basic::IsNull(name) ? QVariant(QString()) : name);
            const QVariant survey = r.value(QStringLiteral("UntersuchungID"));
            bool found = false;
            // A manhole without a survey or a name has no section to take the factors from.
            if (!basic::IsNull(survey) && !basic::IsNull(name)) {
                if (basic::CLng(survey) != lastSurvey) {
                    lastSurvey = basic::CLng(survey);
                    haltung.setParentId(lastSurvey);
                }
                found = haltung.GetEinflussgroessenForSchacht(name.toString());
            }
            const int32_t id = basic::CLng(r.value(QStringLiteral("Id")));
            if (found) {
                for (const QString& column : kEinflussgroessen) {
                    if (bOverwrite || basic::IsNull(r.value(column)))
                        r.setValue(column, haltung.Value(column));
                }
                r.setValue(QStringLiteral("AenderungDatum"), basic::Now());
                r.update();
            } else {
                if (bLog)
                    ErrorLogger::instance().LogCheckError(fqErrH2SNichtGefunden, id);
                ++counter;
            }
            if (progress.window->Abbruch()) {
                if (bLog)
                    ErrorLogger::instance().LogCheckError(fqErrH2SAbbruch, id);
                ++counter;
                break;
            }
            r.moveNext();
            progress.window->Weiter(1);
        }
    } catch (...) {
        // A data error (a save the database refuses) ends the run: it is logged and counted, the
        // refused manhole's changes are discarded, the manholes handled so far keep their factors,
        // and the filters, sort orders and rows are put back as on every other path.
        ErrorLogger::instance().LogDBError(RuntimeError::Current());
        ++counter;
        DiscardRefusedRow();
    }
    return counter;
}
