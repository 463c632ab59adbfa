#pragma once
// The position an XML reader offers the error logger: its import row and its file, the table and
// record it writes and the value it reads; line and column are -1 (an XML file is read by its
// elements, not by lines).
#include "errors/ReaderPosition.h"

#include <QObject>
#include <QString>

#include <cstdint>

class XmlReaderPosition : public QObject, public ReaderPosition {
    Q_OBJECT
    Q_INTERFACES(ReaderPosition)
    Q_PROPERTY(int AktZeile READ AktZeile)
    Q_PROPERTY(short AktSpalte READ AktSpalte)
    Q_PROPERTY(QString AktFeld READ AktFeld)
    Q_PROPERTY(QString AktTabelle READ AktTabelle)
    Q_PROPERTY(int AktDatensatzID READ AktDatensatzID)
    Q_PROPERTY(int ImportID READ ImportID)
    Q_PROPERTY(QString Datei READ Datei)
public:
    int32_t AktZeile() const override { return -1; }
    int16_t AktSpalte() const override { return -1; }
    QString AktFeld() const override { return m_feld; }
    QString AktTabelle() const override { return m_tabelle; }
    int32_t AktDatensatzID() const override { return m_datensatzId; }
    int32_t ImportID() const override { return m_importId; }
    QString Datei() const override { return m_datei; }

protected:
    QString m_feld;
    QString m_tabelle;
    int32_t m_datensatzId = 0;
    int32_t m_importId = 0;
    QString m_datei;
};
