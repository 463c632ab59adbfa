// The status face and the error row control with its relay: properties, events and the enabling of
// "Editieren".
#include "ControlsTestSupport.h"

#include "controls/CtlEvents.h"
#include "controls/FqBoolSmiley.h"
#include "controls/FqControls.h"
#include "controls/FqDBNavigation.h"
#include "controls/fqErrCtrl.h"
#include "controls/RecordsetSearcher.h"

#include "com/ClassTable.h"
#include "com/Dispatch.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using controls::CtlEvents;
using controls::FqBoolSmiley;
using controls::fqErrCtrl;

TEST(BoolSmiley, ValueShowsTheMatchingFaceAndReportsChanges)
{
    FqBoolSmiley smiley;
    QSignalSpy changed(&smiley, &FqBoolSmiley::Changed);
    EXPECT_TRUE(smiley.Value());
    EXPECT_TRUE(smiley.showsSmilingFace());
    // The smiley starts as true, so this sets the same value again and must not raise Changed.
    smiley.setValue(true);
    EXPECT_EQ(changed.count(), 0);
    smiley.setValue(false);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(smiley.showsSmilingFace());

    // A host that refuses the change leaves value and face.
    smiley.setRequestEdit([](const QString& property) { return property != QLatin1String("Value"); });
    // The callback returns false for "Value", so the change is dropped as a whole and the count of
    // Changed stays at 1 too.
    smiley.setValue(true);
    EXPECT_FALSE(smiley.Value());
    EXPECT_FALSE(smiley.showsSmilingFace());
    EXPECT_EQ(changed.count(), 1);
}

TEST(BoolSmiley, StoredValueAndDefaultMember)
{
    controls::PropertyBag bag;
    FqBoolSmiley smiley;
    smiley.WriteProperties(bag);
    // True is the default value and is not stored; the bag stays empty until the value differs
    // from it.
    EXPECT_EQ(bag.count(), 0);
    smiley.setValue(false);
    smiley.WriteProperties(bag);
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("Value")), QVariant(false));
    FqBoolSmiley loaded;
    loaded.ReadProperties(bag);
    EXPECT_FALSE(loaded.Value());
    EXPECT_FALSE(loaded.showsSmilingFace());

    // Value is the default member, set late-bound by the record classes.
    com::Dispatch d(&loaded);
    d.put(com::DispIdValue, true);
    EXPECT_TRUE(loaded.Value());
    EXPECT_EQ(d.get(com::DispIdValue), QVariant(true));

    loaded.setToolTipText2(QStringLiteral("Datensatz fehlerfrei"));
    EXPECT_EQ(loaded.ToolTipText2(), QStringLiteral("Datensatz fehlerfrei"));
    EXPECT_EQ(loaded.size(), QSize(80, 80));
}

TEST(BoolSmiley, ClicksAreReported)
{
    FqBoolSmiley smiley;
    smiley.resize(17, 17);
    QSignalSpy click(&smiley, &FqBoolSmiley::Click);
    QSignalSpy dbl(&smiley, &FqBoolSmiley::DblClick);
    QTest::mouseClick(&smiley, Qt::LeftButton);
    QTest::mouseDClick(&smiley, Qt::LeftButton);
    // mouseDClick also sends plain presses and releases, so how often Click comes is not fixed;
    // only the double click is counted exactly.
    EXPECT_GE(click.count(), 1);
    EXPECT_EQ(dbl.count(), 1);
}

TEST(ErrCtrl, TextPropertiesAndTheShortenedSource)
{
    fqErrCtrl row;
    const QList<QPair<const char*, QString>> values{
        {"Tabelle", "UHaltung"}, {"Feld", "Laenge"},
        {"DatensatzID", "17"},   {"ID", "5"},
        {"Nummer", "1203"},      {"FehlBeschr", "Länge fehlt"},
        {"ImZeile", "12"},       {"ImSpalte", "7"},
        {"HlpFile", "fq.chm"},   {"HlpCont", "4711"},
    };
    for (const auto& [name, value] : values) {
        row.setProperty(name, value);
        EXPECT_EQ(row.property(name).toString(), value) << name;
    }
    EXPECT_EQ(row.txtID->text(), QStringLiteral("5"));
    // The row is never shown here, so isVisible() would be false for each child. isHidden() is
    // true only for a child hidden explicitly.
    EXPECT_TRUE(row.txtTabelle->isHidden());

    const QString shortSource = QString(60, QLatin1Char('q'));
    row.setQuelle(shortSource);
    EXPECT_EQ(row.Quelle(), shortSource);
    // 9 + 80 + 4 = 93 characters. The shortened form keeps the drive as "C:\..." (6 characters)
    // and the last 54, which makes 60, the length that was still kept whole above.
    const QString longSource =
        QStringLiteral("C:\\Daten\\") + QString(80, QLatin1Char('x')) + QStringLiteral(".txt");
    row.setQuelle(longSource);
    EXPECT_EQ(row.Quelle(), QStringLiteral("C:\\...") + longSource.right(54));
    EXPECT_EQ(row.Quelle().size(), 60);
    EXPECT_EQ(row.size(), QSize(679, 92));
}

TEST(ErrCtrl, FlagsAndVariantProperties)
{
    fqErrCtrl row;
    // Edit, BearbClicked and HilfeClicked read as false after being set to true by name.
    // HilfeClicked does turn true by a click on the help button, as HilfeHandsContextAndFile
    // shows.
    row.setProperty("Edit", true);
    EXPECT_FALSE(row.property("Edit").toBool());
    row.setProperty("BearbClicked", true);
    EXPECT_FALSE(row.property("BearbClicked").toBool());
    row.setProperty("HilfeClicked", true);
    EXPECT_FALSE(row.property("HilfeClicked").toBool());
    row.setProperty("ImportVisible", true);
    // Reads as an invalid variant, not as false; toBool() alone would not show the difference.
    EXPECT_FALSE(row.property("ImportVisible").isValid());
    // Takes a variant and gives back a Boolean: the German word "Wahr" becomes true, 0 becomes
    // false.
    row.setEditClicked(QStringLiteral("Wahr"));
    EXPECT_EQ(row.EditClicked(), QVariant(true));
    row.setEditClicked(0);
    EXPECT_EQ(row.EditClicked(), QVariant(false));
    row.setEditButtonEnabled(false);
    EXPECT_FALSE(row.cmdEdit->isEnabled());
    // -1 is the number Basic uses for True; the button was disabled just before, so the change
    // shows.
    row.setEditButtonEnabled(-1);
    EXPECT_TRUE(row.cmdEdit->isEnabled());
}

TEST(ErrCtrl, EventsRelayIsPerInstance)
{
    fqErrCtrl a;
    fqErrCtrl b;
    CtlEvents* relay = a.Events();
    EXPECT_EQ(a.Events(), relay);
    EXPECT_NE(b.Events(), relay);
    // The setter is without effect: a keeps its own relay, so connections already made to that
    // relay go on working.
    a.setEvents(b.Events());
    EXPECT_EQ(a.Events(), relay);
    EXPECT_EQ(a.property("Events").value<CtlEvents*>(), relay);
}

TEST(ErrCtrl, EditierenRaisesProductChangeEditAndItsOwnEdit)
{
    fqErrCtrl row;
    // One list takes the signals of both the row and its relay, so the order between the two is
    // checked as well: the property notice, the two relay events, then the row's own Edit.
    QStringList log;
    QObject::connect(row.Events(), &CtlEvents::ProductChange,
                     [&] { log << QStringLiteral("ProductChange"); });
    QObject::connect(row.Events(), &CtlEvents::Edit, [&] { log << QStringLiteral("relay Edit"); });
    QObject::connect(&row, &fqErrCtrl::Edit, [&] { log << QStringLiteral("Edit"); });
    QObject::connect(&row, &fqErrCtrl::PropertyChanged,
                     [&](const QString& p) { log << QStringLiteral("changed ") + p; });
    row.cmdEdit->click();
    EXPECT_EQ(log, (QStringList{"changed Edit", "ProductChange", "relay Edit", "Edit"}));
}

TEST(ErrCtrl, HilfeHandsContextAndFile)
{
    struct Case {
        const char* hlpCont;
        int expected;
    };
    // Only "4711" converts to a number; empty and unreadable text both hand over 0 instead of
    // suppressing the event.
    for (const Case& c : {Case{"4711", 4711}, Case{"", 0}, Case{"abc", 0}}) {
        SCOPED_TRACE(c.hlpCont);
        fqErrCtrl row;
        row.setHlpCont(QString::fromLatin1(c.hlpCont));
        row.setHlpFile(QStringLiteral("fq.chm"));
        // Starts at -1 so that an expected 0 cannot be mistaken for an event that never came.
        int context = -1;
        QString file;
        QObject::connect(row.Events(), &CtlEvents::HilfeClicked, [&](int& lHlpCont, QString& strHlpFile) {
            context = lHlpCont;
            file = strHlpFile;
        });
        row.btnHilfe->click();
        EXPECT_EQ(context, c.expected);
        EXPECT_EQ(file, QStringLiteral("fq.chm"));
        EXPECT_TRUE(row.HilfeClicked());
    }
}

TEST(ErrCtrl, EditierenFollowsTheNumberOnClickAndFocus)
{
    struct Case {
        const char* nummer;
        bool afterClick;
        bool afterFocus; // the button enabled by the host before
    };
    // A number above 0 enables the button; 0, a negative number, text and an empty field disable
    // it.
    for (const Case& c : {Case{"1203", true, true}, Case{"1", true, true}, Case{"0", false, false},
                          Case{"-3", false, false}, Case{"abc", false, false}, Case{"", false, false}}) {
        SCOPED_TRACE(c.nummer);
        QWidget window;
        auto* row = new fqErrCtrl(&window);
        auto* other = new QLineEdit(&window);
        // Stands below the row, which is 92 high, so it does not cover the point clicked.
        other->move(0, 200);
        window.resize(700, 240);
        window.show();
        window.activateWindow();
        // Focus events come only in an active window; without this wait the setFocus calls below
        // could pass unnoticed by the row.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        other->setFocus();
        row->setNummer(QString::fromLatin1(c.nummer));
        // Disabled first so that a button enabled afterwards is the work of the click; the second
        // half starts from the enabled button, so that the focus change has to disable it.
        row->setEditButtonEnabled(false);
        QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, QPoint(650, 85));
        EXPECT_EQ(row->cmdEdit->isEnabled(), c.afterClick);
        row->setEditButtonEnabled(true);
        // The click may have left the focus inside the row. Moving it away first makes the next
        // line a real entry into the row.
        other->setFocus();
        row->txtQuelle->setFocus();
        EXPECT_EQ(row->cmdEdit->isEnabled(), c.afterFocus);
    }
}

TEST(ErrCtrl, RelayFiresEveryEvent)
{
    // Drives a relay without a control. The arguments go as references, so a listener can answer
    // through them.
    CtlEvents relay;
    QStringList log;
    QObject::connect(&relay, &CtlEvents::BearbClicked,
                     [&](int& n, QString& q, int&, QString&, QString&, int&, int& z, int& s) {
                         log << QStringLiteral("BearbClicked %1 %2 %3 %4").arg(n).arg(q).arg(z).arg(s);
                         // Written after the logging, so the log shows the 1 that was sent while
                         // the caller's num ends as 9.
                         n = 9;
                     });
    QObject::connect(&relay, &CtlEvents::FilterClicked,
                     [&](QString& f, QString& w) { log << QStringLiteral("FilterClicked ") + f + w; });
    int num = 1;
    int dat = 2;
    int id = 3;
    int zeile = 4;
    int spalte = 5;
    QString quelle = QStringLiteral("Q");
    QString feld = QStringLiteral("F");
    QString tab = QStringLiteral("T");
    relay.FireBearbClicked(num, quelle, dat, feld, tab, id, zeile, spalte);
    EXPECT_EQ(num, 9);
    relay.FireFilterClicked(feld, tab);
    EXPECT_EQ(log, (QStringList{"BearbClicked 1 Q 4 5", "FilterClicked FT"}));
}

TEST(Classes, CreatedByProgIdAndClassId)
{
    registerFqControls();
    for (const char* name :
         {"FqControls.FqDBNavigation", "FqControls.RecordsetSearcher", "FqControls.RecordsetFilter",
          "FqControls.RecordsetSorter", "FqControls.DirectorySelector", "FqControls.FileSelector",
          "FqControls.FqBoolSmiley", "FqControls.Fqerrctrl", "{36C9D783-1A0E-11D5-896E-0080AD746E1A}",
          "{36C9D798-1A0E-11D5-896E-0080AD746E1A}"}) {
        SCOPED_TRACE(name);
        auto obj = com::CreateOwnedObject(QString::fromLatin1(name));
        EXPECT_NE(obj, nullptr);
    }
    auto row = com::CreateOwnedObject(QStringLiteral("FqControls.Fqerrctrl"));
    EXPECT_NE(qobject_cast<fqErrCtrl*>(row.get()), nullptr);

    // The bar's properties by name and by dispatch identifier.
    auto nav = com::CreateOwnedObject(QStringLiteral("FqControls.FqDBNavigation"));
    com::Dispatch d(nav.get());
    // Names are looked up without regard to case: "showtabelle" reaches ShowTabelle.
    d.put(QStringLiteral("showtabelle"), true);
    EXPECT_TRUE(qobject_cast<controls::FqDBNavigation*>(nav.get())->ShowTabelle());
    // Set by identifier and read back by name, so both ways have to lead to the same property.
    d.put(0x68030002, 1614);
    EXPECT_EQ(d.get(QStringLiteral("HelpContextSearch")), QVariant(1614));
    EXPECT_EQ(d.idOfName(QStringLiteral("HelpContextFilter")), std::optional<com::DispId>(0x68030000));
}
