#pragma once
// The text editor the error list opens on the exchange file of an import error, at the reported
// line and column. The editor component implements this interface; until it comes, FqTextEditor
// (a plain editor window) does. The error list makes a new editor when it has none and releases it
// on ExitClass.

#include <QObject>
#include <QString>
#include <QVariant>

#include <cstdint>

class QWidget;

class CfqEdit : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~CfqEdit() override = default;

    // Loads the file unless it is the file already loaded, shows the editor window modeless (owned
    // by ParentWindow, none when not set) or brings it to the front, and puts the caret on line
    // Zeile, column Spalte (both from 1). On failure it shows "Die Datei konnte nicht geöffnet
    // werden!", a carriage return and "Vergewissern sie sich , dass die Datei nicht schreibgeschützt
    // ist" in a message box and returns False.
    virtual bool OpenText(QString& Filename, int32_t& Zeile, int32_t& Spalte) = 0;
    // The caption of the editor window: ProgrammName followed by the loaded file's path shortened
    // to 50 characters.
    virtual QVariant Filename() const = 0;
    // Moves the caret to that line and column and scrolls the line into view.
    virtual void SetPosition(int32_t& lImZeile, int32_t& lImSpalte) = 0;
    // Shows the text in the editor window's status bar.
    virtual void setFehlermeldung(const QString& text) = 0;
    // The window's z-order: 0 brings it to the front.
    virtual void setZorder(const QVariant& position) = 0;
    // The program name at the start of the caption, and the owner of the window.
    virtual void setProgrammName(const QString& name) = 0;
    virtual void setParentWindow(QWidget* parent) = 0;

signals:
    // The editor window has unloaded.
    void ExitClass();
};
