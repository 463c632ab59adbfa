#pragma once
// fqErrCtrl: the error row control. It shows one row of the project's error log (table FehlerLog)
// as a small panel: number, type, source and description, and the buttons "Editieren" (asks the host
// to open the record or file the row is about; a double-click on the row does the same) and
// "Hilfe" (asks for the help topic of the error).
// Its host, the error list, creates one per row and binds eleven text properties to the row's
// columns; it receives the button clicks through the relay object Events (CtlEvents). All eleven
// values are held as text.

#include "CtlEvents.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace controls {

class fqErrCtrl : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{33856CF9-35B8-4E6D-979E-3B0457EB6256}")
    Q_CLASSINFO("InterfaceId", "{126B92EB-A89F-437C-9610-29C4425C9D81}")
    Q_CLASSINFO("ProgId", "FqControls.fqErrCtrl")
    Q_PROPERTY(QString Tabelle READ Tabelle WRITE setTabelle)
    Q_PROPERTY(QString Feld READ Feld WRITE setFeld)
    Q_PROPERTY(QString DatensatzID READ DatensatzID WRITE setDatensatzID)
    Q_PROPERTY(QString ID READ ID WRITE setID)
    Q_PROPERTY(QString Nummer READ Nummer WRITE setNummer)
    Q_PROPERTY(QString Quelle READ Quelle WRITE setQuelle)
    Q_PROPERTY(QString FehlBeschr READ FehlBeschr WRITE setFehlBeschr)
    Q_PROPERTY(QString ImZeile READ ImZeile WRITE setImZeile)
    Q_PROPERTY(QString ImSpalte READ ImSpalte WRITE setImSpalte)
    Q_PROPERTY(QString HlpFile READ HlpFile WRITE setHlpFile)
    Q_PROPERTY(QString HlpCont READ HlpCont WRITE setHlpCont)
    Q_PROPERTY(controls::CtlEvents* Events READ Events WRITE setEvents)
    Q_PROPERTY(bool Edit READ EditValue WRITE setEditValue)
    Q_PROPERTY(bool BearbClicked READ BearbClicked WRITE setBearbClicked)
    Q_PROPERTY(bool HilfeClicked READ HilfeClicked WRITE setHilfeClicked)
    Q_PROPERTY(QVariant ImportVisible READ ImportVisible WRITE setImportVisible)
    Q_PROPERTY(QVariant EditClicked READ EditClicked WRITE setEditClicked)
    Q_PROPERTY(QVariant EditButtonEnabled READ EditButtonEnabled WRITE setEditButtonEnabled)

public:
    explicit fqErrCtrl(QWidget* parent = nullptr);
    ~fqErrCtrl() override;

    QString Tabelle() const;
    void setTabelle(const QString& value);
    QString Feld() const;
    void setFeld(const QString& value);
    QString DatensatzID() const;
    void setDatensatzID(const QString& value);
    QString ID() const;
    void setID(const QString& value);
    QString Nummer() const;
    void setNummer(const QString& value);
    // Shown (and read back) shortened to at most 60 characters by ShortenPath.
    QString Quelle() const;
    void setQuelle(const QString& value);
    QString FehlBeschr() const;
    void setFehlBeschr(const QString& value);
    QString ImZeile() const;
    void setImZeile(const QString& value);
    QString ImSpalte() const;
    void setImSpalte(const QString& value);
    QString HlpFile() const;
    void setHlpFile(const QString& value);
    QString HlpCont() const;
    void setHlpCont(const QString& value);

    // The relay of this instance, created on first use; a write changes nothing.
    CtlEvents* Events();
    void setEvents(CtlEvents*) {}
    // Always false; a write changes nothing.
    bool EditValue() const { return false; }
    void setEditValue(bool) {}
    // Stays false (nothing sets it); a write changes nothing.
    bool BearbClicked() const { return mBearbClicked; }
    void setBearbClicked(bool) {}
    // Set by the help button; a write changes nothing.
    bool HilfeClicked() const { return mHilfeClicked; }
    void setHilfeClicked(bool) {}
    // Always empty; a write changes nothing.
    QVariant ImportVisible() const { return QVariant(); }
    void setImportVisible(const QVariant&) {}
    // Stores the value as a Boolean.
    QVariant EditClicked() const { return mEditClicked; }
    void setEditClicked(const QVariant& value);
    // Enables "Editieren" when the value is true.
    QVariant EditButtonEnabled() const;
    void setEditButtonEnabled(const QVariant& value);

    // The buttons' handlers.
    void cmdEdit_Click();
    void btnHilfe_Click();
    // The enabling of "Editieren" by a click on the control's surface and on receiving the focus.
    void UserControl_Click();
    void UserControl_EnterFocus();

    QLineEdit* txtID = nullptr;
    QLineEdit* txtNummer = nullptr;
    QLineEdit* txtQuelle = nullptr;
    QPlainTextEdit* txtFehlerbschreibung = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* btnHilfe = nullptr;
    QLineEdit* txtTabelle = nullptr;
    QLineEdit* txtFeld = nullptr;
    QLineEdit* txtDatensatzID = nullptr;
    QLineEdit* txtImZeile = nullptr;
    QLineEdit* txtImSpalte = nullptr;
    QLineEdit* txtHlpFile = nullptr;
    QLineEdit* txtHlpCont = nullptr;

signals:
    void Edit();
    void Filter(QString& strFeld, QString& strWert);
    void Hilfe(int& lHlpCont, QString& strHlpFile);
    void Bearbeiten(int& lNum, QString& strQuelle, int& lDatID, QString& strFeld, QString& strTab, int& lID);
    // A property reported to the container as changed ("Edit", "HilfeClicked").
    void PropertyChanged(const QString& property);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    // A double-click on the row (on its texts too) is "Editieren", while that button is enabled.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool numberIsPositive() const;
    void editOnDoubleClick();

    QPointer<CtlEvents> mEvents;
    bool mBearbClicked = false;
    bool mHilfeClicked = false;
    bool mEditClicked = false;
};

} // namespace controls
