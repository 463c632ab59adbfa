#pragma once
// The schema and reference-data upgrades that run on every project file when it opens, right after
// connFQ has opened and before a conversion and the opening of the catalogue's recordsets. Files of
// earlier program versions (and earlier templates) lack the column Untersuchung.Kodierung and some
// reference rows, hold the continuous-defect numbers of the observations in a column of one
// character, and carry a few wrong entries in the code and rating tables.
//
// Every step looks for what it would change and changes only what is missing or different, so the
// upgrades may run at every open: running them twice leaves the file as running them once.
//
// The steps, in order:
//   1. Variablen.DatenbankVersion: the program version is written when the stored one is older
//      (versions compare component by component as numbers: 7.2.10 is older than 7.3.2). A file
//      without the row keeps having none.
//   2. Untersuchung.Kodierung is added (SMALLINT) when the table lacks it.
//   3. Surveys without Kodierung get 2 (VersionsNr "2006"), 4 ("0601") or 5 (any other, also none).
//   4. ISYBAU 96 section codes "SO-..." are not rated.
//   5. ISYBAU 2001 rating matrix: the row S, N at order 1180 moves to 1220.
//   6. ISYBAU 2001 codes "C...": the first supplement is required, both units "Kennwert".
//   7. ISYBAU 2001 rating matrix, order 850: limits 2 and 5 (empty limits stay empty).
//   8. [Info-NumZusatz]: the values of "VC" are copied for "VA" when "VA" has none,
//   9. and for "V-" when "V-" has none.
//  10. KuerzelInfo: "R" moves from position 7 to 6. The character is compared exactly: the
//      lower-case "r" at position 7 is a row of its own and stays.
//  11. KuerzelInfo: the rows A, P, Q at 4 and u, v, b, e, a, f, r, m, s at 7 carry their texts
//      (added when missing, the text replaced when different); characters compare exactly.
//  12. Art_Medium: the row 0 "0 - häuslich" is added when missing.
//  13. The lists of allowed values whose rows this version's template gives otherwise than an
//      earlier template did (data/template/earlier, the template of 7.3.0, and
//      data/template/earlier-*, carried as resources with this template's rows of the same lists):
//      a row whose id the file lacks is added unless the file holds its code already; a row that is
//      still an earlier template's row takes this template's values; any other row stays. Where an
//      id of the template of 7.3.0 took another meaning, the sections and manholes entered by hand
//      take the id of their meaning, and a row a user added or changed on such an id moves to a new
//      id with the records entered by hand that hold it, leaving the id to the published row. In
//      the lists whose records hold the id of the row of their code (drainage kinds, materials), a
//      row a user added on an id that the template of 7.3.0 lacked and the published codes use is
//      the published row when it holds the published code; with another code it moves to a new id
//      with every record that holds it, leaving the id to the published row (unless the file holds
//      the published code in another row). The rows a user changed whose surcharge points are not
//      the published ones of their meaning are the result, from the open that brings their list up
//      to date.
//  14. Inspektion.StreckenschadenNr and Inspektion_Schacht.StreckenschadenNr hold two characters
//      (the continuous-defect numbers 1 to 99 of the exchange files): a column of one character, as
//      earlier templates declared it, is widened; the table is written anew with its rows, row
//      numbers and indexes (an observation whose run is gone among them, as it was), and the stored
//      queries are left as they are.
//  15. Liegenschaft, Untersuchung, Zustand, Inspektion, Zustand_Schacht and Inspektion_Schacht get
//      the column ImportID (INTEGER, the import that wrote the row) when they lack it. The runs and
//      observations there before keep it Null. A property or survey there before was taken by the
//      imports of its version as the file gave it, whoever made it: it keeps that rule, so it gets
//      the import of its records (a survey the smallest ImportID of its sections and manholes, a
//      property that of its surveys), or 0 where no import of its records is known, and never
//      counts as entered by hand.
//  16. The table Handeingabe (what a user typed into a column that an import writes as well: table,
//      row id, column, value) is made when the file lacks it; it starts empty.
// The upgrade is one transaction, each step in a savepoint of its own. Steps 1 to 11, 15, 16, each
// list of step 13 and each table of step 14 end on an error of their own (the step is undone, the
// next one runs): steps 1 to 11 silently, steps 13 to 16 naming what failed in the result, so that
// the open says so (they run again at the next open). Step 12 lets an error of its first query (no
// table Art_Medium) reach the caller; later errors end it silently. An error that ends the
// transaction or says that the file is locked, full or damaged, a commit that finds the file
// locked, and step 12's first query undo the whole upgrade and reach the caller; the connection
// then has no transaction open. A write that the file or its disk refused (a full disk, a file or
// folder that may not be written, a disk that fails) reaches the caller as UpgradeNotWritten. A
// file that needed nothing is left by a rollback, so that it opens beside a reader; a connection
// that cannot write is not upgraded at all (the file opens as it is).

#include "ado/Connection.h"
#include "com/ComError.h"

#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

// A row of a list of allowed values that a user changed, which the upgrade kept, and whose surcharge
// points of ISYBAU 2006 are not the published points of its meaning.
struct KeptListRow {
    QString list;           // the list as the dialogs name it ("Untergrund")
    qlonglong id = 0;       // the row's id in the file
    QString text;           // its text
    QVariantList points;    // its P2006D, P2006S, P2006B
    QString meaning;        // the text of the published row of its meaning
    QVariantList published; // that row's P2006D, P2006S, P2006B
    QString table;          // the list's table ("Art_Untergrund")
};

// A step of the upgrade that failed (steps 13 to 15; it runs again at the next open).
struct FailedUpgradeStep {
    QString table; // the table it works on
    QString text;  // what could not be done and why, in German
};

// What an upgrade leaves to be said after the open.
struct UpgradeOutcome {
    std::vector<KeptListRow> kept;         // the rows a user changed that the lists kept
    std::vector<FailedUpgradeStep> failed; // the steps that failed
    bool empty() const { return kept.empty() && failed.empty(); }
};

// The upgrade could not be stored: the file or its disk refused a write (a full disk, a file or a
// folder that may not be written, a disk that fails). The description is the data layer's reason;
// nothing of the upgrade is in the file and no transaction is open.
class UpgradeNotWritten : public com::ComError {
public:
    using com::ComError::ComError;
};

// Runs the upgrades on connFQ of the data environment. programVersion: the program's own version,
// major, minor and revision joined by "." ("7.3.0").
UpgradeOutcome UpgradeProjectDb(const QString& programVersion);
// Runs the upgrades on an open connection, which must have no transaction open.
UpgradeOutcome UpgradeProjectDb(const ado::ConnectionPtr& connection, const QString& programVersion);
// The notice of the open about the rows a user changed that the upgrade kept (empty: none).
QString KeptListRowsNotice(const std::vector<KeptListRow>& rows);
// The line of the notice about one row: the list (unless withList is false), the id and text of the
// row, its points and the published points of its meaning.
QString KeptListRowText(const KeptListRow& row, bool withList = true);
// The notice of the open about what an upgrade leaves to be said: the kept rows, then the steps
// that failed (empty: nothing).
QString UpgradeNotice(const UpgradeOutcome& outcome);

// The coding system that step 3 gives a survey without one, by its version: 2 for "2006", 4 for
// "0601", 5 for any other (also none).
int KodierungOfVersionsNr(const QVariant& versionsNr);

// Compares two version texts component by component as whole numbers (a missing component counts
// as 0, so "7.3" equals "7.3.0"): negative when a is older, 0 when equal, positive when newer;
// std::nullopt when either is no version text (empty, or a component that is not a whole number).
std::optional<int> CompareVersions(const QString& a, const QString& b);
