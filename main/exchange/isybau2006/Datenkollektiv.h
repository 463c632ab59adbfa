#pragma once
// One data collective found in an ISYBAU XML file (its identifier, rule set, comment, the property
// the reader assigns it to, and its orders), and one order of a condition-data collective.
#include "xml/XmlDocument.h"

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

// One order: designation ("<leer>" when the file has none), coding system, inspection place.
// A public class of the program: automation clients create it by its name and read its members.
class CAuftrag : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{06446980-227B-49C3-8A1C-96D9C2769580}")
    Q_CLASSINFO("InterfaceId", "{3A904422-E54C-4712-B835-A1BAC94FFAD1}")
    Q_CLASSINFO("ProgId", "FQ03.CAuftrag")
    Q_PROPERTY(QString Auftragsbezng READ Auftragsbezng)
    Q_PROPERTY(QString InspektionsOrt READ InspektionsOrt)
    Q_PROPERTY(int Kodierung READ Kodierung)
public:
    // Stores designation and coding system; the inspection place is the node's text when the
    // node is present, else it stays empty.
    Q_INVOKABLE void Init(const QString& strBezeichnung, int32_t lKodierung,
                          const xml::Node& nodInspektionsOrt);
    QString Auftragsbezng() const { return m_bezeichnung; }
    QString InspektionsOrt() const { return m_inspektionsOrt; }
    int32_t Kodierung() const { return m_kodierung; }

private:
    QString m_bezeichnung;
    QString m_inspektionsOrt;
    int32_t m_kodierung = 0;
};

class Datenkollektiv {
public:
    // False (nothing changed) when the identifier or the rule-set node is absent; else takes the
    // identifier's text, the rule set as a whole number and the comment when its node is present.
    // A rule set that is no number throws com::ComError 13 (type mismatch).
    bool Init(const xml::Node& nodKennung, const xml::Node& nodRegelwerk, const xml::Node& nodKommentar);
    void AddAuftrag(std::shared_ptr<CAuftrag> auftrag) { m_auftraege.append(std::move(auftrag)); }
    const QList<std::shared_ptr<CAuftrag>>& Auftraege() const { return m_auftraege; }

    QString Kennung() const { return m_kennung; }
    void setKennung(const QString& s) { m_kennung = s; }
    QString Kommentar() const { return m_kommentar; }
    void setKommentar(const QString& s) { m_kommentar = s; }
    QString Regelwerk() const { return QString::number(m_regelwerk); }
    void setRegelwerk(const QString& s);
    QString Liegenschaft() const { return m_liegenschaft; }
    void setLiegenschaft(const QString& s) { m_liegenschaft = s; }
    QString Untersuchung() const { return m_untersuchung; }
    void setUntersuchung(const QString& s) { m_untersuchung = s; }

private:
    QString m_kennung;
    int32_t m_regelwerk = 0;
    QString m_kommentar;
    QString m_liegenschaft;
    QString m_untersuchung;
    QList<std::shared_ptr<CAuftrag>> m_auftraege;
};

// Registers CAuftrag in the class table.
void registerIsybau2006Classes();
