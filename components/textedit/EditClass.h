#pragma once
// The creatable class of the editor component, in its two builds: CfqEdit (fqEditor, the one the
// program creates) and CZephEdit (ZephEditor, with margins, page field and print range). A client
// creates it, sets a few properties, opens a file at a row and column (OpenText) and learns from
// ExitClass that the user closed the window.
//
//     auto editor = std::make_unique<CfqEdit>();
//     QString file = path; int32_t zeile = 12, spalte = 3;
//     editor->OpenText(file, zeile, spalte);
//     editor->setFehlermeldung(description);
//
// Members stand in the order of the class's interface; their dispatch identifiers follow it.

#include "EditBuild.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>

class QWidget;

namespace textedit {

class frmEdit;

class EditClass : public QObject {
    Q_OBJECT
    Q_CLASSINFO("DispId:OpenText", "0x60030000")
    Q_CLASSINFO("DispId:Text", "0x68030001")
    Q_CLASSINFO("DispId:Filename", "0x68030002")
    Q_CLASSINFO("DispId:ProgrammName", "0x68030003")
    Q_CLASSINFO("DispId:CusorPosition", "0x68030004")
    Q_CLASSINFO("DispId:CurrRow", "0x68030005")
    Q_CLASSINFO("DispId:Visible", "0x68030006")
    Q_CLASSINFO("DispId:Filter", "0x68030007")
    Q_CLASSINFO("DispId:SetPosition", "0x60030008")
    Q_CLASSINFO("DispId:Fehlermeldung", "0x68030009")
    Q_CLASSINFO("DispId:Zorder", "0x6803000A")
    Q_CLASSINFO("DispId:ParentWindow", "0x6803000B")
    Q_CLASSINFO("DispId:HilfeKontext", "0x6803000C")
    Q_CLASSINFO("DispId:HilfeDatei", "0x6803000D")
    Q_CLASSINFO("DispId:ArbVerzeichnis", "0x6803000E")
    Q_PROPERTY(QString Text READ Text WRITE setText)
    Q_PROPERTY(QVariant Filename READ Filename WRITE setFilename)
    Q_PROPERTY(QString ProgrammName READ ProgrammName WRITE setProgrammName)
    Q_PROPERTY(QVariant CusorPosition READ CusorPosition WRITE setCusorPosition)
    Q_PROPERTY(int CurrRow READ CurrRow WRITE setCurrRow)
    Q_PROPERTY(bool Visible READ Visible WRITE setVisible)
    Q_PROPERTY(QString Filter READ Filter WRITE setFilter)
    Q_PROPERTY(QString Fehlermeldung READ Fehlermeldung WRITE setFehlermeldung)
    Q_PROPERTY(QVariant Zorder READ Zorder WRITE setZorder)
    Q_PROPERTY(QObject* ParentWindow READ ParentWindow WRITE setParentWindow)
    Q_PROPERTY(int HilfeKontext READ HilfeKontext WRITE setHilfeKontext)
    Q_PROPERTY(QVariant HilfeDatei READ HilfeDatei WRITE setHilfeDatei)
    Q_PROPERTY(QString ArbVerzeichnis READ ArbVerzeichnis WRITE setArbVerzeichnis)

public:
    ~EditClass() override;

    // Loads the file unless it is the one loaded, shows the window (or brings it to the front)
    // and puts the caret on the row and column. A failure is reported in a message box.
    Q_INVOKABLE bool OpenText(QString& Filename, int& Zeile, int& Spalte);
    // Puts the caret on the row and column and shows them in the status bar.
    Q_INVOKABLE void SetPosition(int& lImZeile, int& lImSpalte);

    QString Text() const;
    void setText(const QString& strText);
    QVariant Filename() const;
    void setFilename(const QVariant& vNewValue);
    QString ProgrammName() const;
    void setProgrammName(const QString& strProg);
    QVariant CusorPosition() const;
    void setCusorPosition(const QVariant& vNewValue);
    int CurrRow() const;
    void setCurrRow(int vNewValue);
    bool Visible() const;
    void setVisible(bool vNewValue);
    QString Filter() const;
    void setFilter(const QString& strFilter);
    QString Fehlermeldung() const;
    void setFehlermeldung(const QString& vNewValue);
    QVariant Zorder() const { return 1; }
    void setZorder(const QVariant& vNewValue);
    QObject* ParentWindow() const;
    void setParentWindow(QObject* objParent);
    int HilfeKontext() const { return m_helpContext; }
    void setHilfeKontext(int lHilfeKontext)
    {
        m_helpContext = lHilfeKontext;
        helpOnF1();
    }
    QVariant HilfeDatei() const { return m_helpFile; }
    void setHilfeDatei(const QVariant& vHelpFile);
    QString ArbVerzeichnis() const { return m_workingDir; }
    void setArbVerzeichnis(const QString& strNewValue);

    Build build() const { return m_build; }
    // The editor window; nullptr once the owner window has released it.
    frmEdit* window() const { return m_dlg.get(); }

signals:
    void ExitClass();

protected:
    explicit EditClass(Build build, QObject* parent = nullptr);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    frmEdit& dlg() const;
    void show();
    void dlg_ShowHelp();
    // The help page of the window (its help button's); F1 in the window opens it too.
    int32_t windowHelpContext() const;
    void helpOnF1();
    void dlg_Unload();
    void frmParent_QueryUnload();

    Build m_build;
    std::unique_ptr<frmEdit> m_dlg;
    QPointer<QWidget> m_frmParent;
    int32_t m_helpContext = 2610;
    QString m_workingDir;
    QString m_helpFile;
};

class CfqEdit : public EditClass {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{1F155B15-1A16-11D5-896E-0080AD746E1A}")
    Q_CLASSINFO("InterfaceId", "{1F155B14-1A16-11D5-896E-0080AD746E1A}")
    Q_CLASSINFO("EventInterfaceId", "{1F155B16-1A16-11D5-896E-0080AD746E1A}")
    Q_CLASSINFO("TypeLibId", "{1F155B0E-1A16-11D5-896E-0080AD746E1A}")
    Q_CLASSINFO("ProgId", "fqEditor.CfqEdit")
public:
    static constexpr const char* ClassId = "{1F155B15-1A16-11D5-896E-0080AD746E1A}";
    static constexpr const char* ProgId = "fqEditor.CfqEdit";
    explicit CfqEdit(QObject* parent = nullptr) : EditClass(Build::Fq, parent) {}
};

class CZephEdit : public EditClass {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{22CC19EA-B579-418A-B95D-588A8A0F9AE7}")
    Q_CLASSINFO("InterfaceId", "{C58679D7-E9BF-4CF6-85DC-0EA921010AA4}")
    Q_CLASSINFO("EventInterfaceId", "{DF904C35-1460-45D4-864A-D89ACBB79834}")
    Q_CLASSINFO("TypeLibId", "{813B74D6-FC6B-4EE3-82F2-E5F71D350E42}")
    Q_CLASSINFO("ProgId", "ZephEditor.CZephEdit")
public:
    static constexpr const char* ClassId = "{22CC19EA-B579-418A-B95D-588A8A0F9AE7}";
    static constexpr const char* ProgId = "ZephEditor.CZephEdit";
    explicit CZephEdit(QObject* parent = nullptr) : EditClass(Build::Zeph, parent) {}
};

// Registers CfqEdit and CZephEdit in the class table, with the classes they create (the
// line-offset tool of FqUtilCtrl and the registry object); calling again does no harm.
void registerTextEdit();

} // namespace textedit
