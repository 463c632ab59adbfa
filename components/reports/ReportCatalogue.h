#pragma once
// What the report component reads of the program's command catalogue: the project connection and
// the shared recordsets of properties and surveys, by member name ("Connfq", "rsLiegenschaft",
// "rsUntersuchung"). The program passes it at each report command; the component keeps the last
// one passed in one component-wide reference (currentCatalogue) until the command ends.

#include "ado/Connection.h"
#include "ado/Recordset.h"

#include <QString>

#include <functional>

namespace reports {

struct ReportCatalogue {
    std::function<ado::ConnectionPtr(const QString& name)> connection;
    std::function<ado::RecordsetPtr(const QString& name)> recordset;
};

// The component-wide reference; nullptr when no command holds a catalogue.
const ReportCatalogue* currentCatalogue();
void setCurrentCatalogue(const ReportCatalogue* catalogue);

// Members of the current catalogue; ComError 91 when none is set or it lacks the member.
ado::ConnectionPtr catalogueConnection();
ado::RecordsetPtr catalogueRecordset(const QString& name);

} // namespace reports
