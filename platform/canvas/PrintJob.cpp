/*
 * Prints canvas pages through a single painter that stays open on one paged device from begin() to
 * end(). begin() chooses a PDF writer or a printer, each printPage() call adds a sheet, and end()
 * finishes the output; the destructor ends a job that is still active.
 */
#include "canvas/PrintJob.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace canvas {

namespace {
QString& outputFileSlot()
{
    static QString file;
    return file;
}
} // namespace

PrintJob::PrintJob() = default;
PrintJob::~PrintJob()
{
    if (isActive())
        end();
}

QString PrintJob::setOutputFile(const QString& file)
{
    QString old = outputFileSlot();
    outputFileSlot() = file;
    return old;
}

QString PrintJob::outputFile()
{
    return outputFileSlot();
}

bool PrintJob::begin(const QSize& pageSize)
{
    m_pages = 0;
    // The file set for every job takes precedence over the job's own; a printer is used when both
    // are empty.
    QString file = outputFile();
    if (file.isEmpty())
        file = m_pdfFile;
    // Converts units of 1/600 inch to millimetres: 4961 x 7016 becomes about 210 x 297, a sheet of
    // A4.
    const QPageSize size(QSizeF(pageSize.width() * 25.4 / 600, pageSize.height() * 25.4 / 600),
                         QPageSize::Millimeter);
    if (!file.isEmpty()) {
        auto writer = std::make_unique<QPdfWriter>(file);
        writer->setResolution(600);
        writer->setPageSize(size);
        writer->setPageMargins(QMarginsF());
        writer->setCreator(QStringLiteral("FQ"));
        m_device = std::move(writer);
    } else {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (!m_printerName.isEmpty())
            printer->setPrinterName(m_printerName);
        printer->setFullPage(true);
        m_device = std::move(printer);
    }
    m_file = file;
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_device.get())) {
        m_painter.reset();
        m_device.reset();
        return false;
    }
    return true;
}

void PrintJob::printPage(const Canvas& canvas)
{
    if (!isActive())
        return;
    // The device already starts on its first sheet, so breaking before later pages leaves no blank
    // one at either end.
    if (m_pages > 0)
        m_device->newPage();
    canvas.renderPage(*m_painter, *m_device);
    ++m_pages;
}

bool PrintJob::end()
{
    if (!m_painter)
        return false;
    const bool ok = m_painter->end();
    // The painter goes before the device it was opened on.
    m_painter.reset();
    m_device.reset();
    return ok;
}

bool PrintJob::isActive() const
{
    return m_painter && m_painter->isActive();
}

} // namespace canvas
