/*
 * Passes every call on to the one FixedColumnWriter that the object owns, without looking at
 * widths or values itself. Formatting, error counting and file handling all rest with the writer,
 * so their rules have to be changed there.
 */
#include "CFortranOutput.h"

namespace fixedcolumn {

CFortranOutput::CFortranOutput(QObject* parent)
    : QObject(parent), m_writer(std::make_unique<FixedColumnWriter>())
{
}

CFortranOutput::~CFortranOutput() = default;

int CFortranOutput::LinesCount() const
{
    return m_writer->linesCount();
}

void CFortranOutput::setLinesCount(int count)
{
    m_writer->setLinesCount(count);
}

int CFortranOutput::ErrorCount() const
{
    return m_writer->errorCount();
}

void CFortranOutput::A(short width, const QString& text)
{
    m_writer->text(width, text);
}

void CFortranOutput::F(short width, short decimals, double value)
{
    m_writer->real(width, decimals, value);
}

void CFortranOutput::I(short width, int value)
{
    m_writer->integer(width, value);
}

void CFortranOutput::X(short width)
{
    m_writer->blank(width);
}

void CFortranOutput::NL()
{
    m_writer->newLine();
}

bool CFortranOutput::Open(const QString& path, bool oem, bool fixedPoint)
{
    return m_writer->open(path, oem, fixedPoint);
}

bool CFortranOutput::Close()
{
    // The writer's verdict is handed on and can be false, unlike CFortranInput::Close, which
    // returns true in every case.
    return m_writer->close();
}

void CFortranOutput::V(short width, short decimals, const QVariant& value)
{
    m_writer->variant(width, decimals, value);
}

} // namespace fixedcolumn
