/*
 * Passes every call on to the one FixedColumnReader that the object owns for its whole life, and
 * turns the reader's results into types that QVariant can carry. Open comes first; the field
 * methods then each take the next columns of the current line, and NextLine or NL moves on.
 */
#include "CFortranInput.h"

namespace fixedcolumn {

CFortranInput::CFortranInput(QObject* parent)
    : QObject(parent), m_reader(std::make_unique<FixedColumnReader>())
{
}

CFortranInput::~CFortranInput() = default;

int CFortranInput::LastError() const
{
    return m_reader->lastError();
}

void CFortranInput::setLastError(int value)
{
    m_reader->setLastError(value);
}

int CFortranInput::LinesCount()
{
    return m_reader->linesCount();
}

void CFortranInput::setLinesCount(int count)
{
    m_reader->setLinesCount(count);
}

int CFortranInput::AktLine() const
{
    // The reader counts calls of nextLine from 0, so the first line is 1. Blank lines passed over
    // are not counted here, but LineNumber includes them.
    return m_reader->lineCounter() + 1;
}

short CFortranInput::AktColumn() const
{
    return m_reader->column();
}

int CFortranInput::CheckStatus() const
{
    return m_reader->checkStatus();
}

QString CFortranInput::CheckFeld() const
{
    return m_reader->checkField();
}

bool CFortranInput::Open(const QString& path, bool oem, bool check)
{
    return m_reader->open(path, oem, check);
}

bool CFortranInput::Close()
{
    m_reader->close();
    return true;
}

void CFortranInput::X(short width)
{
    m_reader->skip(width);
}

QVariant CFortranInput::A(short width)
{
    return m_reader->text(width);
}

QVariant CFortranInput::F(short width, short decimals)
{
    const std::optional<double> value = m_reader->real(width, decimals);
    return value ? QVariant(*value) : QVariant();
}

QVariant CFortranInput::I(short width)
{
    const std::optional<int32_t> value = m_reader->integer(width);
    return value ? QVariant(int(*value)) : QVariant();
}

void CFortranInput::NextLine()
{
    m_reader->nextLine();
}

void CFortranInput::Rewind()
{
    m_reader->rewind();
}

void CFortranInput::ReReadLine()
{
    m_reader->reReadLine();
}

QString CFortranInput::CurrentLine()
{
    return m_reader->currentLine();
}

int CFortranInput::LineNumber()
{
    return m_reader->lineNumber();
}

void CFortranInput::NL()
{
    // Same action as NextLine, under its own dispatch identifier.
    m_reader->nextLine();
}

QVariant CFortranInput::ATrim(short width)
{
    const std::optional<QString> value = m_reader->trimmedText(width);
    return value ? QVariant(*value) : QVariant();
}

bool CFortranInput::IsEof()
{
    return m_reader->isEof();
}

} // namespace fixedcolumn
