/*
 * Takes the two recordsets passed as QObjects and keeps them as recordset pointers.
 */
#include "sectiongraphic/Video.h"

#include "sectiongraphic/fqHltgGrafik.h"

namespace hltg {

Video::Video(QObject* parent) : QObject(parent) {}

void Video::Init(QObject* rsH, QObject* rsInsp)
{
    m_rsH = recordsetOf(rsH);
    m_rsInsp = recordsetOf(rsInsp);
}

} // namespace hltg
