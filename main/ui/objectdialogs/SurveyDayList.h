#pragma once
// The survey-day choice of an inspection run and the import origin of a section or manhole, shared
// by the section and the manhole dialogs.
//
// A survey-day list is a plain combo box: entry 0 "<unbekannt>" with item data 0, then the survey
// days of the record's survey ordered by date and firm, each with its Id as item data and the text
// "dd.mm.yyyy/Firma/Ort" ("<NULL>" for a missing firm, "<Null>" for a missing place). Only a pick by
// the user (the combo's activated signal) may write into the run: filling and positioning by code
// never do, so browsing leaves the runs as they are.

#include "ado/Recordset.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>

class QComboBox;
class QLineEdit;

namespace objdlg {

// The text of one survey day in the list.
QString utagText(const QVariant& utagDatum, const QVariant& firma, const QVariant& ort);
// Fills every list with "<unbekannt>" and the survey days of survey vUntersuchungId (none for Null)
// read from the survey-day recordset (its position, filter and sort are not touched); each list
// then shows entry 0.
void FillUtagList(const QList<QComboBox*>& lists, const ado::RecordsetPtr& utage,
                  const QVariant& vUntersuchungId);
// Selects entry 0, then (unless value is Null) the first entry whose item data equals value.
void SelectUtagItem(QComboBox* list, const QVariant& value);
// The item data of the entry shown (0 for "<unbekannt>" or none).
int32_t selectedUtag(const QComboBox* list);
// The run's survey day as the list compares it: Null and 0 both mean none (0).
int32_t storedUtag(const QVariant& value);
// The edit button beside a list: the survey-day dialog on the day chosen, or the message
// "Bitte wählen Sie zuerst einen Datensatz zur Bearbeitung aus!" when none is chosen.
void OpenUtag(const QComboBox* list);
// The import origin: the file name part of Import.Datei with " (Id: n)", the full path as tooltip,
// and Import.Datum as "dd.MM.yyyy hh:mm:ss"; empty boxes when vImportId is Null or not found.
void ShowImportInfo(const ado::RecordsetPtr& imports, const QVariant& vImportId, QLineEdit* txtImportDatei,
                    QLineEdit* txtImportDatum);

} // namespace objdlg
