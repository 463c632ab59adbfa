/*
 * Small helpers for controls: help calls, array tests on variants, text insertion, path shortening
 * and a replaceable beep. The help file path and the beep handler are the only state, kept in
 * function-local statics and shared by all callers. The path has to be set before ShowHelpContext
 * can pass it on.
 */
#include "ControlUtil.h"

#include "forms/MsgBox.h"
#include "forms/Placement.h"
#include "help/Help.h"

#include <QApplication>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>

namespace controls {

namespace {

// The static is built on the first call, so it can be used even while other globals are still
// being initialised.
QString& helpFile()
{
    static QString path;
    return path;
}

BeepHandler& beepHandler()
{
    static BeepHandler handler;
    return handler;
}

// A number held by an array element: numbers as they are, texts when they read as a number.
bool elementNumber(const QVariant& v, double& out)
{
    if (!v.isValid() || v.isNull())
        return false;
    switch (v.typeId()) {
    case QMetaType::Bool:
        // True counts as -1, as in VB: IsInArray finds it with -1, not with 1.
        out = v.toBool() ? -1 : 0;
        return true;
    case QMetaType::QString: {
        bool ok = false;
        // " 7 " reads as 7; an empty text or "1,5" fails, and IsInArray passes over it.
        out = v.toString().trimmed().toDouble(&ok);
        return ok;
    }
    default: {
        bool ok = false;
        out = v.toDouble(&ok);
        return ok;
    }
    }
}

} // namespace

QString helpFilePath()
{
    return helpFile();
}

void setHelpFilePath(const QString& path)
{
    helpFile() = path;
}

help::HelpWindow* ShowHelpContext(QWidget* caller, int32_t lContext)
{
    // Callers must expect a null pointer here: 0 means no context was given.
    if (lContext == 0) {
        forms::MsgBox(QStringLiteral("HelpContextID fehlt."), forms::vbExclamation | forms::vbOKOnly,
                      QStringLiteral("Fehler"), caller);
        return nullptr;
    }
    return help::showContext(helpFile(), lContext, caller).window;
}

bool IsArray(const QVariant& v)
{
    return v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList;
}

int ArrayLength(const QVariant& vArray)
{
    return IsArray(vArray) ? int(vArray.toList().size()) : 0;
}

bool IsInArray(const QVariant& vArray, int16_t iValue)
{
    if (!IsArray(vArray))
        return false;
    for (const QVariant& element : vArray.toList()) {
        double n = 0;
        if (elementNumber(element, n) && n == double(iValue))
            return true;
    }
    return false;
}

void InsertText(QLineEdit* txt, const QString& strText)
{
    if (txt->hasSelectedText()) {
        txt->insert(strText);
        return;
    }
    // Read before setText, which moves the cursor. With "abc" and "X", caret 1 gives "aXbc", while
    // caret 0 appends and gives "abcX".
    const QString text = txt->text();
    const int caret = txt->cursorPosition();
    if (caret > 0)
        txt->setText(text.left(caret) + strText + text.mid(caret));
    else
        txt->setText(text + strText);
    txt->setCursorPosition(0);
}

void KeepOnScreen(QWidget* frm)
{
    forms::keepOnScreen(frm);
}

QString ShortenPath(const QString& path, int max)
{
    if (path.size() <= max)
        return path;
    // i: the 1-based position of the first separator at position 3 or later, 0 when there is none.
    int i = 0;
    // Starting at index 2 skips the two leading separators of a network path.
    for (int p = 2; p < path.size(); ++p) {
        if (path.at(p) == QLatin1Char('\\') || path.at(p) == QLatin1Char('/')) {
            i = p + 1;
            break;
        }
    }
    // "C:\Daten\Projekte\alt.mdb" with max 15 has i = 3 and tail = 9, giving "C:\...e\alt.mdb".
    // When i + 3 exceeds max, the tail is empty and the result is longer than max.
    const int tail = std::max(max - i - 3, 0);
    return path.left(i) + QStringLiteral("...") + path.right(tail);
}

void Beep()
{
    if (beepHandler())
        beepHandler()();
    else
        QApplication::beep();
}

BeepHandler setBeepHandler(BeepHandler handler)
{
    // The old handler is returned so that the caller can put it back; an empty one restores the
    // system beep.
    BeepHandler previous = std::move(beepHandler());
    beepHandler() = std::move(handler);
    return previous;
}

} // namespace controls
