// The upgrades of a project file at every open (see Upgrades.h for the steps).
#include "core/project/Upgrades.h"

#include "core/data/DE.h"

#include "ado/Error.h"
#include "ado/Recordset.h"
#include "com/ComError.h"
#include "CsvReader.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <stdexcept>

namespace {

// A recordset of the step's own on the connection (client-side, optimistic locking).
ado::RecordsetPtr openOwn(const ado::ConnectionPtr& conn, const QString& statement)
{
    auto rs = ado::Recordset::create();
    rs->open(statement, conn, ado::adOpenStatic, ado::adLockOptimistic, ado::adCmdText);
    return rs;
}

// Whether an error of the engine ends the whole upgrade: another connection holds the file locked,
// or the file, the disk or the memory failed.
bool endsTheUpgrade(int nativeError)
{
    switch (nativeError & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB:
        return true;
    default:
        return false;
    }
}

// The failure of a statement that a step runs by the engine itself (the dialect has no statement
// for it), with the engine's error.
class EngineError : public com::ComError {
public:
    EngineError(int nativeError, const QString& description)
        : com::ComError(ado::err::Fail, QStringLiteral("UpgradeProjectDb"), description),
          m_nativeError(nativeError)
    {
    }
    int nativeError() const { return m_nativeError; }

private:
    int m_nativeError;
};

// Whether the failure of a step ends the whole upgrade instead of the step: the engine ended the
// transaction by itself (a full disk, an I/O error), or the error is one of those above. A step that
// only finds its table or column missing, or a file it may not write, ends alone.
bool endsTheUpgrade(const ado::ConnectionPtr& conn, const std::exception& failure)
{
    if (!conn->inTransaction())
        return true;
    if (const auto* engine = dynamic_cast<const EngineError*>(&failure))
        return endsTheUpgrade(engine->nativeError());
    for (const ado::Error& e : conn->errors())
        if (endsTheUpgrade(e.nativeError))
            return true;
    return false;
}

// The name of the savepoint of a step within the upgrade's transaction.
const QString kStep = QStringLiteral("fq_upgrade_step");

// Runs a step within the upgrade's transaction: it is kept whole or undone whole. An error that
// belongs to the step (a missing table, a refused write) undoes it silently and the next one runs;
// one that ends the upgrade (see endsTheUpgrade) reaches the caller.
template <class Step> void trapped(const ado::ConnectionPtr& conn, Step&& step, QString* error = nullptr)
{
    conn->savepoint(kStep);
    try {
        step();
    } catch (const std::exception& e) {
        if (endsTheUpgrade(conn, e))
            throw;
        conn->rollbackToSavepoint(kStep);
        if (error) {
            const auto* com = dynamic_cast<const com::ComError*>(&e);
            *error = com ? com->description() : QString::fromLocal8Bit(e.what());
        }
        return;
    }
    conn->releaseSavepoint(kStep);
}

// Runs a step of the program's own (13 to 16) as trapped does; one that failed is named in failed
// (the table it works on and what it could not do, with the reason), so that the open says so.
template <class Step>
void reported(const ado::ConnectionPtr& conn, std::vector<FailedUpgradeStep>& failed, const QString& table,
              const QString& what, Step&& step)
{
    QString error;
    trapped(conn, std::forward<Step>(step), &error);
    if (!error.isEmpty())
        failed.push_back({table, what + QStringLiteral(": ") + error});
}

bool isText(const QVariant& v, const QString& text)
{
    return v.isValid() && v.toString() == text; // exact, with regard to case
}

// 1. The database version.
void upgradeVersion(const ado::ConnectionPtr& conn, const QString& programVersion)
{
    auto rs = openOwn(conn, QStringLiteral("SELECT * FROM Variablen WHERE Variable = 'DatenbankVersion'"));
    while (!rs->eof()) {
        const QVariant stored = rs->value(QStringLiteral("Wert"));
        const std::optional<int> order = CompareVersions(stored.toString(), programVersion);
        if (!order)
            return; // not a version: the step ends
        if (*order < 0) {
            rs->setValue(QStringLiteral("Wert"), programVersion);
            rs->update();
        }
        rs->moveNext();
    }
}

// 2. The column Kodierung of the surveys, added when the table lacks it.
void addKodierung(const ado::ConnectionPtr& conn)
{
    bool present = false;
    {
        // the columns of the table, as the schema gives them (no row is read)
        auto probe = conn->execute(QStringLiteral("SELECT * FROM Untersuchung WHERE False"));
        present = probe->fields().contains(QStringLiteral("Kodierung"));
    }
    if (!present)
        conn->execute(QStringLiteral("ALTER TABLE Untersuchung ADD Kodierung SMALLINT"));
}

// 3. The coding system of surveys that have none.
void fillKodierung(const ado::ConnectionPtr& conn)
{
    auto rs = openOwn(conn, QStringLiteral("SELECT * FROM Untersuchung WHERE Kodierung is null"));
    while (!rs->eof()) {
        rs->setValue(QStringLiteral("Kodierung"),
                     KodierungOfVersionsNr(rs->value(QStringLiteral("VersionsNr"))));
        rs->update();
        rs->moveNext();
    }
}

// Sets the given fields of every row of a statement to the given values.
void setAll(const ado::ConnectionPtr& conn, const QString& statement, const QStringList& fields,
            const QVariantList& values)
{
    auto rs = openOwn(conn, statement);
    while (!rs->eof()) {
        for (int i = 0; i < fields.size(); ++i)
            rs->setValue(fields[i], values[i]);
        rs->update();
        rs->moveNext();
    }
}

// 7. The limits of the ISYBAU 2001 rating row 850.
void limits850(const ado::ConnectionPtr& conn)
{
    auto rs = openOwn(conn, QStringLiteral("SELECT * FROM IsyBau01BewertungsMatrix WHERE Reihenfolge = 850"));
    while (!rs->eof()) {
        bool changed = false;
        for (const auto& [field, limit] : {std::pair{"Grenze1", 2}, std::pair{"Grenze2", 5}}) {
            const QString name = QString::fromLatin1(field);
            const QVariant v = rs->value(name);
            if (v.isValid() && v.toDouble() != limit) {
                rs->setValue(name, limit);
                changed = true;
            }
        }
        if (changed)
            rs->update();
        rs->moveNext();
    }
}

// 8., 9. The supplement values of a code family, copied from "VC" when the family has none.
void copySupplements(const ado::ConnectionPtr& conn, const QString& family)
{
    auto target = openOwn(conn, QStringLiteral("SELECT * FROM [Info-NumZusatz] WHERE Kuerzel like '") +
                                    family + QStringLiteral("%'"));
    if (target->recordCount() > 0)
        return;
    auto source = openOwn(conn, QStringLiteral("SELECT * FROM [Info-NumZusatz] WHERE Kuerzel like 'VC%'"));
    while (!source->eof()) {
        target->addNew();
        target->setValue(QStringLiteral("Id"), source->value(QStringLiteral("Id")));
        target->setValue(QStringLiteral("Text"), source->value(QStringLiteral("Text")));
        target->setValue(QStringLiteral("Kuerzel"), family);
        target->update();
        source->moveNext();
    }
}

// 10. "R" from position 7 to 6. The statement finds "r" as well (texts compare without regard to
// case); only the upper-case "R" moves.
void moveR(const ado::ConnectionPtr& conn)
{
    auto rs = openOwn(conn, QStringLiteral("SELECT * FROM [KuerzelInfo] WHERE Zeichen = 'R' AND Stelle = 7"));
    while (!rs->eof()) {
        if (isText(rs->value(QStringLiteral("Zeichen")), QStringLiteral("R"))) {
            rs->setValue(QStringLiteral("Stelle"), 6);
            rs->update();
        }
        rs->moveNext();
    }
}

// 11. One row of the code information with its text.
void ensureInfo(const ado::ConnectionPtr& conn, const QString& zeichen, int stelle, const QString& text)
{
    auto rs = openOwn(conn, QStringLiteral("SELECT * FROM [KuerzelInfo] WHERE Zeichen = '") + zeichen +
                                QStringLiteral("' AND Stelle = ") + QString::number(stelle));
    bool found = false;
    while (!rs->eof()) {
        // rows of a character of the other case are rows of their own
        if (isText(rs->value(QStringLiteral("Zeichen")), zeichen)) {
            found = true;
            if (!isText(rs->value(QStringLiteral("Beschreibung")), text)) {
                rs->setValue(QStringLiteral("Beschreibung"), text);
                rs->update();
            }
        }
        rs->moveNext();
    }
    if (!found) {
        rs->addNew();
        rs->setValue(QStringLiteral("Zeichen"), zeichen);
        rs->setValue(QStringLiteral("Stelle"), stelle);
        rs->setValue(QStringLiteral("Beschreibung"), text);
        rs->update();
    }
}

// 12. The medium 0; the first query is outside the trap.
void ensureMedium0(const ado::ConnectionPtr& conn)
{
    auto rs = openOwn(conn, QStringLiteral("SELECT * FROM Art_Medium Where ID=0"));
    trapped(conn, [&] {
        if (rs->recordCount() > 0)
            return;
        rs->addNew();
        rs->setValue(QStringLiteral("Id"), 0);
        rs->setValue(QStringLiteral("Medium"), QStringLiteral("0 - häuslich"));
        rs->setValue(QStringLiteral("Medium2"), QStringLiteral("häuslich"));
        rs->setValue(QStringLiteral("Reihenfolge"), 2);
        rs->setValue(QStringLiteral("P2006D"), 0);
        rs->setValue(QStringLiteral("P2006S"), 0);
        rs->setValue(QStringLiteral("P2006B"), 0);
        rs->setValue(QStringLiteral("2006"), true);
        rs->setValue(QStringLiteral("96"), true);
        rs->update();
    });
}

// 13. The lists of allowed values. The program carries the rows of those lists that this version's
// template gives otherwise than an earlier template did (":/lists/current/<table>.csv"), and the rows
// each earlier template gave them (":/lists/<earlier>/<table>.csv": "earlier" the template of 7.3.0,
// "earlier-assumed-points" the template whose published codes still carried assumed surcharge
// points). A row of the current list whose key (the first column) the file lacks is added, unless a
// row of the file holds its code already (the column that the exchange maps, see listCode); a row of
// the file that is an earlier template's row as it was (every column holds that template's value)
// takes the current values. Any other row (one a user may have made or changed) stays as it is.
//
// Where a row of the template of 7.3.0 takes the values of a row of another meaning (in the lists
// whose ids became the published codes), the sections and manholes entered by hand (ImportID Null)
// that hold its id take the id of the row of the same meaning, so that what a user picked keeps its
// meaning and its points; a meaning that the current list lacks keeps a row of its own in the file,
// under a new id. Imported records hold the published codes of their file and stay. A row a user
// added or changed on an id whose meaning the published codes changed (an id the template of 7.3.0
// did not have, or one whose meaning moved) moves to a new id with the records entered by hand that
// hold it, and the published row takes the id: the imported records, and the records of the meaning
// that moves there, then read the published row, and the user's records the user's row.
//
// In the lists whose records hold the id of the row of their code (the drainage kinds and the
// materials: the imports look the code up), a row a user added on an id that the template of 7.3.0
// lacked and a later published code took is the published row when it holds that code (it stays
// as the user made it); with another code it moves to a new id with every record that holds it, and
// the published row takes the id, so that the imports find the published code.
//
// The rows a user changed that stay (whole, under their id or a new one) are named after the open
// when their surcharge points of ISYBAU 2006 are not those of the published row of their meaning:
// once, at the open that brings their list up to date.

// The column whose value must stay unique in a list: the code the exchange maps the rows by.
QString listCode(const QString& table)
{
    static const QHash<QString, QString> codes = {
        {QStringLiteral("Art_Profil"), QStringLiteral("IsybauID")},
        {QStringLiteral("Art_Kanal"), QStringLiteral("Kuerzel")},
        {QStringLiteral("Art_Material"), QStringLiteral("Kuerzel")},
        {QStringLiteral("Art_Innenschutz"), QStringLiteral("Kuerzel")},
        {QStringLiteral("Art_FeststellungBAKZ"), QStringLiteral("Kuerzel")},
        {QStringLiteral("Art_FeststellungBALZ"), QStringLiteral("Kuerzel")},
        {QStringLiteral("Art_FeststellungDAKZ"), QStringLiteral("Kuerzel")},
        {QStringLiteral("Art_FeststellungDALZ"), QStringLiteral("Kuerzel")},
        {QStringLiteral("Art_GrundAbbruch"), QStringLiteral("Wert")},
        {QStringLiteral("Art_Schachtbereich"), QStringLiteral("Wert")},
    };
    return codes.value(table);
}

// The lists whose rows carry surcharge points of ISYBAU 2006: the name the dialogs give the list,
// and its text column.
struct PointsList {
    QString name;
    QString text;
};

std::optional<PointsList> pointsList(const QString& table)
{
    static const QHash<QString, PointsList> lists = {
        {QStringLiteral("Art_Kanal"), {QStringLiteral("Entwässerungsart"), QStringLiteral("Bezeichnung")}},
        {QStringLiteral("Art_Medium"), {QStringLiteral("Medium"), QStringLiteral("Medium")}},
        {QStringLiteral("Art_Schutzzone"), {QStringLiteral("Schutzzone"), QStringLiteral("Schutzzone")}},
        {QStringLiteral("Art_Untergrund"), {QStringLiteral("Untergrund"), QStringLiteral("Untergrund")}},
        {QStringLiteral("Art_Grundwasserstand"),
         {QStringLiteral("Grundwasserstand"), QStringLiteral("Grundwasserstand")}},
    };
    const auto it = lists.constFind(table);
    if (it == lists.constEnd())
        return std::nullopt;
    return *it;
}

const QStringList kPointColumns = {QStringLiteral("P2006D"), QStringLiteral("P2006S"),
                                   QStringLiteral("P2006B")};

using ListRow = QHash<QString, std::optional<QString>>; // column (case-folded) -> text

// The rows of a list file by their key, with its columns in order.
struct ListFile {
    QStringList header;
    QHash<QString, ListRow> rows;
};

ListFile readList(const QString& resource)
{
    QFile f(resource);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing list rows");
    const projectbuilder::CsvTable table = projectbuilder::parseCsv(resource, f.readAll());
    ListFile list{table.header, {}};
    for (const projectbuilder::CsvRecord& record : table.records) {
        ListRow& row = list.rows[record.fields.value(0).value_or(QString())];
        for (qsizetype c = 0; c < table.header.size(); ++c)
            row.insert(table.header[c].toCaseFolded(), record.fields[c]);
    }
    return list;
}

// A text of a list file as the value of a field of that type.
QVariant typedValue(const std::optional<QString>& text, ado::DataTypeEnum type)
{
    if (!text)
        return QVariant();
    switch (type) {
    case ado::adBoolean:
        return text->toInt() != 0;
    case ado::adSmallInt:
    case ado::adInteger:
    case ado::adBigInt:
    case ado::adUnsignedTinyInt:
        return text->toLongLong();
    case ado::adSingle:
    case ado::adDouble:
    case ado::adCurrency:
        return text->toDouble();
    default:
        return *text;
    }
}

// Whether a field holds the value (numbers and Booleans by their number, texts exactly).
bool holds(const QVariant& field, const QVariant& value)
{
    if (!field.isValid() || !value.isValid())
        return field.isValid() == value.isValid();
    const auto number = [](const QVariant& v) {
        return v.typeId() == QMetaType::Bool ? (v.toBool() ? -1.0 : 0.0) : v.toDouble();
    };
    if (value.typeId() == QMetaType::QString || field.typeId() == QMetaType::QString)
        return field.toString() == value.toString();
    return number(field) == number(value);
}

QString keyText(const QVariant& v)
{
    return v.isValid() ? QString::number(v.toLongLong()) : QString();
}

// The earlier templates whose rows the program carries, the template of 7.3.0 first.
const QString kFirstTemplate = QStringLiteral("earlier");

QStringList earlierTemplates()
{
    QStringList names = QDir(QStringLiteral(":/lists")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    names.removeAll(QStringLiteral("current"));
    names.removeAll(kFirstTemplate);
    names.prepend(kFirstTemplate);
    return names;
}

// Where the ids of the template of 7.3.0 mean what another id means now: the column of UHaltung and
// USchacht that holds the list's id, and for each moved id the id of the same meaning (none: the
// current list has no row of that meaning, which then keeps a row of its own).
struct MovedMeanings {
    QString column;
    QList<QPair<qlonglong, std::optional<qlonglong>>> moved;
};

const QHash<QString, MovedMeanings>& movedMeanings()
{
    static const std::optional<qlonglong> own;
    static const QHash<QString, MovedMeanings> moved = {
        // zone I, zone II, zone III / IIIA, zone IIIB
        {QStringLiteral("Art_Schutzzone"), {QStringLiteral("SchutzzoneID"), {{1, 6}, {2, 3}, {3, 2}, {4, 1}}}},
        // rock: another soil; non-cohesive soil (gravel, sand): sand, gravel (cohesive soil and fill keep
        // their ids: loam, clay and another soil)
        {QStringLiteral("Art_Untergrund"), {QStringLiteral("UntergrundID"), {{1, 4}, {2, 0}}}},
        // above the groundwater, in its fluctuation zone, in the groundwater
        {QStringLiteral("Art_Grundwasserstand"), {QStringLiteral("GrundwasserstandID"), {{1, 0}, {2, 1}, {3, 2}}}},
        // none, hose liner, close-fit pipe string, spiral-wound pipe; a coating, an assembly of
        // panels or shells and another lining have no published kind of lining
        {QStringLiteral("Art_Auskleidung"),
         {QStringLiteral("AuskleidungId"), {{1, 0}, {2, 6}, {3, 8}, {4, 9}, {6, own}, {7, own}, {8, own}}}},
        // precipitation water: rain water
        {QStringLiteral("Art_Medium"), {QStringLiteral("MediumID"), {{4, 5}}}},
    };
    return moved;
}

// The tables of the records that hold the ids of the lists.
const QStringList kRecordTables = {QStringLiteral("UHaltung"), QStringLiteral("USchacht")};

// The lists whose records hold the id of the row of their code (the imports look the code up), with
// the column of UHaltung and USchacht that holds it: the codes published after the template of
// 7.3.0 took ids that it lacked, and a user may have added a row there.
const QHash<QString, QString>& codedRecordColumns()
{
    static const QHash<QString, QString> columns = {
        {QStringLiteral("Art_Kanal"), QStringLiteral("KanalartID")},
        {QStringLiteral("Art_Material"), QStringLiteral("MaterialID")},
    };
    return columns;
}

// The key of the current row of each moved meaning of the template of 7.3.0 (by the key it had there).
QHash<QString, QString> movedMeaningKeys(const MovedMeanings& moved)
{
    QHash<QString, QString> keys;
    for (const auto& [from, to] : moved.moved)
        if (to)
            keys.insert(QString::number(from), QString::number(*to));
    return keys;
}

// Brings one list up to date; the rows a user changed that it kept, when it changed the list.
std::vector<KeptListRow> upgradeList(const ado::ConnectionPtr& conn, const QString& table)
{
    const ListFile list = readList(QStringLiteral(":/lists/current/%1.csv").arg(table));
    const QHash<QString, ListRow>& current = list.rows;
    QList<QPair<QString, QHash<QString, ListRow>>> earlier; // by template, the template of 7.3.0 first
    for (const QString& name : earlierTemplates()) {
        const QString resource = QStringLiteral(":/lists/%1/%2.csv").arg(name, table);
        if (QFile::exists(resource))
            earlier.append({name, readList(resource).rows});
    }
    auto rs = openOwn(conn, QStringLiteral("SELECT * FROM [%1]").arg(table));
    QStringList columns; // the columns of the list that the file has
    for (const QString& c : list.header)
        if (rs->fields().contains(c))
            columns << c;
    const QString key = list.header.value(0);
    const QString code = listCode(table);
    const auto type = [&](const QString& column) { return rs->fields()[column].type(); };
    const auto value = [&](const ListRow& row, const QString& column) {
        return typedValue(row.value(column.toCaseFolded()), type(column));
    };
    const auto rowHolds = [&](const ListRow& row) {
        return std::all_of(columns.begin(), columns.end(),
                           [&](const QString& c) { return holds(rs->value(c), value(row, c)); });
    };
    const auto takeCurrent = [&](const QString& k) {
        for (const QString& c : columns)
            if (!holds(rs->value(c), value(current[k], c)))
                rs->setValue(c, value(current[k], c));
        rs->update();
    };
    bool changed = false; // whether this open brings the list up to date
    QSet<QString> keys;
    QSet<QString> codes;
    QSet<QString> firstRewritten; // keys whose row of the template of 7.3.0 took the current values
    for (; !rs->eof(); rs->moveNext()) {
        const QString k = keyText(rs->value(key));
        keys.insert(k);
        if (current.contains(k) && !rowHolds(current[k])) {
            for (const auto& [name, rows] : earlier) {
                if (!rows.contains(k) || !rowHolds(rows[k]))
                    continue;
                if (name == kFirstTemplate)
                    firstRewritten.insert(k);
                takeCurrent(k);
                changed = true;
                break;
            }
        }
        if (!code.isEmpty())
            codes.insert(rs->value(code).toString().toCaseFolded());
    }
    QStringList added;
    for (auto it = current.begin(); it != current.end(); ++it)
        if (!keys.contains(it.key()) &&
            (code.isEmpty() || !codes.contains(value(it.value(), code).toString().toCaseFolded())))
            added << it.key();
    std::sort(added.begin(), added.end(), [](const QString& a, const QString& b) {
        return a.toLongLong() < b.toLongLong();
    });
    for (const QString& k : added) {
        rs->addNew();
        for (const QString& c : columns)
            rs->setValue(c, value(current[k], c));
        rs->update();
        keys.insert(k);
        changed = true;
    }

    // A new id for a row of its own: above every id of the file and of the current list.
    qlonglong nextOwn = -1;
    const auto newId = [&] {
        if (nextOwn < 0) {
            nextOwn = 0;
            for (const QString& k : keys)
                nextOwn = std::max(nextOwn, k.toLongLong() + 1);
            for (auto it = current.begin(); it != current.end(); ++it)
                nextOwn = std::max(nextOwn, it.key().toLongLong() + 1);
        }
        return nextOwn++;
    };
    // Moves the row of the key, whose values are given, to a new id, and gives the key the current
    // list's row; the new id.
    const auto moveToNewId = [&](const QString& k, const QVariantList& values) {
        const qlonglong id = newId();
        rs->addNew();
        for (int i = 0; i < values.size(); ++i)
            rs->setValue(i, rs->fields()[i].name().compare(key, Qt::CaseInsensitive) == 0 ? QVariant(id)
                                                                                          : values[i]);
        rs->update();
        rs->moveFirst();
        while (!rs->eof() && keyText(rs->value(key)) != k)
            rs->moveNext();
        if (!rs->eof())
            takeCurrent(k);
        return id;
    };
    const auto valuesOfRow = [&] {
        QVariantList values;
        for (int i = 0; i < rs->fields().count(); ++i)
            values << rs->value(i);
        return values;
    };

    // A row a user added on an id that the template of 7.3.0 lacked and a later published code
    // took, in a list whose records hold the id of the row of their code: one of the published code
    // is that row and stays; one of another code moves to a new id with every record that holds it
    // (they all mean the user's row), and the published row takes the id, unless another row of the
    // file holds the published code already.
    QSet<QString> ownPublished; // the user's rows that hold the published code of their id
    const auto heldBy = codedRecordColumns().constFind(table);
    const auto firstRows = std::find_if(earlier.cbegin(), earlier.cend(),
                                        [](const auto& e) { return e.first == kFirstTemplate; });
    if (heldBy != codedRecordColumns().constEnd() && !code.isEmpty() && firstRows != earlier.cend()) {
        QList<QPair<QString, QVariantList>> inTheWay; // key, every value of the row
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            const QString k = keyText(rs->value(key));
            if (!current.contains(k) || firstRows->second.contains(k) || rowHolds(current[k]))
                continue;
            const QString published = value(current[k], code).toString().toCaseFolded();
            if (rs->value(code).toString().toCaseFolded() == published)
                ownPublished.insert(k);
            else if (!codes.contains(published))
                inTheWay.append({k, valuesOfRow()});
        }
        for (const auto& [k, values] : inTheWay) {
            const qlonglong id = moveToNewId(k, values);
            for (const QString& records : kRecordTables)
                conn->execute(QStringLiteral("UPDATE [%1] SET [%2] = ? WHERE [%2] = ?").arg(records, *heldBy),
                              QVariantList{id, k.toLongLong()});
            changed = true;
        }
    }

    // The records entered by hand keep the meaning of the ids they hold.
    QHash<QString, QString> meaningOfMoved; // key of a user's row that moved -> key of its meaning's row
    const auto moved = movedMeanings().constFind(table);
    if (moved != movedMeanings().constEnd() && !firstRewritten.isEmpty()) {
        const QHash<QString, ListRow>& first = earlier.first().second;
        QList<QPair<qlonglong, qlonglong>> mapping;

        // A row of a user on an id whose meaning the published codes changed moves to a new id.
        const QHash<QString, QString> meaningKeys = movedMeaningKeys(*moved);
        QSet<QString> newMeaning; // the ids the template of 7.3.0 lacked or gave a meaning that moved
        for (auto it = current.begin(); it != current.end(); ++it)
            if (!first.contains(it.key()))
                newMeaning.insert(it.key());
        for (const auto& m : moved->moved)
            newMeaning.insert(QString::number(m.first));
        QList<QPair<QString, QVariantList>> userRows; // key, every value of the row
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            const QString k = keyText(rs->value(key));
            if (!newMeaning.contains(k) || !current.contains(k) || rowHolds(current[k]))
                continue;
            userRows.append({k, valuesOfRow()});
        }
        for (const auto& [k, values] : userRows) {
            const qlonglong id = moveToNewId(k, values);
            mapping.append({k.toLongLong(), id});
            if (meaningKeys.contains(k)) // a row of 7.3.0 the user changed: the meaning it had
                meaningOfMoved.insert(QString::number(id), meaningKeys[k]);
            changed = true;
        }

        // the rows of the file that hold the current values now (a target a user changed is not used)
        QSet<QString> asCurrent;
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            const QString k = keyText(rs->value(key));
            if (current.contains(k) && rowHolds(current[k]))
                asCurrent.insert(k);
        }
        const QString& column = moved->column;
        const auto heldByHand = [&](qlonglong id) {
            qlonglong count = 0;
            for (const QString& records : kRecordTables)
                count += conn->firstValue(QStringLiteral(
                                              "SELECT COUNT(*) FROM [%1] WHERE ImportID Is Null AND [%2] = ?")
                                              .arg(records, column),
                                          {id})
                             .value_or(QVariant(0))
                             .toLongLong();
            return count > 0;
        };
        for (const auto& [from, to] : moved->moved) {
            const QString k = QString::number(from);
            if (!firstRewritten.contains(k))
                continue;
            if (to && asCurrent.contains(QString::number(*to))) {
                mapping.append({from, *to});
                continue;
            }
            if (!heldByHand(from))
                continue;
            // the meaning keeps a row of its own: the earlier template's row under a new id
            const qlonglong id = newId();
            rs->addNew();
            for (const QString& c : columns)
                rs->setValue(c, c == key ? QVariant(id) : value(first[k], c));
            rs->update();
            mapping.append({from, id});
        }
        if (!mapping.isEmpty()) {
            QString choice = QStringLiteral("[%1]").arg(column);
            QStringList ids;
            for (auto m = mapping.crbegin(); m != mapping.crend(); ++m) {
                choice = QStringLiteral("IIf([%1] = %2, %3, %4)")
                             .arg(column)
                             .arg(m->first)
                             .arg(m->second)
                             .arg(choice);
                ids << QString::number(m->first);
            }
            for (const QString& records : kRecordTables)
                conn->execute(
                    QStringLiteral("UPDATE [%1] SET [%2] = %3 WHERE ImportID Is Null AND [%2] IN (%4)")
                        .arg(records, column, choice, ids.join(QStringLiteral(", "))));
        }
    }

    // The rows a user changed that stay, with points that are not those of their meaning.
    std::vector<KeptListRow> kept;
    const std::optional<PointsList> points = pointsList(table);
    if (!changed || !points || !rs->fields().contains(points->text))
        return kept;
    // whether a row is one of the template the list came from, which a user changed (by its key)
    const auto ofATemplate = [&](const QString& k) {
        if (!firstRewritten.isEmpty())
            return earlier.first().second.contains(k);
        return std::any_of(earlier.begin(), earlier.end(),
                           [&](const auto& e) { return e.second.contains(k); });
    };
    QStringList pointColumns;
    for (const QString& c : kPointColumns)
        if (rs->fields().contains(c))
            pointColumns << c;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        const QString k = keyText(rs->value(key));
        QString meaning;
        if (meaningOfMoved.contains(k))
            meaning = meaningOfMoved[k];
        else if (current.contains(k) && !rowHolds(current[k]) && (ofATemplate(k) || ownPublished.contains(k)))
            meaning = k;
        if (!current.contains(meaning))
            continue; // a row the user added: its meaning is the user's own
        KeptListRow row{points->name,
                        k.toLongLong(),
                        rs->value(points->text).toString(),
                        {},
                        current[meaning].value(points->text.toCaseFolded()).value_or(QString()),
                        {},
                        table};
        bool same = true;
        for (const QString& c : pointColumns) {
            row.points << rs->value(c);
            row.published << value(current[meaning], c);
            same = same && holds(row.points.last(), row.published.last());
        }
        if (!same)
            kept.push_back(std::move(row));
    }
    return kept;
}

const QString kUpgradeSource = QStringLiteral("UpgradeProjectDb");

// Runs statements by the engine itself; a failure is raised as the connection raises those of its
// own statements (a write the file or its disk refuses ends the transaction, with its reason).
void runByEngine(const ado::ConnectionPtr& conn, const QString& sql)
{
    const int rc = sqlite3_exec(conn->handle(), sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        conn->raiseEngineFailure(rc, kUpgradeSource);
}

// The texts of the first column of a query run by the engine itself, with its one parameter.
QStringList textsByEngine(const ado::ConnectionPtr& conn, const char* query, const QString& parameter)
{
    sqlite3* db = conn->handle();
    sqlite3_stmt* stmt = nullptr;
    const int prepared = sqlite3_prepare_v2(db, query, -1, &stmt, nullptr);
    // (finalized once a failure has been raised: the engine's message is read first)
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(stmt, sqlite3_finalize);
    if (prepared != SQLITE_OK)
        conn->raiseEngineFailure(prepared, kUpgradeSource);
    const QByteArray value = parameter.toUtf8();
    sqlite3_bind_text(stmt, 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    QStringList texts;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        texts.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))));
    if (rc != SQLITE_DONE)
        conn->raiseEngineFailure(rc, kUpgradeSource);
    return texts;
}

// 14. The continuous-defect number of the observations of sections and manholes holds the numbers
// 1 to 99 that the exchange files carry. A file of an earlier template holds one character: its
// table is written anew with the column of two characters, as SQLite changes no column's type in
// place: the table is renamed (the stored queries, which name the table, are left as they are), made
// again under its name by its own statement with the column's type widened, given its rows (their
// keys and row numbers with them) and its indexes by their own statements, and the renamed one is
// dropped. A column of another type or size than that stays as it is. Rows without their run stay
// as they were.
void widenContinuousDefectNumber(const ado::ConnectionPtr& conn, const QString& table)
{
    const QString column = QStringLiteral("StreckenschadenNr");
    {
        const auto probe =
            conn->execute(QStringLiteral("SELECT %1 FROM [%2] WHERE False").arg(column, table));
        const ado::Field f = probe->fields()[column];
        if (f.type() != ado::adVarWChar || f.definedSize() != 1)
            return;
    }
    sqlite3* db = conn->handle();
    const QStringList statement = textsByEngine(
        conn, "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE", table);
    if (statement.size() != 1)
        return;
    // the column's declaration: its name and a text type of the size 1
    const QRegularExpression declaration(
        QStringLiteral("\\b%1[\"\\]]?\\s+[A-Za-z ]*?\\(\\s*(1)\\s*\\)").arg(column),
        QRegularExpression::CaseInsensitiveOption);
    QString widened = statement.first();
    const QRegularExpressionMatch match = declaration.match(widened);
    if (!match.hasMatch() || declaration.match(widened, match.capturedEnd()).hasMatch())
        throw EngineError(
            SQLITE_ERROR,
            QStringLiteral("Die Spalte %1 der Tabelle %2 ist unerwartet deklariert.").arg(column, table));
    widened.replace(match.capturedStart(1), match.capturedLength(1), QStringLiteral("2"));
    if (!textsByEngine(
             conn, "SELECT name FROM sqlite_schema WHERE type = 'trigger' AND tbl_name = ?1 COLLATE NOCASE",
             table)
             .isEmpty())
        throw EngineError(SQLITE_ERROR, QStringLiteral("Die Tabelle %1 hat Trigger.").arg(table));
    const QStringList indexes = textsByEngine(conn,
                                              "SELECT sql FROM sqlite_schema WHERE type = 'index' AND "
                                              "tbl_name = ?1 COLLATE NOCASE AND sql IS NOT NULL",
                                              table);
    const QString quoted = QStringLiteral("\"%1\"").arg(table);
    const QString old = QStringLiteral("\"%1_fq_alt\"").arg(table);
    // the data layer reads the table anew, also after a failure that takes the step back
    struct Forget {
        const ado::ConnectionPtr& conn;
        ~Forget() { conn->schemaChanged(); }
    } forget{conn};
    conn->schemaChanged();
    {
        // Renamed as SQLite did before it carried a rename into the stored queries: they keep the
        // table's name, which the new table takes.
        int legacy = 0;
        sqlite3_db_config(db, SQLITE_DBCONFIG_LEGACY_ALTER_TABLE, -1, &legacy);
        sqlite3_db_config(db, SQLITE_DBCONFIG_LEGACY_ALTER_TABLE, 1, nullptr);
        struct Restore {
            sqlite3* db;
            int legacy;
            ~Restore() { sqlite3_db_config(db, SQLITE_DBCONFIG_LEGACY_ALTER_TABLE, legacy, nullptr); }
        } restore{db, legacy};
        runByEngine(conn, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoted, old));
    }
    runByEngine(conn, widened);
    {
        // The rows go as they are, an observation whose run is gone among them (a file of an
        // earlier version may hold one): the relations are checked when the renamed table has gone,
        // which takes such a row with it, so that the copy adds none that was not there before.
        runByEngine(conn, QStringLiteral("PRAGMA defer_foreign_keys = ON"));
        struct Immediate {
            sqlite3* db;
            ~Immediate() { sqlite3_exec(db, "PRAGMA defer_foreign_keys = OFF", nullptr, nullptr, nullptr); }
        } immediate{db};
        runByEngine(conn, QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(quoted, old));
        runByEngine(conn, QStringLiteral("DROP TABLE %1").arg(old));
    }
    for (const QString& index : indexes)
        runByEngine(conn, index);
}

// Every list whose rows the program carries: the rows a user changed that the lists kept, and the
// lists that could not be brought up to date.
void upgradeLists(const ado::ConnectionPtr& conn, UpgradeOutcome& outcome)
{
    for (const QString& file : QDir(QStringLiteral(":/lists/current")).entryList(QDir::Files, QDir::Name)) {
        const QString table = file.chopped(4);
        std::vector<KeptListRow> rows;
        reported(conn, outcome.failed, table,
                 QStringLiteral("Die Auswahlliste '%1' konnte nicht auf den Stand dieser Version gebracht "
                                "werden")
                     .arg(table),
                 [&] { rows = upgradeList(conn, table); });
        // (a list whose step was undone keeps nothing: its rows are as before)
        outcome.kept.insert(outcome.kept.end(), rows.begin(), rows.end());
    }
}

std::optional<QList<qlonglong>> versionParts(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    QList<qlonglong> parts;
    for (const QString& part : t.split(QLatin1Char('.'))) {
        if (part.isEmpty())
            return std::nullopt;
        for (QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        bool ok = false;
        const qlonglong n = part.toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        parts.append(n);
    }
    return parts;
}

// 15. The mark of the import that wrote a row (ImportID) in the properties, surveys, runs and
// observations, added to the table that lacks it. The runs and observations there before keep no
// mark. The imports of the file's version took the file's values for every property and survey,
// whoever made it, and the file cannot tell who did: the properties and surveys there before keep
// that rule, marked as written by an import: a survey by the first import of its sections and
// manholes, a property by the first of its surveys, or by 0 where no import of them is known.
void addImportMark(const ado::ConnectionPtr& conn, const QString& table)
{
    {
        auto probe = conn->execute(QStringLiteral("SELECT * FROM %1 WHERE False").arg(table));
        if (probe->fields().contains(QStringLiteral("ImportID")))
            return;
    }
    conn->execute(QStringLiteral("ALTER TABLE %1 ADD ImportID INTEGER").arg(table));
    if (table == QLatin1String("Untersuchung"))
        runByEngine(
            conn,
            QStringLiteral(
                "UPDATE Untersuchung SET ImportID = coalesce((SELECT min(ImportID) FROM "
                "(SELECT ImportID FROM UHaltung WHERE UntersuchungID = Untersuchung.ID "
                "UNION ALL SELECT ImportID FROM USchacht WHERE UntersuchungID = Untersuchung.ID)), 0)"));
    else if (table == QLatin1String("Liegenschaft"))
        runByEngine(conn,
                    QStringLiteral("UPDATE Liegenschaft SET ImportID = coalesce((SELECT min(ImportID) FROM "
                                   "Untersuchung WHERE LiegenID = Liegenschaft.ID AND ImportID <> 0), 0)"));
}

// 16. The table of what a user typed into a column that an import writes as well (Handeingabe),
// made as a new project has it when the file lacks it. Nothing typed before is known.
void addTypedValues(const ado::ConnectionPtr& conn)
{
    if (!textsByEngine(conn, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE",
                       QStringLiteral("Handeingabe"))
             .isEmpty())
        return;
    struct Forget {
        const ado::ConnectionPtr& conn;
        ~Forget() { conn->schemaChanged(); }
    } forget{conn};
    runByEngine(conn, QStringLiteral("CREATE TABLE Handeingabe (Tabelle VARCHAR(64) COLLATE UNOCASE NOT NULL, "
                                     "DatensatzID INTEGER NOT NULL, Feld VARCHAR(64) COLLATE UNOCASE NOT NULL, "
                                     "Wert VARCHAR(255) COLLATE UNOCASE, PRIMARY KEY (Tabelle, DatensatzID, Feld))"));
}

// The steps, in order (see Upgrades.h): the rows a user changed that the lists kept, and the steps
// of the program's own that failed.
UpgradeOutcome upgradeSteps(const ado::ConnectionPtr& conn, const QString& programVersion)
{
    trapped(conn, [&] { upgradeVersion(conn, programVersion); });
    trapped(conn, [&] { addKodierung(conn); });
    trapped(conn, [&] { fillKodierung(conn); });
    trapped(conn, [&] {
        setAll(conn,
               QStringLiteral(
                   "SELECT * FROM Kuerzel WHERE Version = 1 and Bewertbar = true and Kuerzel LIKE 'SO-%'"),
               {QStringLiteral("Bewertbar")}, {false});
    });
    trapped(conn, [&] {
        setAll(conn,
               QStringLiteral("SELECT * FROM IsyBau01BewertungsMatrix WHERE Reihenfolge = 1180 AND Stelle1 = "
                              "'S' AND Stelle2 = 'N'"),
               {QStringLiteral("Reihenfolge")}, {1220});
    });
    trapped(conn, [&] {
        setAll(
            conn,
            QStringLiteral(
                "SELECT * FROM Kuerzel WHERE Kuerzel like 'C%' AND Version = 2 AND NumZusatz1 = false"),
            {QStringLiteral("NumZusatz1"), QStringLiteral("DimNumZusatz1"), QStringLiteral("DimNumZusatz2")},
            {true, QStringLiteral("Kennwert"), QStringLiteral("Kennwert")});
    });
    trapped(conn, [&] { limits850(conn); });
    trapped(conn, [&] { copySupplements(conn, QStringLiteral("VA")); });
    trapped(conn, [&] { copySupplements(conn, QStringLiteral("V-")); });
    trapped(conn, [&] { moveR(conn); });
    static const struct {
        const char* zeichen;
        int stelle;
        const char* text;
    } info[] = {
        {"A", 4, "Längs, Axial"},
        {"P", 4, "Spiralförmig"},
        {"Q", 4, "Quer, Radial"},
        {"u", 7, "Übergangsbereich nicht fachgerecht ausgeführt"},
        {"v", 7, "Verbindung nicht fachgerecht ausgeführt"},
        {"b", 7, "Anbindung an Schächte/Bauwerke nicht fachgerecht ausgeführt"},
        {"e", 7, "Einbeulung"},
        {"a", 7, "Ausbeulung"},
        {"f", 7, "Falte"},
        {"r", 7, "Ablösung vom Altrohr"},
        {"m", 7, "Materialauflösung"},
        {"s", 7, "Anschluss, Seitenzulauf nicht fachgerecht ausgeführt"},
    };
    for (const auto& row : info)
        trapped(conn, [&] {
            ensureInfo(conn, QString::fromLatin1(row.zeichen), row.stelle, QString::fromUtf8(row.text));
        });
    ensureMedium0(conn);
    UpgradeOutcome outcome;
    upgradeLists(conn, outcome);
    for (const QString& table : {QStringLiteral("Inspektion"), QStringLiteral("Inspektion_Schacht")})
        reported(conn, outcome.failed, table,
                 QStringLiteral("Die Spalte 'StreckenschadenNr' der Tabelle '%1' konnte nicht für "
                                "zweistellige Streckenschadennummern verbreitert werden")
                     .arg(table),
                 [&] { widenContinuousDefectNumber(conn, table); });
    // (the surveys before the properties: a property takes the mark of its surveys)
    for (const char* name :
         {"Untersuchung", "Liegenschaft", "Zustand", "Inspektion", "Zustand_Schacht", "Inspektion_Schacht"}) {
        const QString table = QString::fromLatin1(name);
        reported(
            conn, outcome.failed, table,
            QStringLiteral("Die Spalte 'ImportID' der Tabelle '%1' konnte nicht angelegt werden").arg(table),
            [&] { addImportMark(conn, table); });
    }
    reported(conn, outcome.failed, QStringLiteral("Handeingabe"),
             QStringLiteral("Die Tabelle 'Handeingabe' konnte nicht angelegt werden"),
             [&] { addTypedValues(conn); });
    return outcome;
}

} // namespace

int KodierungOfVersionsNr(const QVariant& versionsNr)
{
    if (isText(versionsNr, QStringLiteral("2006")))
        return 2;
    if (isText(versionsNr, QStringLiteral("0601")))
        return 4;
    return 5;
}

std::optional<int> CompareVersions(const QString& a, const QString& b)
{
    const auto pa = versionParts(a);
    const auto pb = versionParts(b);
    if (!pa || !pb)
        return std::nullopt;
    const qsizetype n = std::max(pa->size(), pb->size());
    for (qsizetype i = 0; i < n; ++i) {
        const qlonglong x = i < pa->size() ? pa->at(i) : 0;
        const qlonglong y = i < pb->size() ? pb->at(i) : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

UpgradeOutcome UpgradeProjectDb(const QString& programVersion)
{
    return UpgradeProjectDb(DE::instance().connFQ(), programVersion);
}

QString KeptListRowText(const KeptListRow& row, bool withList)
{
    const auto points = [](const QVariantList& values) {
        QStringList parts;
        const char* const goals[] = {"D", "S", "B"};
        for (qsizetype i = 0; i < values.size() && i < 3; ++i)
            parts << QLatin1String(goals[i]) + QLatin1Char(' ') +
                         (values[i].isValid() ? QString::number(values[i].toDouble()) : QStringLiteral("-"));
        return parts.join(QStringLiteral(", "));
    };
    return (withList ? row.list + QLatin1Char(' ') : QString()) +
           QStringLiteral("%1 '%2': %3 (veröffentlicht für '%4': %5)")
               .arg(row.id)
               .arg(row.text, points(row.points), row.meaning, points(row.published));
}

QString KeptListRowsNotice(const std::vector<KeptListRow>& rows)
{
    if (rows.empty())
        return QString();
    QString text = QStringLiteral(
        "Von Hand geänderte Einträge der Auswahllisten sind geblieben, wie sie waren. Ihre Zusatzpunkte für "
        "die "
        "Bewertung nach ISYBAU 2006 sind nicht die veröffentlichten Punkte ihrer Bedeutung:\r\n");
    for (const KeptListRow& r : rows)
        text += KeptListRowText(r) + QStringLiteral("\r\n");
    return text +
           QStringLiteral("Haltungen und Schächte mit diesen Einträgen werden mit deren Punkten bewertet; "
                          "ändern Sie die Einträge, wo die veröffentlichten Punkte gelten sollen.");
}

QString UpgradeNotice(const UpgradeOutcome& outcome)
{
    QString text = KeptListRowsNotice(outcome.kept);
    if (outcome.failed.empty())
        return text;
    if (!text.isEmpty())
        text += QStringLiteral("\r\n\r\n");
    text += QStringLiteral(
        "Das Projekt konnte beim Öffnen nicht vollständig aktualisiert werden; das nächste Öffnen "
        "versucht es erneut:");
    for (const FailedUpgradeStep& step : outcome.failed)
        text += QStringLiteral("\r\n") + step.text;
    return text;
}

namespace {

// Whether the error of the engine says that the file or its disk refused a write.
bool refusedWrite(int nativeError)
{
    switch (nativeError & 0xff) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
        return true;
    default:
        return false;
    }
}

} // namespace

UpgradeOutcome UpgradeProjectDb(const ado::ConnectionPtr& conn, const QString& programVersion)
{
    // The whole upgrade is one transaction: it is in the file whole or not at all, and a file that
    // another connection holds locked is refused within one busy time-out (at the begin, or at the
    // commit, which waits for the readers of other connections).
    if (conn->inTransaction())
        ado::raise(ado::err::IllegalOperation, kUpgradeSource,
                   QStringLiteral("Die Projektdatei kann nicht aktualisiert werden, solange eine Transaktion "
                                  "geöffnet ist."));
    // A file that cannot be written opens as it is.
    if (conn->isReadOnly())
        return {};
    conn->beginTrans();
    const uint64_t transaction = conn->transactionNumber();
    try {
        const ado::Connection::ContentMark before = conn->contentMark();
        UpgradeOutcome outcome = upgradeSteps(conn, programVersion);
        const ado::Connection::ContentMark after = conn->contentMark();
        // A file that needed nothing is left by a rollback: a commit would wait for the readers of
        // other connections even when there is nothing to write.
        if (after.changes == before.changes && after.schemaVersion == before.schemaVersion)
            conn->rollbackTrans();
        else
            conn->commitTrans();
        return outcome;
    } catch (const com::ComError& e) {
        // what ended the transaction: a write the file or its disk refused, or another failure
        std::optional<ado::Error> cause = conn->transactionEndedBy(transaction);
        if (!cause && conn->errors().count() > 0)
            cause = conn->errors()[0];
        if (conn->inTransaction()) {
            try {
                conn->rollbackTrans();
            } catch (const std::exception&) {
                // the failure that ended the upgrade is the one to report
            }
        }
        if (cause && refusedWrite(cause->nativeError))
            throw UpgradeNotWritten(e.number(), e.source(), e.description());
        throw;
    } catch (...) {
        if (conn->inTransaction()) {
            try {
                conn->rollbackTrans();
            } catch (const std::exception&) {
                // the failure that ended the upgrade is the one to report
            }
        }
        throw;
    }
}
