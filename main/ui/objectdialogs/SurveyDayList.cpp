/*
 * Fills combo boxes with the survey days of one survey, selects and reads their entries by id, and
 * shows which import a record came from. Each entry carries its row ID as item data, and 0 belongs
 * to the first entry, "<unbekannt>"; filling, selecting, reading and opening all rest on that
 * convention. Filling resets the lists to that entry, so SelectUtagItem has to come after
 * FillUtagList.
 */
#include "objectdialogs/SurveyDayList.h"

#include "objectdialogs/RecordDialogBase.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "forms/MsgBox.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalBlocker>

namespace objdlg {

// 5 March 2024 with a Null firm and the place "Köln" gives "05.03.2024/<NULL>/Köln". A date that
// is Null or unreadable leaves the part before the first slash empty.
QString utagText(const QVariant& utagDatum, const QVariant& firma, const QVariant& ort)
{
    QString date;
    try {
        if (!basic::IsNull(utagDatum))
            date = basic::CDate(utagDatum).toString(QStringLiteral("dd.MM.yyyy"));
    } catch (const com::ComError&) {
        date.clear();
    }
    const QString f = basic::IsNull(firma) ? QStringLiteral("<NULL>") : firma.toString();
    const QString o = basic::IsNull(ort) ? QStringLiteral("<Null>") : ort.toString();
    return date + QLatin1Char('/') + f + QLatin1Char('/') + o;
}

void FillUtagList(const QList<QComboBox*>& lists, const ado::RecordsetPtr& utage,
                  const QVariant& vUntersuchungId)
{
    for (QComboBox* list : lists) {
        // Signals are blocked here and below so that refilling does not look like a choice by the
        // user.
        const QSignalBlocker block(list);
        list->clear();
        list->addItem(QStringLiteral("<unbekannt>"), 0);
    }
    if (hasRows(utage) && !basic::IsNull(vUntersuchungId)) {
        // A clone is walked, so the shared recordset keeps its filter, sort and row.
        ado::RecordsetPtr walk = utage->clone(ado::adLockReadOnly);
        walk->setFilter(QStringLiteral("UntersuchungID=") + QString::number(basic::CLng(vUntersuchungId)));
        // Checked after filtering, because moveFirst on an empty ADO recordset is an error.
        if (walk->recordCount() > 0) {
            walk->setSort(QStringLiteral("UtagDatum ASC, Firma ASC"));
            for (walk->moveFirst(); !walk->eof(); walk->moveNext()) {
                const QString text =
                    utagText(walk->value(QStringLiteral("UtagDatum")), walk->value(QStringLiteral("Firma")),
                             walk->value(QStringLiteral("Ort")));
                const int32_t id = basic::CLng(walk->value(QStringLiteral("ID")));
                for (QComboBox* list : lists) {
                    const QSignalBlocker block(list);
                    list->addItem(text, id);
                }
            }
        }
    }
    for (QComboBox* list : lists) {
        const QSignalBlocker block(list);
        list->setCurrentIndex(0);
    }
}

// Falls back to the first entry before searching, so a Null, unreadable or unlisted id ends on
// "<unbekannt>". With entries 0, 3 and 7, the value 7 selects index 2 and the value 5 stays at
// index 0.
void SelectUtagItem(QComboBox* list, const QVariant& value)
{
    if (!list)
        return;
    const QSignalBlocker block(list);
    list->setCurrentIndex(list->count() > 0 ? 0 : -1);
    if (basic::IsNull(value))
        return;
    int32_t wanted = 0;
    try {
        wanted = basic::CLng(value);
    } catch (const com::ComError&) {
        return;
    }
    for (int i = 0; i < list->count(); ++i) {
        if (list->itemData(i).toInt() == wanted) {
            list->setCurrentIndex(i);
            return;
        }
    }
}

// Returns 0 for a missing list, for no selection and for "<unbekannt>" alike; OpenUtag treats all
// three as nothing chosen.
int32_t selectedUtag(const QComboBox* list)
{
    if (!list || list->currentIndex() < 0)
        return 0;
    return list->currentData().toInt();
}

int32_t storedUtag(const QVariant& value)
{
    return idOf(value);
}

void OpenUtag(const QComboBox* list)
{
    const int32_t id = selectedUtag(list);
    if (id == 0) {
        forms::MsgBox(QStringLiteral("Bitte wählen Sie zuerst einen Datensatz zur Bearbeitung aus!"),
                      forms::vbOKOnly, QString(), list ? list->window() : nullptr);
        return;
    }
    DialogManager::instance().Show(DialogKind::Untersuchungstag, id, true);
}

// Both boxes must exist, as they are used without a check; a Null id, an empty import table or an
// unknown id empties them.
void ShowImportInfo(const ado::RecordsetPtr& imports, const QVariant& vImportId, QLineEdit* txtImportDatei,
                    QLineEdit* txtImportDatum)
{
    auto clear = [&] {
        txtImportDatei->clear();
        txtImportDatei->setToolTip(QString());
        txtImportDatum->clear();
    };
    if (basic::IsNull(vImportId) || !hasRows(imports)) {
        clear();
        return;
    }
    ado::RecordsetPtr walk = imports->clone(ado::adLockReadOnly);
    walk->find(QStringLiteral("ID=") + QString::number(basic::CLng(vImportId)), 0, ado::adSearchForward);
    // The search leaves the clone at eof when no row matches; the shared recordset keeps its own
    // row.
    if (walk->eof()) {
        clear();
        return;
    }
    const QString datei = walk->value(QStringLiteral("Datei")).toString();
    // Backslashes are turned round in a copy because QFileInfo splits at them only on Windows.
    // "C:\data\a.xml" with ID 4 shows as "a.xml (Id: 4)", while the tooltip keeps the stored path.
    txtImportDatei->setText(
        QFileInfo(QString(datei).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName() +
        QStringLiteral(" (Id: ") + basic::CStr(walk->value(QStringLiteral("ID"))) + QLatin1Char(')'));
    txtImportDatei->setToolTip(datei);
    const QVariant datum = walk->value(QStringLiteral("Datum"));
    txtImportDatum->setText(basic::IsNull(datum)
                                ? QString()
                                : basic::CDate(datum).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
}

} // namespace objdlg
