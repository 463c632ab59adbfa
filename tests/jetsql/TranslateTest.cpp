#include "JetSqlDb.h"

#include <gtest/gtest.h>

#include <cstdio>

TEST(Scratch, Dump)
{
    JetSqlDb db;
    const char* stmts[] = {
        "SELECT ID, LiegenID AS ParentID, Untersuchung.Name & \" \" &  IIF(IsNull(VersionsNr),\"\", IIF(VersionsNr = '0196', \"(01/96)\",  IIF(VersionsNr = '0601',\"(06/01)\", IIF(VersionsNr = '2006' AND Kodierung = 7,\"(2013-Kod. 7)\", IIF(VersionsNr = '2006',\"(2006)\",\"(unbek. Version)\"))))) as Name FROM Untersuchung WHERE (LiegenID = ParentID) ORDER BY Name",
        "SELECT Zustand.ID, UHaltung.UntersuchungID AS ParentID, UHaltung.Name + ' (' + Zustand.InspRichtung + ')' AS Name, Anlagentyp FROM UHaltung, Zustand WHERE UHaltung.ID = Zustand.UHaltungID AND (UHaltung.UntersuchungID = ParParentID) AND UHaltung.Anlagentyp = 1 ORDER BY Name",
        "DELETE * FROM AuswahlHaltung WHERE AuswahlID=1",
        "SELECT Untersuchungstag.ID, Liegenschaft.Liegenschaft+'/'+Untersuchung.Name+'/'+Format( Untersuchungstag.UtagDatum,\"dd.mm.yyyy\")+' '+IIF(IsNull(Untersuchungstag.Firma), '<FEHLT>',Untersuchungstag.Firma) AS FullName FROM (Liegenschaft INNER JOIN Untersuchung ON Liegenschaft.ID = Untersuchung.LiegenID) INNER JOIN Untersuchungstag ON Untersuchung.ID = Untersuchungstag.UntersuchungID",
        "SELECT * FROM [Info-NumZusatz] WHERE Kuerzel like 'VC%'",
        "SELECT ID, `96` FROM Art_Profil WHERE `96` = True",
    };
    for (const char* s : stmts) {
        try {
            const auto t = db.translate(QString::fromUtf8(s));
            std::printf("%s\n  params: %s\n", qPrintable(t.sql), qPrintable(t.parameterNames.join(",")));
            for (const QString& r : db.sqlRows(t.sql, {QStringLiteral("1")}))
                std::printf("   %s\n", qPrintable(r));
        } catch (const std::exception& e) {
            std::printf("ERR %s\n", e.what());
        }
    }
}
