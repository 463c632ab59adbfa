#pragma once
// The photo window: the still picture of an observation at its own size in a small tool window
// without title-bar buttons. The observation dialogs create it from their zoom button, hand it the
// folder and file of the picture they show (SetBild) and drop their pointer when it raises
// UnloadForm; a click on the picture closes it.

#include <QDialog>
#include <QString>

class QLabel;

// Where a picture of the ratio of `picture` is drawn in a box of the size `box`: across the whole
// width and centred vertically when the picture is wider than the box, else across the whole
// height and centred horizontally.
QRect fitPictureRect(const QSize& picture, const QSize& box);

class frmViewBild : public QDialog {
    Q_OBJECT

public:
    static QString toolTipText() { return QStringLiteral("Hier klicken, um Fenster zu schließen"); }

    explicit frmViewBild(QWidget* owner = nullptr);
    ~frmViewBild() override;

    // Shows folder/file at its own size, or hides the window when file is empty. A picture that
    // cannot be loaded leaves its error in the picture box; the window keeps its size.
    void SetBild(const QString& folder, const QString& file);

    QLabel* picmBild = nullptr;

signals:
    void UnloadForm();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_unloaded = false;
};
