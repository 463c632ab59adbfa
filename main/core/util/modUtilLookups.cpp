// Lookups in the open project database.
#include "core/util/modUtil.h"

#include "core/app/MainWindowHost.h"
#include "core/data/ProjectCatalogue.h"

#include "basic/Basic.h"
#include "forms/MsgBox.h"

namespace modUtil {

namespace {

// A read-only query on the project connection, closed when the scope ends.
class Query {
public:
    // The parameters fill the "?" marks in their order. When execute throws, the object never
    // comes into being and its destructor does not run; the error goes to the caller.
    Query(const QString& statement, const QVariantList& parameters)
        : m_rs(catalogue().connFQ()->execute(statement, parameters))
    {
    }
    ~Query()
    {
        // An exception that leaves a destructor ends the program, so an error on closing stops
        // here.
        try {
            if (m_rs && m_rs->isOpen())
                m_rs->close();
        } catch (...) {
            // a destructor lets nothing out; the recordset goes with the query in any case
        }
    }
    // A copy would share the recordset, and whichever of the two went first would close it under
    // the other.
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Both ends at once mean that there is no row; on a fresh result with rows the first one is
    // current.
    bool empty() const { return m_rs->bof() && m_rs->eof(); }
    ado::Recordset& rs() { return *m_rs; }

private:
    ado::RecordsetPtr m_rs;
};

QWidget* mainWidgetUtilLookups()
{
    MainWindowHost* main = frmMain();
    return main ? main->mainWidget() : nullptr;
}

// Shared by GetFilmName and GetFilmId; the section comes first in the parameters, then the
// direction. There is no ORDER BY, so the database decides which film is the first.
const QString kFilmQuery = QStringLiteral(
    "SELECT Film.Id, Film.FilmName FROM Film INNER JOIN FilmObjekt ON Film.Id = FilmObjekt.FilmId "
    "WHERE FilmObjekt.UHaltungId = ? AND FilmObjekt.InspRichtung = ?");

} // namespace

QString GetKuerzelText(const QVariant& id, int32_t typ)
{
    if (basic::IsNull(id) || basic::CStr(id).isEmpty() || !basic::IsNumeric(id))
        return QString();
    try {
        // A table name cannot be a bound parameter, so it is put into the text; it comes only from
        // these two constants, never from a caller.
        const QString table = typ == 3 ? QStringLiteral("Kuerzel_Schacht") : QStringLiteral("Kuerzel");
        // Bound as a number, so an id that arrives as the text "12" looks for 12.
        Query q(QStringLiteral("SELECT Langtext FROM [%1] WHERE ID = ?").arg(table), {basic::CDbl(id)});
        if (q.empty())
            return QString();
        const QVariant text = q.rs().value(QStringLiteral("Langtext"));
        return basic::IsNull(text) ? QString() : basic::CStr(text);
    } catch (...) {
        return QString();
    }
}

int16_t GetHaltungVersion(int32_t haltungId)
{
    Query q(QStringLiteral("SELECT Untersuchung.VersionsNr FROM UHaltung INNER JOIN Untersuchung "
                           "ON UHaltung.UntersuchungID = Untersuchung.ID WHERE UHaltung.ID = ?"),
            {haltungId});
    if (q.empty())
        return 0;
    // A Null version becomes an empty text, which matches neither code and so gives 0.
    const QVariant v = q.rs().value(QStringLiteral("VersionsNr"));
    const QString version = basic::IsNull(v) ? QString() : basic::CStr(v);
    if (version == QLatin1String("0601"))
        return 2;
    if (version == QLatin1String("0196"))
        return 1;
    return 0;
}

int16_t GetAuswahlVersion(int32_t auswahlId)
{
    // Declared outside the block so that the block's end closes the first query before
    // GetHaltungVersion opens its own.
    int32_t haltungId = 0;
    {
        Query q(QStringLiteral("SELECT HaltungID FROM AuswahlHaltung WHERE AuswahlID = ?"), {auswahlId});
        if (q.empty())
            return 0;
        haltungId = basic::CLng(q.rs().value(QStringLiteral("HaltungID")));
    }
    return GetHaltungVersion(haltungId);
}

int16_t GetVideoVerzeichnis(int32_t untersuchungId, QString& folder)
{
    // Kept outside the try block, so that the query is closed before the folder on disk is tested.
    // On every return of -1 the caller's folder is unchanged.
    QVariant stored;
    try {
        Query q(QStringLiteral("SELECT Videoverzeichnis FROM Untersuchung WHERE ID = ?"), {untersuchungId});
        if (q.empty()) {
            forms::MsgBox(QStringLiteral("Untersuchung nicht gefunden!"), forms::vbOKOnly, QString(),
                          mainWidgetUtilLookups());
            return -1;
        }
        stored = q.rs().value(QStringLiteral("Videoverzeichnis"));
    } catch (...) {
        return -1;
    }
    if (basic::IsNull(stored))
        return -1;
    folder = basic::CStr(stored);
    // Either separator counts as an ending: "D:/Video" becomes "D:/Video/", while "D:\Video\"
    // stays as it is.
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    // The folder is handed to the caller even when the result is -2, so the missing path can still
    // be shown.
    return VideoVerzeichnisStatus(folder);
}

QString GetFilmName(int32_t haltungId, const QString& richtung, int32_t& filmId)
{
    try {
        Query q(kFilmQuery, {haltungId, richtung});
        if (q.empty())
            return QString();
        const QVariant name = q.rs().value(QStringLiteral("FilmName"));
        // A film without a name counts as none; filmId is not touched, although the row has an Id.
        if (basic::IsNull(name))
            return QString();
        filmId = basic::CLng(q.rs().value(QStringLiteral("Id")));
        return basic::CStr(name);
    } catch (...) {
        return QString();
    }
}

QVariant GetFilmId(int32_t haltungId, const QString& richtung)
{
    try {
        Query q(kFilmQuery, {haltungId, richtung});
        if (q.empty())
            return -1;
        // The note does not change the result: the Id of the first row is returned after the box
        // closes.
        if (q.rs().recordCount() > 1)
            forms::MsgBox(QStringLiteral("Das Objekt verfügt über bei mehrere Filme!"), forms::vbInformation,
                          QStringLiteral("Warnung"), mainWidgetUtilLookups());
        return q.rs().value(QStringLiteral("Id"));
    } catch (...) {
        return -1;
    }
}

bool UntersuchungHasOtherVersion(const QString& name, const QString& liegenschaft, int32_t importVersion)
{
    Query q(QStringLiteral("SELECT Untersuchung.VersionsNr FROM Liegenschaft INNER JOIN Untersuchung "
                           "ON Liegenschaft.ID = Untersuchung.LiegenID "
                           "WHERE Untersuchung.Name = ? AND Liegenschaft.Liegenschaft = ?"),
            {name, liegenschaft});
    // A survey that is not in the project yet cannot differ in version.
    if (q.empty())
        return false;
    const QVariant v = q.rs().value(QStringLiteral("VersionsNr"));
    const QString version = basic::IsNull(v) ? QString() : basic::CStr(v);
    // An import of version 1 differs only from a stored "0601", one of version 2 only from "0196".
    // A survey with "2006" or a Null version gives False for both.
    if (importVersion == 1)
        return version == QLatin1String("0601");
    if (importVersion == 2)
        return version == QLatin1String("0196");
    return false;
}

} // namespace modUtil
