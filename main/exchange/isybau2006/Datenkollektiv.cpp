/*
 * Fills orders and data collectives from XML nodes or plain values and registers the order class
 * for creation by name.
 */
#include "isybau2006/Datenkollektiv.h"

#include "basic/Basic.h"
#include "com/ClassTable.h"
#include "xml/XsdLexical.h"

void CAuftrag::Init(const QString& strBezeichnung, int32_t lKodierung, const xml::Node& nodInspektionsOrt)
{
    m_bezeichnung = strBezeichnung;
    m_kodierung = lKodierung;
    // An absent node leaves the member as it was.
    if (!nodInspektionsOrt.isNull())
        m_inspektionsOrt = nodInspektionsOrt.text();
}

bool Datenkollektiv::Init(const xml::Node& nodKennung, const xml::Node& nodRegelwerk,
                          const xml::Node& nodKommentar)
{
    if (nodKennung.isNull() || nodRegelwerk.isNull())
        return false;
    // Converted before any member is set, because the conversion can throw and the collective must
    // then be unchanged.
    const int32_t regelwerk = basic::CLng(nodRegelwerk.text());
    m_kennung = nodKennung.text();
    m_regelwerk = regelwerk;
    if (!nodKommentar.isNull())
        m_kommentar = xsd::collapse(nodKommentar.text()); // a token: its collapsed form
    return true;
}

void Datenkollektiv::setRegelwerk(const QString& s)
{
    m_regelwerk = basic::CLng(s);
}

void registerIsybau2006Classes()
{
    com::ClassTable& table = com::ClassTable::instance();
    // The check lets the function be called repeatedly while the class is registered once.
    if (!table.contains(QStringLiteral("FQ03.CAuftrag")))
        table.registerClass<CAuftrag>();
}
