#pragma once
// The catalogue of numbered error, warning and check texts. It is built into the program, filled
// once when the object is created and never changed. The program uses one program-wide instance
// (instance()); automation clients may create their own.

#include "errors/EntityNames.h"
#include "errors/ErrorType.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <optional>

class ErrorMessage : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ProgId", "Fq.ErrorMessage")

public:
    static constexpr int kSlots = 211;      // slots of the catalogue table
    static constexpr int kTabNames = 16;    // entries of the table-name list (0 to 15)
    static constexpr int kCheckFirst = 200; // the number range of the switchable checks
    static constexpr int kCheckLast = 319;
    static constexpr int32_t kUnknown = 9999; // the row given for every number without a row

    explicit ErrorMessage(QObject* parent = nullptr);
    ~ErrorMessage() override;

    // The program-wide catalogue, created on first use.
    static ErrorMessage& instance();

    // A copy of the row of number `Id`, or of the row 9999 when no row has that number.
    Q_INVOKABLE ErrorType GetErrorMsg(int Id) const;
    // As above; on a hit, the placeholders of the copy's Description are filled: a single value
    // fills %1, an array (QVariantList, QStringList or another sequence) fills %1, %2, ... with its
    // elements in order. A Null value is written as "<FEHLT>"; a value that has no text form leaves
    // its placeholder as it is. The text is filled in one pass: what a parameter brings in is never
    // searched for placeholders again.
    Q_INVOKABLE ErrorType GetErrorMsg(int Id, const QVariant& vParameter) const;
    ErrorType GetErrorMsg(int Id, const QVariantList& vParameter) const;

    // The table name of a table number (0 "???", 1 "Liegenschaft" ... 10 "Inspektion_Schacht",
    // 11 to 15 empty). Throws com::ComError 9 for a number outside 0 to 15.
    Q_INVOKABLE QString TabName(int iTabNr) const;
    QString TabName(TabNr tabNr) const { return TabName(static_cast<int>(tabNr)); }

    // A readable name of record `lID` of table number `iTabNr`, for the column Quelle of the error
    // log. Needs the names of the open project (SetEntityNames) for the tables 1 to 10; without
    // them, and when the selection of table 7 cannot be found, it throws com::ComError.
    Q_INVOKABLE QString FullEntityName(int iTabNr, int lID) const;

    // Number of filled slots (the row 9999 included).
    Q_INVOKABLE int Count() const;
    // Whether the number has a row of its own (9999 has one).
    Q_INVOKABLE bool Exists(int Id) const;
    // The rows in slot order; slot 0 is the row 9999.
    const QList<ErrorType>& Rows() const { return m_rows; }

    // Whether a row is a check the user may switch off: its number lies in 200 to 319, it is not
    // always on and it has a group.
    static bool IsSwitchable(const ErrorType& row);
    // The numbers of the switchable checks, ascending.
    Q_INVOKABLE QList<int> SwitchableChecks() const;

    // The members of FqFehlercode by name, in ascending order of their numbers, and the number of a
    // member name (exact spelling); std::nullopt for a name that is no member.
    static QStringList FehlercodeNames();
    static std::optional<int32_t> FehlercodeValue(const QString& name);

    // Fills %1, %2 ... of `text` in one pass: %n takes parameters[n-1] when that is set; a
    // placeholder without a (convertible) parameter stays as it is.
    static QString FillPlaceholders(const QString& text, const QList<std::optional<QString>>& parameters);

    // The names of the open project used by FullEntityName; nullptr when no project is open.
    // Returns the previous source. The caller keeps ownership.
    static EntityNames* SetEntityNames(EntityNames* names);
    static EntityNames* CurrentEntityNames();

private:
    ErrorType fill(int Id, const QVariantList* parameters) const;
    const ErrorType* find(int Id) const;

    QList<ErrorType> m_rows;
    QHash<int, qsizetype> m_slotOf; // the slot of each number (its first row), for find
    QStringList m_tabNames;
};
