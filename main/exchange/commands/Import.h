#pragma once
// The import commands (automation class "FQ03.Import"): for each kind of exchange file a dialog
// member, which shows the import dialog, runs the import with the values chosen and reports the
// outcome (the message "Import fehlerfrei durchgeführt" for a result of 0, else the error list on
// the entries logged since the start), and a worker member, which runs the reader with the values
// it is given and returns the reader's result, without dialog or report. A cancelled dialog
// returns 0. The dialog members rebuild the explorer tree afterwards (not the network master file
// import, which changes no tree).
//
// Every argument is passed by reference; every member returns a Long. A worker refuses to run
// without an open project (the data layer's error of a closed object). While a worker runs, its
// reader is the running reader of GlobalVars of its kind, the record dialogs and the section
// graphic are closed and the graphic follows no observation events; on every way out, a failure
// included, the running reader is cleared and the graphic's events are on again. A worker's run is a
// long operation of the program (mainprogram::LongOperation): meanwhile the project is neither
// opened nor closed and the main window runs no command. Every member is refused at once
// (mainprogram::RefuseWhileBusy) while an operation of another caller runs: the import or export
// of another automation client, or a command of the main window.
//
// Every failure reaches the caller of a worker as a com::ComError with its reason
// (commands::RunFailed): a read of an XML file (ISYBAU 2006/2013, ZF) that fails as a whole instead
// of the result -1, a fixed-column import that fails (nothing is stored then: a full disk, a file
// another program holds) instead of its count, and a check after an import that fails (the
// imported data stay stored, and the reason says so) instead of the import's count. The dialog
// members take the result the run had and open the error list, which holds the reason too; after
// a failed check they never say "Import fehlerfrei durchgeführt" (the box of the failure has said
// what happened).
#include <QObject>
#include <QString>
#include <QVariant>

class Import : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{85859EC9-3D5F-4BAF-997C-8417E5151E6B}")
    Q_CLASSINFO("InterfaceId", "{398B50A5-3B7C-4ACE-9A75-EF1F9FBD047F}")
    Q_CLASSINFO("ProgId", "FQ03.Import")
    Q_CLASSINFO("DispId:IsybauZfDialog", "0x60030000")
    Q_CLASSINFO("DispId:IsybauZf", "0x60030001")
    Q_CLASSINFO("DispId:Isybau2006ZustDialog", "0x60030002")
    Q_CLASSINFO("DispId:Isybau2006StDialog", "0x60030003")
    Q_CLASSINFO("DispId:Isybau96Dialog", "0x60030004")
    Q_CLASSINFO("DispId:Isybau96", "0x60030005")
    Q_CLASSINFO("DispId:Isybau2006St", "0x60030006")
    Q_CLASSINFO("DispId:Isybau2006Zust", "0x60030007")
    Q_CLASSINFO("DispId:Isybau01", "0x60030008")
    Q_CLASSINFO("DispId:IsyBauKDialog", "0x60030009")
    Q_CLASSINFO("DispId:IsyBau01SDialog", "0x6003000a")
    Q_CLASSINFO("DispId:IsyBau01HDialog", "0x6003000b")
    Q_CLASSINFO("DispId:Isybau01S", "0x6003000c")
    Q_CLASSINFO("DispId:IsyBau96SDialog", "0x6003000d")
    Q_CLASSINFO("DispId:IsybauK", "0x6003000e")
    Q_CLASSINFO("DispId:Isybau96S", "0x6003000f")

public:
    // The import mode of the readers (the entry positions of the mode lists).
    enum fqImportTyp { fqNewOrUpdate = 0, fqNew = 1, fqUpdate = 2 };
    Q_ENUM(fqImportTyp)

    explicit Import(QObject* parent = nullptr);
    ~Import() override;

    Q_INVOKABLE int IsybauZfDialog();
    Q_INVOKABLE int IsybauZf(QString& strDatei, QString& strLiegenschaft, QString& strUntersuchung,
                             QString& strUntersNameInDatei);
    Q_INVOKABLE int Isybau2006ZustDialog();
    Q_INVOKABLE int Isybau2006StDialog();
    Q_INVOKABLE int Isybau96Dialog();
    Q_INVOKABLE int Isybau96(QString& strDatei, QString& strLiegenschaft, QString& strUntersuchung, int& iTyp,
                             bool& bAuswahl, int& lAuswahlID, bool& bLeereFelder, bool& bDatenFehler,
                             bool& bASCII);
    Q_INVOKABLE int Isybau2006St(QString& strDatei, QString& strStamKoll, QString& strLiegenschaft,
                                 QString& strUntersuchung, bool& bLeereFelder, bool& bDatenFehler);
    Q_INVOKABLE int Isybau2006Zust(QString& strDatei, QString& strStamKoll, QString& strAuftrag,
                                   QString& strLiegenschaft, QString& strUntersuchung, bool& bLeereFelder,
                                   bool& bDatenFehler, int& iImpTyp);
    Q_INVOKABLE int Isybau01(QString& strDatei, QString& strLiegenschaft, QString& strUntersuchung, int& iTyp,
                             bool& bAuswahl, int& lAuswahlID, bool& bLeereFelder, bool& bDatenFehler,
                             bool& bASCII);
    Q_INVOKABLE int IsyBauKDialog();
    Q_INVOKABLE int IsyBau01SDialog();
    Q_INVOKABLE int IsyBau01HDialog();
    Q_INVOKABLE int Isybau01S(QString& strDatei, QString& strLiegenschaft, QString& strUntersuchung,
                              int& iTyp, bool& bAuswahl, int& lAuswahlID, bool& bLeereFelder,
                              bool& bDatenFehler, bool& bVerglSchaechte, bool& bChkAscii);
    Q_INVOKABLE int IsyBau96SDialog();
    Q_INVOKABLE int IsybauK(QString& strDatei, QString& strLiegenschaft, QString& strUntersuchung, int& iTyp,
                            bool& bAuswahl, int& lAuswahlID, bool& bLeereFelder, bool& bDatenFehler,
                            bool& bVerglSchaechte, bool& bChkAscii);
    Q_INVOKABLE int Isybau96S(QString& strDatei, QString& strLiegenschaft, QString& strUntersuchung,
                              int& iTyp, bool& bAuswahl, int& lAuswahlID, bool& bLeereFelder,
                              bool& bDatenFehler, bool& bVerglSchaechte, bool& bChkAscii);

private:
    int Isybau96Worker(int version, QString& strDatei, QString& strLiegenschaft, QString& strUntersuchung,
                       int& iTyp, bool& bAuswahl, int& lAuswahlID, bool& bLeereFelder, bool& bDatenFehler,
                       bool& bASCII);
    int Isybau96SWorker(int version, QString& strDatei, QString& strLiegenschaft, QString& strUntersuchung,
                        int& iTyp, bool& bAuswahl, int& lAuswahlID, bool& bLeereFelder, bool& bDatenFehler,
                        bool& bVerglSchaechte, bool& bChkAscii);
    int SectionDialog(bool version2);
    int ManholeDialog(bool version2);
};
