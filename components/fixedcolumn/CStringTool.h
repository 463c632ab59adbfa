#pragma once
// The line-offset tool CStringTool of the component FqUtilCtrl (ProgID "FqUtilCtrl.CStringTool"):
// where a given line of a text begins, for an editor that places its cursor on a line an error
// message names. Dispatch identifier 1: GetFirstCharFromLine.

#include <QObject>
#include <QString>

namespace fixedcolumn {

class CStringTool : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{4BE9AE2D-149A-11D5-8722-0080ADB72E38}")
    Q_CLASSINFO("InterfaceId", "{4BE9AE2B-149A-11D5-8722-0080ADB72E38}")
    Q_CLASSINFO("ProgId", "FqUtilCtrl.CStringTool")
    Q_CLASSINFO("DispId:GetFirstCharFromLine", "1")

public:
    explicit CStringTool(QObject* parent = nullptr);

    // The offset of the first character of line `line` (counted from 1): 0 for line 1 or less,
    // else the offset after the (line - 1)-th line feed, -1 when the text has fewer lines. Lines
    // are separated by line feeds; a CR in front of one belongs to the line before. Offsets count
    // the characters of the text as the ANSI code page holds them, one byte each.
    Q_INVOKABLE int GetFirstCharFromLine(const QString& text, int line);
};

} // namespace fixedcolumn
