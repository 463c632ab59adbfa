#pragma once
// The class ClpBoard of the tools component: copies the content of a window's active control to
// the clipboard, and reads a web link that a browser put on the clipboard. It holds no state; the
// main window's copy command makes one for each use.

#include <QMimeData>
#include <QObject>
#include <QString>

namespace tools {

class ClpBoard : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{283EA307-A723-4202-819C-D7A9B5943F6B}")
    Q_CLASSINFO("InterfaceId", "{981A5DA7-9EE2-47E2-9DED-D4D2EFCEC0FF}")
    Q_CLASSINFO("ProgId", "fqTools.ClpBoard")
    Q_CLASSINFO("DispId:ClipboardGetLink", "0x60030000")
    Q_CLASSINFO("DispId:CopyActiveCtrl", "0x60030001")

public:
    explicit ClpBoard(QObject* parent = nullptr);

    // Reads a link from the clipboard (dispatch id 0x60030000):
    //  - sLinkURL: the clipboard's text, up to its first NUL character, without leading and
    //    trailing blanks; left as it was when the clipboard holds no text;
    //  - sLinkName: the page title, from the first of these that holds one: the title line of
    //    "text/x-moz-url" (address and title on two lines, as browsers put a dragged link), the
    //    file name of the first local file of the URI list (a dropped Internet shortcut
    //    "Title.url"), the text of the first link of the HTML (else its <title>). Up to its first
    //    NUL, without leading and trailing blanks, and without a final ".url" (exactly that case).
    //    Left as it was when none of them holds a title.
    // Nothing changes when the clipboard cannot be read.
    Q_INVOKABLE void ClipboardGetLink(QString& sLinkName, QString& sLinkURL);

    // Copies the content of frm's active control to the clipboard (dispatch id 0x60030001);
    // frm is a window (a QWidget). See CopyActiveCtrl.h.
    Q_INVOKABLE void CopyActiveCtrl(QObject* frm);

    // The reading of ClipboardGetLink on given clipboard contents.
    static void ReadLink(const QMimeData* data, QString& sLinkName, QString& sLinkURL);
};

} // namespace tools
