#pragma once
// The report viewer: the pages of one report in a scroll area, with a tool bar to go through the
// pages, zoom, print and export to PDF (the export button is enabled unless its owner disables
// it). The report stays its owner's; the viewer only draws it.

#include <QWidget>

class QLabel;
class QScrollArea;
class QToolButton;
class QComboBox;

namespace report {

class Report;
class PageWidget;

class ReportViewer : public QWidget {
    Q_OBJECT
public:
    explicit ReportViewer(QWidget* parent = nullptr);
    ~ReportViewer() override;

    // The report shown (nullptr: none); ViewReport lays it out and shows its first page.
    void setReportSource(Report* report);
    Report* reportSource() const { return m_report; }
    void ViewReport();

    // Zoom: 1 shows the whole page width, 2 the whole page, any other number percent.
    void Zoom(int level);
    int zoomPercent() const { return m_percent; }
    int currentPage() const { return m_page; }
    void showPage(int page);

    void setEnableExportButton(bool on);
    bool EnableExportButton() const;
    void setEnablePrintButton(bool on);
    void setEnableAnimationCtrl(bool on) { m_animation = on; }
    bool EnableAnimationCtrl() const { return m_animation; }
    void setEnableRefreshButton(bool on) { m_refresh = on; }
    bool EnableRefreshButton() const { return m_refresh; }
    void setEnableGroupTree(bool on) { m_groupTree = on; }
    bool EnableGroupTree() const { return m_groupTree; }
    void setDisplayGroupTree(bool on) { m_displayGroupTree = on; }
    bool DisplayGroupTree() const { return m_displayGroupTree; }

    // Asks for a PDF file (proposed: the file given, else the report's title as the name) and
    // writes the pages from to to into it (0 and 0: every page); a file that cannot be written is
    // reported. False when the user cancelled or the file was not written. The export button runs
    // it for every page.
    bool ExportPdf(int from = 0, int to = 0, const QString& proposal = QString());
    // Writes the pages from .. to (0: all) into the PDF file named, without asking, and says where
    // the file went; a failure is shown, and false.
    bool WritePdf(int from, int to, const QString& path);

    QToolButton* exportButton() const { return m_export; }
    QToolButton* printButton() const { return m_print; }

signals:
    // F1 or the help button.
    void ShowHelp();
    // The print button: the owner prints (with its print dialog).
    void PrintRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updatePage();

    Report* m_report = nullptr;
    QScrollArea* m_area = nullptr;
    PageWidget* m_pageWidget = nullptr;
    QLabel* m_pageLabel = nullptr;
    QToolButton* m_export = nullptr;
    QToolButton* m_print = nullptr;
    QComboBox* m_zoom = nullptr;
    int m_page = 1;
    int m_zoomLevel = 1;
    int m_percent = 100;
    bool m_animation = true;
    bool m_refresh = true;
    bool m_groupTree = false;
    bool m_displayGroupTree = false;
};

} // namespace report
