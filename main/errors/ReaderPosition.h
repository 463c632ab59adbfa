#pragma once
// The position of the running reader of an import: the line and column of its input, the field it
// reads, the table and record it writes, the import row of the run and the file. The readers of
// the fixed-column and XML exchange files implement this interface and also offer the seven
// values as automation properties of the same names (Q_PROPERTY, read-only), so that the error
// logger can read any reader, typed or by name:
//
//     class Isybau96HReader : public QObject, public ReaderPosition {
//         Q_OBJECT
//         Q_INTERFACES(ReaderPosition)
//         Q_PROPERTY(int AktZeile READ AktZeile)
//         Q_PROPERTY(short AktSpalte READ AktSpalte)
//         ...
//     };
//
// A reader that offers only some of them (the ZF film-data reader: ImportID and Datei) may leave
// out the interface and offer just those properties.

#include <QObject>
#include <QString>

#include <cstdint>

class ReaderPosition {
public:
    virtual ~ReaderPosition() = default;

    virtual int32_t AktZeile() const = 0;       // line of the input the reader is on
    virtual int16_t AktSpalte() const = 0;      // column of the current field in that line
    virtual QString AktFeld() const = 0;        // name of the current field
    virtual QString AktTabelle() const = 0;     // the table written ("<aktuelle Tabelle>")
    virtual int32_t AktDatensatzID() const = 0; // ID of the record being written
    virtual int32_t ImportID() const = 0;       // ID of the Import row of the run
    virtual QString Datei() const = 0;          // path of the file being read
};

#define ReaderPosition_iid "Fq.ReaderPosition"
Q_DECLARE_INTERFACE(ReaderPosition, ReaderPosition_iid)

// Reads the position values of a reader object: through ReaderPosition when the object implements
// it, else by property name through com::Dispatch. Each read throws com::ComError: 424 without a
// reader, 438 when the reader has no such member, 13 or 6 when the value does not convert.
class ReaderAccess {
public:
    explicit ReaderAccess(QObject* reader);

    int32_t AktZeile() const;
    int16_t AktSpalte() const;
    QString AktFeld() const;
    QString AktTabelle() const;
    int32_t AktDatensatzID() const;
    int32_t ImportID() const;
    QString Datei() const;

private:
    QVariant byName(const char* name) const;
    QObject* m_reader;
    ReaderPosition* m_typed;
};
