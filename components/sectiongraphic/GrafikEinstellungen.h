#pragma once
// The settings of the section graphic (colour, printed date, page margins, page header, page footer,
// data head, graphic area): the class Einstellungen of the section graphic component. The
// program's settings object creates one by its class identifier and edits it; fqHltgGrafik makes
// its own from the same registry values, which its window and drawing engine only read.
//
// Values are text values per user below the key given through RegistryKey followed by
// "\Haltungsgrafik" (K):
//   K                         "Farbig", "AktuellesDatum", "Datum", "RandLinks", "RandOben",
//                             "RandRechts", "RandUnten"
//   K\Kopfzeile, K\Fusszeile, K\Datenkopf        "Anzeigen", "Felder"
//   K\<area>\Font, K\Grafikbereich\Font          "Name", "Size", "Bold", "Italic", "Underline",
//                                                "Strikethrough", "Color" (the area's colour; "0"
//                                                and ignored for the graphic area)
//   K\Grafikbereich           "Langtexte", "Steuerkuerzel", "Zusatz", "Klasse", "Video"
// Booleans "-1"/"0"; margins as numbers in the regional form; font sizes rounded to whole numbers
// when read; the date as month, day and year ("mm/dd/yyyy" with the regional date separator);
// field lists as each number followed by a comma.
//
// Loading replaces each value that is stored, readable and within its range (margins 0 to 1000 mm,
// font sizes 1 to 1638, colours 0 to &HFFFFFF); every other value keeps what it holds
// (a new object holds the first-start values: areas not shown, empty field lists, area fonts
// Arial 10, margins 15, the current date, the graphic area Arial 9 with only the video counter
// hidden).

#include <QDate>
#include <QFont>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>

class ZephRegistry;

class GrafikEinstellungen : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{334DBDA1-E358-4A02-B706-EA3C625909E9}")
    Q_CLASSINFO("InterfaceId", "{BC072237-57CC-40BF-95C1-E1CF19718272}")
    Q_CLASSINFO("ProgId", "fqHaltungsgrafik2.Einstellungen")
    Q_CLASSINFO("DispId:RegistryObject", "0x6803001A")
    Q_CLASSINFO("DispId:RegistryKey", "0x68030019")
    Q_CLASSINFO("DispId:LoadFromRegistry", "0x6003002E")
    Q_CLASSINFO("DispId:SaveToRegistry", "0x6003002F")
    Q_PROPERTY(QObject* RegistryObject READ RegistryObject WRITE setRegistryObject)
    // The let keeps the key given followed by "\Haltungsgrafik"; the get returns that key.
    Q_PROPERTY(QString RegistryKey READ RegistryKey WRITE setRegistryKey)
    Q_PROPERTY(bool AllgemeinFarbig READ AllgemeinFarbig WRITE setAllgemeinFarbig)
    Q_PROPERTY(bool AllgemeinAktDatum READ AllgemeinAktDatum WRITE setAllgemeinAktDatum)
    Q_PROPERTY(QDate AllgemeinDatum READ AllgemeinDatum WRITE setAllgemeinDatum)
    Q_PROPERTY(double RandLinks READ RandLinks WRITE setRandLinks)
    Q_PROPERTY(double RandOben READ RandOben WRITE setRandOben)
    Q_PROPERTY(double RandRechts READ RandRechts WRITE setRandRechts)
    Q_PROPERTY(double RandUnten READ RandUnten WRITE setRandUnten)
    Q_PROPERTY(bool KopfAnzeigen READ KopfAnzeigen WRITE setKopfAnzeigen)
    Q_PROPERTY(bool FussAnzeigen READ FussAnzeigen WRITE setFussAnzeigen)
    Q_PROPERTY(bool DatenAnzeigen READ DatenAnzeigen WRITE setDatenAnzeigen)
    Q_PROPERTY(int KopfFarbe READ KopfFarbe WRITE setKopfFarbe)
    Q_PROPERTY(int FussFarbe READ FussFarbe WRITE setFussFarbe)
    Q_PROPERTY(int DatenFarbe READ DatenFarbe WRITE setDatenFarbe)
    Q_PROPERTY(bool GrafikLangtexte READ GrafikLangtexte WRITE setGrafikLangtexte)
    Q_PROPERTY(bool GrafikSteuerkuerzel READ GrafikSteuerkuerzel WRITE setGrafikSteuerkuerzel)
    Q_PROPERTY(bool GrafikZusatz READ GrafikZusatz WRITE setGrafikZusatz)
    Q_PROPERTY(bool GrafikKlasse READ GrafikKlasse WRITE setGrafikKlasse)
    Q_PROPERTY(bool GrafikVideo READ GrafikVideo WRITE setGrafikVideo)

public:
    // One of the page areas: page header, page footer, data head.
    struct Bereich {
        QString registryName; // "Kopfzeile", "Fusszeile", "Datenkopf"
        bool anzeigen = false;
        QFont font;
        int32_t farbe = 0;
        QList<int16_t> felder;
    };

    explicit GrafikEinstellungen(QObject* parent = nullptr);
    ~GrafikEinstellungen() override;

    QObject* RegistryObject() const;
    void setRegistryObject(QObject* registry);
    QString RegistryKey() const { return m_key; }
    void setRegistryKey(const QString& key);

    bool AllgemeinFarbig() const { return m_farbig; }
    void setAllgemeinFarbig(bool v) { m_farbig = v; }
    bool AllgemeinAktDatum() const { return m_aktDatum; }
    void setAllgemeinAktDatum(bool v) { m_aktDatum = v; }
    QDate AllgemeinDatum() const { return m_datum; }
    void setAllgemeinDatum(const QDate& v) { m_datum = v; }
    double RandLinks() const { return m_rand[0]; }
    void setRandLinks(double v) { m_rand[0] = v; }
    double RandOben() const { return m_rand[1]; }
    void setRandOben(double v) { m_rand[1] = v; }
    double RandRechts() const { return m_rand[2]; }
    void setRandRechts(double v) { m_rand[2] = v; }
    double RandUnten() const { return m_rand[3]; }
    void setRandUnten(double v) { m_rand[3] = v; }

    bool KopfAnzeigen() const { return m_kopf.anzeigen; }
    void setKopfAnzeigen(bool v) { m_kopf.anzeigen = v; }
    bool FussAnzeigen() const { return m_fuss.anzeigen; }
    void setFussAnzeigen(bool v) { m_fuss.anzeigen = v; }
    bool DatenAnzeigen() const { return m_daten.anzeigen; }
    void setDatenAnzeigen(bool v) { m_daten.anzeigen = v; }
    int32_t KopfFarbe() const { return m_kopf.farbe; }
    void setKopfFarbe(int32_t v) { m_kopf.farbe = v; }
    int32_t FussFarbe() const { return m_fuss.farbe; }
    void setFussFarbe(int32_t v) { m_fuss.farbe = v; }
    int32_t DatenFarbe() const { return m_daten.farbe; }
    void setDatenFarbe(int32_t v) { m_daten.farbe = v; }
    // Fonts and field lists are changed in place through these references.
    QFont& KopfFont() { return m_kopf.font; }
    QFont& FussFont() { return m_fuss.font; }
    QFont& DatenFont() { return m_daten.font; }
    QFont& GrafikFont() { return m_grafikFont; }
    QList<int16_t>& KopfFelder() { return m_kopf.felder; }
    QList<int16_t>& FussFelder() { return m_fuss.felder; }
    QList<int16_t>& DatenFelder() { return m_daten.felder; }

    bool GrafikLangtexte() const { return m_langtexte; }
    void setGrafikLangtexte(bool v) { m_langtexte = v; }
    bool GrafikSteuerkuerzel() const { return m_steuerkuerzel; }
    void setGrafikSteuerkuerzel(bool v) { m_steuerkuerzel = v; }
    bool GrafikZusatz() const { return m_zusatz; }
    void setGrafikZusatz(bool v) { m_zusatz = v; }
    bool GrafikKlasse() const { return m_klasse; }
    void setGrafikKlasse(bool v) { m_klasse = v; }
    bool GrafikVideo() const { return m_video; }
    void setGrafikVideo(bool v) { m_video = v; }

    // False without a registry object; otherwise reads every value and returns True when any was
    // stored.
    Q_INVOKABLE bool LoadFromRegistry();
    // False without a registry object; otherwise writes every value and returns True when any
    // write (the font values not counted) succeeded.
    Q_INVOKABLE bool SaveToRegistry();

    // The defaults of one area, in memory only.
    Q_INVOKABLE void SetKopfStandard();
    Q_INVOKABLE void SetFussStandard();
    Q_INVOKABLE void SetDatenStandard();
    Q_INVOKABLE void SetGrafikStandard();

private:
    bool read(const QString& key, const char* name, QString& text) const;
    bool write(const QString& key, const char* name, const QString& text) const;
    bool loadFont(const QString& key, QFont& font, int32_t* colour) const;
    void saveFont(const QString& key, const QFont& font, int32_t colour) const;
    bool loadBereich(Bereich& bereich) const;
    bool saveBereich(const Bereich& bereich) const;
    static void setStandard(Bereich& bereich, QList<int16_t> felder);

    ZephRegistry* registry() const;

    QPointer<QObject> m_registry;
    QString m_key;
    bool m_farbig = false;
    bool m_aktDatum = true;
    QDate m_datum;
    double m_rand[4] = {15, 15, 15, 15};
    Bereich m_kopf;
    Bereich m_fuss;
    Bereich m_daten;
    QFont m_grafikFont;
    bool m_langtexte = false;
    bool m_steuerkuerzel = false;
    bool m_zusatz = false;
    bool m_klasse = false;
    bool m_video = true;
};
