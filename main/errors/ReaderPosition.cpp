/*
 * Reads a reader's position through its C++ interface or by property name. The constructor settles
 * once which way applies; each getter follows that choice and converts a value read by name to its
 * own return type.
 */
#include "errors/ReaderPosition.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "com/Dispatch.h"

ReaderAccess::ReaderAccess(QObject* reader)
    : m_reader(reader), m_typed(reader ? qobject_cast<ReaderPosition*>(reader) : nullptr)
{
    // qobject_cast finds the interface only if the reader's class lists it in Q_INTERFACES;
    // dynamic_cast also finds it by plain inheritance.
    if (reader && !m_typed)
        m_typed = dynamic_cast<ReaderPosition*>(reader);
}

QVariant ReaderAccess::byName(const char* name) const
{
    com::Dispatch dispatch(m_reader); // 424 without a reader
    return dispatch.get(QString::fromLatin1(name));
}

int32_t ReaderAccess::AktZeile() const
{
    return m_typed ? m_typed->AktZeile() : basic::CLng(byName("AktZeile"));
}

int16_t ReaderAccess::AktSpalte() const
{
    return m_typed ? m_typed->AktSpalte() : basic::CInt(byName("AktSpalte"));
}

QString ReaderAccess::AktFeld() const
{
    return m_typed ? m_typed->AktFeld() : basic::CStr(byName("AktFeld"));
}

QString ReaderAccess::AktTabelle() const
{
    return m_typed ? m_typed->AktTabelle() : basic::CStr(byName("AktTabelle"));
}

int32_t ReaderAccess::AktDatensatzID() const
{
    return m_typed ? m_typed->AktDatensatzID() : basic::CLng(byName("AktDatensatzID"));
}

int32_t ReaderAccess::ImportID() const
{
    return m_typed ? m_typed->ImportID() : basic::CLng(byName("ImportID"));
}

QString ReaderAccess::Datei() const
{
    return m_typed ? m_typed->Datei() : basic::CStr(byName("Datei"));
}
