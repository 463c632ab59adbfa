#pragma once
// The settings of the report header (logo, report date, header fields, export button of the
// viewer), as the program's settings object creates and loads them by the class identifier of the
// report component's settings class. Until that component is part of the program, this class
// takes its place in the class table (registerCoreClasses registers it only when no other class
// holds the identifier).
//
// Values are text values per user in the key given through RegistryKey followed by "\Berichte":
// "BerichtsDatumAnzeigen", "AutoDatum " (with one trailing blank), "ManuellesDatum",
// "bManuellesDatum", "LogoAnzeigen", "LogoDatei", "BerichtExport" (the words "Wahr"/"Falsch"), and
// the header field list as value "Felder" of the sub-key "Felder" (each number followed by a
// comma). Booleans are "-1"/"0". A value not stored keeps its default: the header shows the firm,
// the program's name and version, the report's title, the property, the survey and the current
// date.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <cstdint>

class ZephRegistry;

class BerichtEinstellungen : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{0D1D806A-6054-4A68-99DD-1FFA02026A15}")
    Q_CLASSINFO("InterfaceId", "{32292EAC-FF57-47DD-BDF0-78318B20BFA3}")
    Q_CLASSINFO("ProgId", "fqReport2.Einstellungen")
    Q_CLASSINFO("DispId:RegistryObject", "0x68030001")
    Q_CLASSINFO("DispId:RegistryKey", "0x68030000")
    Q_CLASSINFO("DispId:LoadFromRegistry", "0x6003000A")
    Q_CLASSINFO("DispId:SaveToRegistry", "0x6003000B")
    Q_PROPERTY(bool BerichtExport READ BerichtExport)
    // The header field numbers for late-bound users (the report component reads them by name).
    Q_PROPERTY(QVariantList KopfFelder READ kopfFelderList WRITE setKopfFelderList)
    Q_PROPERTY(QString DatumManuell READ DatumManuell WRITE setDatumManuell)
    Q_PROPERTY(bool bDatumManuell READ bDatumManuell WRITE setbDatumManuell)
    Q_PROPERTY(bool BerichtAutoDatum READ BerichtAutoDatum WRITE setBerichtAutoDatum)
    Q_PROPERTY(bool BerichtsDatumAnzeigen READ BerichtsDatumAnzeigen WRITE setBerichtsDatumAnzeigen)
    Q_PROPERTY(QString LogoDatei READ LogoDatei WRITE setLogoDatei)
    Q_PROPERTY(bool LogoAnzeigen READ LogoAnzeigen WRITE setLogoAnzeigen)
    Q_PROPERTY(QObject* RegistryObject READ RegistryObject WRITE setRegistryObject)
    // The let keeps the key given followed by "\Berichte"; the get returns that key.
    Q_PROPERTY(QString RegistryKey READ RegistryKey WRITE setRegistryKey)

public:
    explicit BerichtEinstellungen(QObject* parent = nullptr);
    ~BerichtEinstellungen() override;

    bool BerichtExport() const { return m_export; }
    // The header field numbers (0 to 11) to fill, in order; changed in place.
    QList<int16_t>& KopfFelder() { return m_kopfFelder; }
    QVariantList kopfFelderList() const;
    void setKopfFelderList(const QVariantList& numbers);
    QString DatumManuell() const { return m_datumManuell; }
    void setDatumManuell(const QString& v) { m_datumManuell = v; }
    bool bDatumManuell() const { return m_bDatumManuell; }
    void setbDatumManuell(bool v) { m_bDatumManuell = v; }
    bool BerichtAutoDatum() const { return m_autoDatum; }
    void setBerichtAutoDatum(bool v) { m_autoDatum = v; }
    bool BerichtsDatumAnzeigen() const { return m_datumAnzeigen; }
    void setBerichtsDatumAnzeigen(bool v) { m_datumAnzeigen = v; }
    QString LogoDatei() const { return m_logoDatei; }
    void setLogoDatei(const QString& v) { m_logoDatei = v; }
    bool LogoAnzeigen() const { return m_logoAnzeigen; }
    void setLogoAnzeigen(bool v) { m_logoAnzeigen = v; }

    QObject* RegistryObject() const;
    void setRegistryObject(QObject* registry);
    QString RegistryKey() const { return m_key; }
    void setRegistryKey(const QString& key);

    // Reads the values that are stored (each unreadable one keeps its value); True when
    // "LogoDatei" is stored. False without a registry object.
    Q_INVOKABLE bool LoadFromRegistry();
    // Writes every value; True when any write succeeded. False without a registry object.
    Q_INVOKABLE bool SaveToRegistry();

private:
    ZephRegistry* registry() const;
    bool read(const QString& key, const QString& name, QString& text) const;
    bool write(const QString& key, const QString& name, const QString& text) const;

    QPointer<QObject> m_registry;
    QString m_key;
    bool m_export = false;
    // Until the user chooses: the firm, program name and version, the report's title, the property
    // and the survey, and the date of the day.
    QList<int16_t> m_kopfFelder{0, 3, 4, 6, 10, 11};
    QString m_datumManuell;
    bool m_bDatumManuell = false;
    bool m_autoDatum = true;
    bool m_datumAnzeigen = true;
    QString m_logoDatei;
    bool m_logoAnzeigen = false;
};
