#pragma once
// The queries of the report kinds 1 to 17 over the project connection of the current catalogue,
// the reworking of the rows of kinds 2, 5 and 6, the report titles and the survey version.
//
// Plant filter: 2 selects lines (UHaltung.Anlagentyp = 2); any other value everything that is not
// a line, sections without a plant type included. Kind 14 keeps the plant type equal to the filter.

#include "ado/Recordset.h"

#include <QString>

#include <cstdint>

namespace reports {

// Survey version texts.
inline const QString kVersion96 = QStringLiteral("0196");
inline const QString kVersion01 = QStringLiteral("0601");
inline const QString kVersion06 = QStringLiteral("2006");
inline const QString kVersion13 = QStringLiteral("2013");

class SQLBuilder {
public:
    // Builds the statement, opens it as a client copy detached from the connection (so the
    // reworking reaches no table) and reworks kinds 2, 5 and 6. The caller owns the recordset.
    ado::RecordsetPtr Recordset(int32_t kind, int32_t surveyId, int32_t plantFilter);
    // Builds and keeps the statement of a kind; a kind outside 1 to 17 leaves the kept text.
    QString GetSQLStatement(int32_t kind, int32_t surveyId, int32_t plantFilter);
    QString statement() const { return m_sql; }

private:
    void reworkSectionLengths(const ado::RecordsetPtr& rs, int32_t surveyId);
    static void reworkRunLengths(const ado::RecordsetPtr& rs);
    static void reworkVideoLog(const ado::RecordsetPtr& rs);

    QString m_sql;
    ado::RecordsetPtr m_rs;
};

// The ISYBAU version of a survey: "0196", "0601", "2006" or "2013" (2006 with coding 7). "0196"
// when the survey or its version is missing or the survey cannot be read.
QString UntersuchungsVersion(int32_t surveyId);
// The number of a version in the code catalogues (column Version): 1, 2 or 3.
int versionCatalogue(const QString& version);

// The title of a kind for a plant type (-1: the list of the selection dialog); "" outside 1 to 17.
QString ReportTitel(int16_t kind, int32_t plantType);

// The kinds the selection dialog offers: version code 0 the common kinds, 1 those of ISYBAU 96 and
// 2001 after them, 2 those of ISYBAU 2006 and 2013 after them.
QList<int> offeredKinds(int versionCode);

} // namespace reports
