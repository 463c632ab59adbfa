#pragma once
// A print job of canvas pages: on the default printer, or into a PDF file (when an output file is
// set, and when no printer is installed).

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

    // Where jobs go while set (tests, "print to file"); empty: the default printer. Returns the
    // file set before.
    static QString setOutputFile(const QString& file);
    static QString outputFile();
    // The PDF file used when no printer is installed and no output file is set.
    static QString fallbackFile();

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
    QString m_file;
};

} // namespace canvas
