// Fuzz target: the reader of report definitions (the JSON files of the program folder's "reports")
// on any bytes, and a definition it accepts filled with rows for each column its fields and groups
// name (texts, numbers, dates and Null, with groups that change), laid out into pages, its first
// page drawn and the texts of its last page made.
#include "support/FuzzSupport.h"

#include "report/Report.h"
#include "report/ReportDefinition.h"

#include "ado/Recordset.h"
#include "com/ComError.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QStringList>

namespace {

// The columns a definition names: the fields of its objects and of its groups.
QStringList columnsOf(report::Definition& definition)
{
    QStringList columns;
    const auto add = [&columns](const QString& name) {
        if (!name.isEmpty() && !columns.contains(name, Qt::CaseInsensitive))
            columns.append(name);
    };
    for (const report::Group& group : definition.groups)
        add(group.field);
    for (const report::Band* band : definition.bands())
        for (const report::ReportObject& object : band->objects)
            if (object.type == report::ReportObject::Type::Field)
                add(object.field);
    return columns;
}

// The columns are texts, numbers and dates by turns; a value of row r changes every few rows (so
// that groups begin and end), and every seventh is Null.
ado::DataTypeEnum typeOf(int c)
{
    const ado::DataTypeEnum types[] = {ado::adVarWChar, ado::adDouble, ado::adDate};
    return types[c % 3];
}

QVariant valueAt(int r, int c)
{
    if ((r + c) % 7 == 6)
        return QVariant();
    const int step = r / (1 + c % 4);
    switch (c % 3) {
    case 0:
        return QStringLiteral("Wert %1 äöü ß ").arg(step) + QString(step % 5 * 10, QLatin1Char('x'));
    case 1:
        return double(step) * 1.25 - 3;
    default:
        return QDateTime(QDate(2006, 10, 1).addDays(step), QTime(8, 30));
    }
}

ado::RecordsetPtr rowsFor(const QStringList& columns)
{
    const ado::RecordsetPtr rs = ado::Recordset::create();
    for (int c = 0; c < columns.size(); ++c)
        rs->fields().append(columns.at(c), typeOf(c), typeOf(c) == ado::adVarWChar ? 255 : 0);
    rs->open();
    QVariantList values;
    for (int r = 0; r < 40; ++r) {
        values.clear();
        for (int c = 0; c < columns.size(); ++c)
            values.append(valueAt(r, c));
        rs->addNew(columns, values);
    }
    return rs;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::initEnvironment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray json = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        report::Report r(report::Definition::parse(json, QStringLiteral("fuzz.json")));
        const QStringList columns = columnsOf(r.definition());
        if (!columns.isEmpty() && columns.size() <= 64)
            r.SetDataSource(rowsFor(columns));
        const int pages = r.pageCount();
        if (pages > 0) {
            // drawn on a small picture of its own (a page of the definition's size could be any size)
            QImage picture(105, 148, QImage::Format_RGB32);
            picture.setDotsPerMeterX(500);
            picture.setDotsPerMeterY(500);
            QPainter painter(&picture);
            r.renderPage(painter, 0);
            painter.end();
            r.pageTexts(pages - 1);
        }
    } catch (const com::ComError&) {
        // no definition, or one whose columns the rows cannot have
    }
    return 0;
}
