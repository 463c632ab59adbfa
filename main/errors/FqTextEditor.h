#pragma once
// A plain editor window for an exchange file: it shows the file for reading, puts the caret at a
// line and column with that line in view and marked, and shows an error text in its status bar. It
// stands in for the editor component (see CfqEdit), which also edits, searches and prints.

#include "errors/CfqEdit.h"

#include <QPointer>
#include <QString>

class QPlainTextEdit;
class QLabel;
class QStatusBar;
#include <QMainWindow>

class FqTextEditor : public CfqEdit {
    Q_OBJECT

public:
    static inline const QString kOpenFailed = QStringLiteral("Die Datei konnte nicht geöffnet werden!") +
                                              QStringLiteral("\r") +
                                              QStringLiteral("Vergewissern sie sich , dass die Datei nicht "
                                                             "schreibgeschützt ist");

    explicit FqTextEditor(QObject* parent = nullptr);
    ~FqTextEditor() override;

    bool OpenText(QString& Filename, int32_t& Zeile, int32_t& Spalte) override;
    QVariant Filename() const override;
    void SetPosition(int32_t& lImZeile, int32_t& lImSpalte) override;
    void setFehlermeldung(const QString& text) override;
    void setZorder(const QVariant& position) override;
    void setProgrammName(const QString& name) override;
    void setParentWindow(QWidget* parent) override;

    // The path of the loaded file (empty when none).
    QString LoadedFile() const { return m_file; }
    // The caret's line and column (from 1).
    int32_t CaretLine() const;
    int32_t CaretColumn() const;
    QString StatusText() const;
    // The editor window (nullptr until the first OpenText).
    QMainWindow* window() const { return m_window; }
    QPlainTextEdit* textEdit() const { return m_text; }

private:
    void ensureWindow();
    void updateCaption();

    QPointer<QMainWindow> m_window;
    QPlainTextEdit* m_text = nullptr;
    QStatusBar* m_status = nullptr;
    QLabel* m_messageLabel = nullptr;
    QPointer<QWidget> m_parentWindow;
    QString m_programmName;
    QString m_file;
    QString m_message;
};
