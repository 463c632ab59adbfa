#pragma once
// The export commands (automation class "FQ03.Export"): for the ISYBAU 96 and 2001 section (H) and
// manhole (S) files a dialog member, which shows the export dialog, runs the export with the
// values chosen and reports the outcome, and a worker member, which runs the writer with the
// values it is given and returns its result (the problems it logged; -1 when there was nothing to
// export), without dialog or report. The ISYBAU 2006/2013 export has a dialog member only.
//
// The report of a dialog member: "Export fehlerfrei durchgeführt" (title "Info") only for the
// result 0; the error list on the entries logged since the start for a positive result; nothing
// more for a negative one, whose writer has said why. A cancelled dialog returns 0 and shows
// nothing. A worker whose run fails (the file cannot be opened or written, an error ends it) raises
// the reason to its caller (commands::RunFailed) instead of returning the count; the dialog
// members take the count and open the error list, which names the reason too. The ISYBAU 2006/2013
// dialog member called by an automation client raises the reason of a failed export (RunFailed
// with -1) instead of the writer's box. A worker refuses to run without an open project, and is
// refused a survey of another ISYBAU version than its own, with the reason of its dialog ("Die
// gewählte Untersuchung ist nicht vom Typ 0196!"). colUntersuchung: the survey names, as
// a list (of texts) or one text. A run is a long operation of the program
// (mainprogram::LongOperation), and every member is refused at once while an operation of another
// caller runs (mainprogram::RefuseWhileBusy).
#include <QObject>
#include <QString>
#include <QVariant>

class Export : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{AD3AE29A-5EE2-4303-9CDD-0EB3762EEC08}")
    Q_CLASSINFO("InterfaceId", "{F77042A1-5AA1-459F-B2FC-0EFC96E0F5B2}")
    Q_CLASSINFO("ProgId", "FQ03.Export")
    Q_CLASSINFO("DispId:Isybau2006Dialog", "0x60030000")
    Q_CLASSINFO("DispId:Isybau96Dialog", "0x60030001")
    Q_CLASSINFO("DispId:Isybau96", "0x60030002")
    Q_CLASSINFO("DispId:Isybau01Dialog", "0x60030003")
    Q_CLASSINFO("DispId:Isybau01", "0x60030004")
    Q_CLASSINFO("DispId:IsyBau96SDialog", "0x60030005")
    Q_CLASSINFO("DispId:Isybau96S", "0x60030006")
    Q_CLASSINFO("DispId:IsyBau01SDialog", "0x60030007")
    Q_CLASSINFO("DispId:Isybau01S", "0x60030008")

public:
    explicit Export(QObject* parent = nullptr);
    ~Export() override;

    Q_INVOKABLE int Isybau2006Dialog();
    Q_INVOKABLE int Isybau96Dialog();
    Q_INVOKABLE int Isybau96(int& lUnterstagID, QString& strDatei, QString& strLiegenschaft,
                             QVariant& colUntersuchung, int& iTyp, bool& bAuswahl, int& lAuswahlID,
                             bool& bLeereFelder, bool& bDatenFehler);
    Q_INVOKABLE int Isybau01Dialog();
    Q_INVOKABLE int Isybau01(int& lUnterstagID, QString& strDatei, QString& strLiegenschaft,
                             QVariant& colUntersuchung, int& iTyp, bool& bAuswahl, int& lAuswahlID,
                             bool& bLeereFelder, bool& bDatenFehler);
    Q_INVOKABLE int IsyBau96SDialog();
    Q_INVOKABLE int Isybau96S(int& lUnterstagID, QString& strDatei, QString& strLiegenschaft,
                              QVariant& colUntersuchung, int& iTyp, bool& bAuswahl, int& lAuswahlID,
                              bool& bLeereFelder, bool& bDatenFehler);
    Q_INVOKABLE int IsyBau01SDialog();
    Q_INVOKABLE int Isybau01S(int& lUnterstagID, QString& strDatei, QString& strLiegenschaft,
                              QVariant& colUntersuchung, int& iTyp, bool& bAuswahl, int& lAuswahlID,
                              bool& bLeereFelder, bool& bDatenFehler);

private:
    enum class File { Section, Manhole };
    int Worker(File file, int version, int lUnterstagID, const QString& strDatei,
               const QString& strLiegenschaft, const QVariant& colUntersuchung, int iTyp, bool bAuswahl,
               int lAuswahlID, bool bLeereFelder, bool bDatenFehler);
    int DialogRun(File file, int version);
};
