#pragma once
// A report definition: the page, its bands and groups, and the objects each band carries, read
// from a JSON file. Lengths are millimetres, font sizes points; positions are relative to the band.
//
//     {
//       "name": "crFehler", "page": {"width": 210, "height": 297, "margins": [15, 12, 15, 12]},
//       "bands": {
//         "pageHeader":   {"name": "Bereich2", "height": 30, "objects": [...]},
//         "columnHeader": {"height": 6, "objects": [...]},
//         "detail":       {"height": 5, "objects": [...]},
//         "pageFooter":   {"height": 6, "objects": [...]},
//         "reportFooter": {"height": 6, "objects": [...]}
//       },
//       "groups": [{"field": "Name", "header": {...}, "footer": {...}}]
//     }
//
// An object is {"type": "text" | "field" | "picture" | "line" | "box", "name", "x", "y", "w", "h",
// "text", "field", "format", "font", "bold", "italic", "align": "left" | "center" | "right",
// "wrap", "suppress", "aggregate": "sum" | "count"}. A text object shows its text, in which
// "{Seite}" and "{Seiten}" stand for the page number and the number of pages; a field object shows
// the value of its column in the current row (a VB format picture formats it), or, in a group or
// report footer with "aggregate", the sum or count over the rows of the group or report. A named
// object can be changed by the report's user (SetText, Suppress, a picture).

#include <QList>
#include <QRectF>
#include <QString>

namespace report {

enum class Align { Left, Center, Right };

struct ReportObject {
    enum class Type { Text, Field, Picture, Line, Box };
    Type type = Type::Text;
    QString name;
    QRectF rect;       // millimetres within the band
    QString text;      // Text: the text shown
    QString field;     // Field: the column
    QString format;    // Field: a VB format picture; empty shows the value as text
    QString aggregate; // Field in a footer: "sum" or "count"
    double font = 9;   // points
    bool bold = false;
    bool italic = false;
    bool wrap = false; // the text breaks into lines and the band grows to hold them
    bool suppress = false;
    Align align = Align::Left;
    double lineWidth = 0.2; // Line and Box: millimetres
};

struct Band {
    QString name;
    double height = 0; // millimetres; a band of height 0 is not printed
    QList<ReportObject> objects;
    bool isEmpty() const { return height <= 0; }
};

struct Group {
    QString field; // a new group starts where this column's value changes
    Band header;
    Band footer;
};

struct Definition {
    QString name;
    double pageWidth = 210; // A4 portrait unless the file says otherwise
    double pageHeight = 297;
    double marginLeft = 15, marginTop = 12, marginRight = 15, marginBottom = 12;
    Band reportHeader, pageHeader, columnHeader, detail, pageFooter, reportFooter;
    QList<Group> groups;

    // Reads a definition file; ComError (source "Report") when it cannot be read or is no definition.
    static Definition load(const QString& path);
    static Definition parse(const QByteArray& json, const QString& source);

    // All bands, for walking their objects.
    QList<Band*> bands();
};

} // namespace report
