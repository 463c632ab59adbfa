#pragma once
// A print job of canvas pages: on a printer (the one named, else the system's default printer), or
// into a PDF file (the one named for the job, or the output file set for every job).

#include "canvas/Canvas.h"

#include <QString>

#include <memory>

class QPagedPaintDevice;
class QPainter;

namespace canvas {

class PrintJob {
public:
    PrintJob();
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // Where jobs go while set (tests, "print to file"), whatever a job names; empty: where each
    // job says. Returns the file set before.
    static QString setOutputFile(const QString& file);
    static QString outputFile();

    // Where this job goes, set before begin: a printer by its name (empty: the default printer),
    // or a PDF file (empty: none, a printer).
    void setPrinterName(const QString& name) { m_printerName = name; }
    void setPdfFile(const QString& file) { m_pdfFile = file; }

    // Starts the job; false when the device cannot be opened.
    bool begin(const QSize& pageSize);
    // Prints one page; the pages after the first begin on a new sheet.
    void printPage(const Canvas& canvas);
    bool end();
    bool isActive() const;
    int pages() const { return m_pages; }
    QString file() const { return m_file; }

private:
    std::unique_ptr<QPagedPaintDevice> m_device;
    std::unique_ptr<QPainter> m_painter;
    int m_pages = 0;
    QString m_printerName;
    QString m_pdfFile;
    QString m_file;
};

} // namespace canvas
