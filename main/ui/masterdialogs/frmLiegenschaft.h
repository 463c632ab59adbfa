#pragma once
// The property dialog "Liegenschaft" (dialog kind 0): the rows of the table Liegenschaft over the
// shared recordset rsLiegenschaft, on the record dialog frame, with TabLiegenschaft for its checks
// (122 number missing, 1113 name missing) and for re-reading the recordsets below a property.
// Tab "Allgemein" holds the master data, tab "Bewertung" the locked results of the classification.
//
// A new property gets ErstDatum, AenderungDatum and EinlGenehmigung = now, the next id of slot 0,
// VersionsNr "0196", the name "<unbenannt>" and DatensatzOK False.

#include "masterdialogs/RecordDialogFrame.h"

#include "records/TabLiegenschaft.h"

class QPlainTextEdit;
class QTabWidget;

class frmLiegenschaft : public TableRecordDialog<TabLiegenschaft> {
    Q_OBJECT

public:
    static constexpr int kHelpContext = 2306;
    static constexpr int kHelpAllgemein = 2308;
    static constexpr int kHelpBewertung = 2310;

    explicit frmLiegenschaft(QWidget* owner = nullptr);
    ~frmLiegenschaft() override;

    QLineEdit* txtLiegenschaft = nullptr;
    QLineEdit* txtLiegenschaftNr = nullptr;
    QLineEdit* txtEinlGenehmigung = nullptr;
    QTabWidget* sstab = nullptr;

protected:
    void setNewRowDefaults() override;
    modUtil::Controls checkControls() const override;

private:
    QWidget* buildAllgemein();
    QWidget* buildBewertung();
};
