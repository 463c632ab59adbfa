// The binding of controls to recordset fields: browsing shows rows and writes nothing, only what
// the user changed is written, Validate vetoes, refused values are reported, formats, data combos,
// detach and attach.
#include "forms/Binding.h"
#include "forms/MsgBoxRecorder.h"

#include "ado/Recordset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace ado;
using forms::Binding;
using forms::BindingSet;

namespace {

// Drives real Qt controls, bound through a BindingSet, against recordsets held in memory and
// checks both sides after each step: what the controls show and what the row holds. Most tests
// start from rows(), hand it to a Form, which binds one control per field, then move the cursor,
// type, or pick. Text passes from control to row on writeBack(), on a move or when focus leaves;
// combo picks and check box clicks pass at once. Fixtures are built afresh for each test or case,
// so an edit in one cannot reach another.
const QStringList kNames{QStringLiteral("ID"), QStringLiteral("Name"),  QStringLiteral("Laenge"),
                         QStringLiteral("OK"), QStringLiteral("Datum"), QStringLiteral("ArtID")};

// Three rows in memory: a name of at most 8 characters, a length, a flag, a date, a lookup key.
RecordsetPtr rows()
{
    auto rs = Recordset::create();
    rs->fields().append(QStringLiteral("ID"), adInteger);
    rs->fields().append(QStringLiteral("Name"), adVarWChar, 8);
    rs->fields().append(QStringLiteral("Laenge"), adDouble);
    rs->fields().append(QStringLiteral("OK"), adBoolean);
    rs->fields().append(QStringLiteral("Datum"), adDate);
    rs->fields().append(QStringLiteral("ArtID"), adInteger);
    rs->open();
    // Values are matched to kNames by position, so a new column needs its place in both lists. The
    // expected strings further down depend on these three rows.
    rs->addNew(kNames, {1, QStringLiteral("H1"), 12.5, true, QDateTime(QDate(2024, 3, 1), QTime()), 2});
    // Length, date and lookup key are null here, which lets the tests see empty controls beside
    // filled ones.
    rs->addNew(kNames, {2, QStringLiteral("H2"), QVariant(), false, QVariant(), QVariant()});
    rs->addNew(kNames, {3, QStringLiteral("H3"), 3.0, true, QDateTime(QDate(2023, 1, 31), QTime()), 1});
    // addNew leaves the cursor on the row just added; the tests count on starting at H1.
    rs->moveFirst();
    return rs;
}

// The list behind the data combo: ArtID 2 in a record is shown as "Steinzeug", 1 as "Beton".
RecordsetPtr lookup()
{
    auto rs = Recordset::create();
    rs->fields().append(QStringLiteral("ID"), adInteger);
    rs->fields().append(QStringLiteral("Bezeichnung"), adVarWChar, 40);
    rs->open();
    const QStringList names{QStringLiteral("ID"), QStringLiteral("Bezeichnung")};
    rs->addNew(names, {1, QStringLiteral("Beton")});
    rs->addNew(names, {2, QStringLiteral("Steinzeug")});
    rs->moveFirst();
    return rs;
}

// One window with a control for each field of rows(). The controls are children of window, which
// deletes them; set is declared after window and is therefore destroyed first, while the controls
// it is bound to still exist.
struct Form {
    QWidget window;
    QLineEdit* name = new QLineEdit(&window);
    QLineEdit* laenge = new QLineEdit(&window);
    QCheckBox* ok = new QCheckBox(&window);
    QDateTimeEdit* datum = new QDateTimeEdit(&window);
    QComboBox* art = new QComboBox(&window);
    QLabel* id = new QLabel(&window);
    BindingSet set;
    // Kept from addDataCombo because tests call boundText() and setRowSource() on it.
    forms::DataComboBinding* artBinding = nullptr;

    explicit Form(const RecordsetPtr& rs)
    {
        set.add(name, QStringLiteral("Name"));
        // With this format 12.5 is shown as "12,50" and 3.0 as "3,00", with a decimal comma.
        set.add(laenge, QStringLiteral("Laenge"), QStringLiteral("#.00"));
        set.add(ok, QStringLiteral("OK"));
        set.add(datum, QStringLiteral("Datum"), QStringLiteral("dd.MM.yyyy"));
        artBinding = set.addDataCombo(art, QStringLiteral("ArtID"), lookup(), QStringLiteral("Bezeichnung"),
                                      QStringLiteral("ID"));
        set.add(id, QStringLiteral("ID"));
        // Comes after the controls are added; the current row is on show when the constructor
        // returns, with no move needed.
        set.setDataSource(rs);
    }
    QString shown() const
    {
        // Joins the controls into one comparable line in the order id, name, length, flag, date,
        // lookup text. Nulls leave their place empty, so the second row gives "2|H2||-||".
        // Trimming makes a date text of blanks count as empty.
        return QStringList{id->text(),
                           name->text(),
                           laenge->text(),
                           ok->isChecked() ? "x" : "-",
                           datum->text().trimmed(),
                           art->currentText()}
            .join(QLatin1Char('|'));
    }
};

// Types text into a line edit as a user does, key by key: a letter of ASCII by its key, any other
// character by a key event that carries it (QTest::keyClicks knows keys of ASCII only).
void type(QLineEdit* edit, const QString& text)
{
    // Selecting everything lets the first key replace the old text. An empty text sends no key and
    // so leaves the edit as it was.
    edit->selectAll();
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair must go out in one key event, so two units are taken together. The
        // bounds check makes a high half at the very end count as a single unit.
        const qsizetype units = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, units);
        if (character.at(0).unicode() < 0x80)
            QTest::keyClicks(edit, character);
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, character, Qt::NoModifier);
        i += units;
    }
}

} // namespace

TEST(Binding, BrowsingShowsEveryRowAndWritesNothing)
{
    RecordsetPtr rs = rows();
    Form form(rs);
    const QStringList expected{QStringLiteral("1|H1|12,50|x|01.03.2024|Steinzeug"),
                               QStringLiteral("2|H2||-||"), QStringLiteral("3|H3|3,00|x|31.01.2023|Beton")};
    QStringList seen;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        seen << form.shown();
        // Filling the controls from a row must not pass for user input, or browsing alone would
        // open an edit on each row.
        EXPECT_EQ(rs->editMode(), adEditNone);
        EXPECT_FALSE(form.set.hasUserChanges());
    }
    // The loop ends behind the last row, so one step back returns to row 3. The move by 0 then
    // goes through a move without changing the row, which is why Laenge is expected to be 3.0
    // below.
    rs->movePrevious();
    rs->move(0);
    EXPECT_EQ(seen, expected);
    // With nothing changed, writeBack() still reports success.
    EXPECT_TRUE(form.set.writeBack());
    EXPECT_EQ(rs->editMode(), adEditNone);
    // The rows are as they were: nothing was written on the way.
    EXPECT_EQ(rs->value(QStringLiteral("Laenge")).toDouble(), 3.0);
    rs->moveFirst();
    EXPECT_EQ(rs->value(QStringLiteral("Name")).toString(), QStringLiteral("H1"));
    EXPECT_EQ(rs->value(QStringLiteral("Laenge")).toDouble(), 12.5);
}

TEST(Binding, OnlyTheControlTheUserChangedIsWritten)
{
    RecordsetPtr rs = rows();
    Form form(rs);
    QList<QString> written;
    // Records the field name of each binding that reports a write, so an extra write of an
    // untouched control would show up in the list.
    QObject::connect(&form.set, &BindingSet::written, [&](Binding* b) { written << b->field(); });
    type(form.laenge, QStringLiteral("7,25"));
    EXPECT_TRUE(form.set.hasUserChanges());
    EXPECT_TRUE(form.set.writeBack());
    EXPECT_EQ(written, QList<QString>{QStringLiteral("Laenge")});
    EXPECT_EQ(rs->value(QStringLiteral("Laenge")).toDouble(), 7.25);
    EXPECT_EQ(form.laenge->text(), QStringLiteral("7,25"));
    // writeBack() only puts the value into the row's pending edit; update() is what saves it.
    EXPECT_EQ(rs->editMode(), adEditInProgress);
    rs->update();
    EXPECT_EQ(rs->value(QStringLiteral("Name")).toString(), QStringLiteral("H1"));
}

TEST(Binding, AMoveSavesWhatTheUserTypedIntoTheRowLeft)
{
    RecordsetPtr rs = rows();
    Form form(rs);
    type(form.name, QStringLiteral("Neu"));
    // No writeBack() or update() is called here: the move itself has to store "Neu" in row 1
    // before the controls take on row 2.
    rs->moveNext();
    EXPECT_EQ(form.shown(), QStringLiteral("2|H2||-||"));
    rs->moveFirst();
    EXPECT_EQ(rs->value(QStringLiteral("Name")).toString(), QStringLiteral("Neu"));
}

TEST(Binding, TypingTheValueShownAgainWritesNothing)
{
    RecordsetPtr rs = rows();
    Form form(rs);
    // The text differs from the "12,50" on show, but both read as 12.5, so no edit begins.
    // writeBack() still puts the text back into its format.
    type(form.laenge, QStringLiteral("12,5"));
    EXPECT_TRUE(form.set.writeBack());
    EXPECT_EQ(rs->editMode(), adEditNone);
    EXPECT_EQ(form.laenge->text(), QStringLiteral("12,50"));
}

TEST(Binding, AValidatorVetoKeepsTheFieldAndTheText)
{
    RecordsetPtr rs = rows();
    Form form(rs);
    int calls = 0;
    // The validator sees the typed value through b.value() while the row still holds the old one;
    // setting cancel stops the write.
    form.set.find(form.name)->setValidator([&](Binding& b, bool& cancel) {
        ++calls;
        cancel = b.value().toString().startsWith(QLatin1Char('X'));
    });
    type(form.name, QStringLiteral("X1"));
    EXPECT_FALSE(form.set.writeBack());
    // Checked before the move below, which has to attempt the write again.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(rs->value(QStringLiteral("Name")).toString(), QStringLiteral("H1"));
    EXPECT_EQ(form.name->text(), QStringLiteral("X1"));
    // The change mark outlives the veto, so the later attempts still know there is text to store.
    EXPECT_TRUE(form.set.find(form.name)->changedByUser());
    // A move is refused while the typed text cannot be stored, so it is not lost.
    EXPECT_THROW(rs->moveNext(), com::ComError);
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 1);
    type(form.name, QStringLiteral("Y1"));
    EXPECT_TRUE(form.set.writeBack());
    EXPECT_EQ(rs->value(QStringLiteral("Name")).toString(), QStringLiteral("Y1"));
}

TEST(Binding, RefusedValuesAreReportedAndNeverCut)
{
    struct Case {
        const char* what;
        // A pointer to member, since each case builds its own Form and the edit does not exist yet
        // when the table is written.
        QLineEdit* Form::*edit;
        QString typed;
        // Left empty, the wording is not compared; the number of boxes and the title still are.
        QString prompt; // the start of the message
    };
    const Case cases[] = {
        {"text longer than the column", &Form::name, QStringLiteral("H123456789"),
         QStringLiteral("Das Feld darf höchstens 8 Zeichen enthalten!")},
        {"no number for a number column", &Form::laenge, QStringLiteral("viel"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordsetPtr rs = rows();
        Form form(rs);
        // Collects the message boxes raised from here on, so the test can read title and prompt.
        forms::MsgBoxRecorder boxes;
        QLineEdit* edit = form.*(c.edit);
        const QString field = form.set.find(edit)->field();
        const QVariant before = rs->value(field);
        type(edit, c.typed);
        EXPECT_FALSE(form.set.writeBack());
        // ASSERT rather than EXPECT, because the next lines read element 0 of this list.
        ASSERT_EQ(boxes.calls().size(), 1);
        EXPECT_EQ(boxes.calls().at(0).title, QStringLiteral("Fehler"));
        if (!c.prompt.isEmpty()) {
            EXPECT_EQ(boxes.calls().at(0).prompt, c.prompt);
        }
        EXPECT_EQ(rs->value(field), before);
        EXPECT_EQ(edit->text(), c.typed);
    }
}

// The column's length counts characters: a character outside the Basic Multilingual Plane is one,
// though the text holds it in two halves. A name of the length ending on one is written; a character
// more is refused with the length in characters.
TEST(Binding, TheLengthOfATextIsCountedInCharacters)
{
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600
    struct Case {
        QString typed;
        bool written;
    };
    // In characters the names are 7 + 1 = 8, 8 and 8 + 1 = 9 long; in UTF-16 units 9, 16 and 10.
    // Counting units would wrongly refuse the first two.
    const Case cases[] = {
        {QStringLiteral("H123456") + face, true},
        {face + face + face + face + face + face + face + face, true},
        {QStringLiteral("H1234567") + face, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        RecordsetPtr rs = rows();
        Form form(rs);
        forms::MsgBoxRecorder boxes;
        type(form.name, c.typed);
        EXPECT_EQ(form.set.writeBack(), c.written);
        if (c.written) {
            EXPECT_EQ(boxes.calls().size(), 0);
            EXPECT_EQ(rs->value(QStringLiteral("Name")).toString().toStdString(), c.typed.toStdString());
        } else {
            ASSERT_EQ(boxes.calls().size(), 1);
            EXPECT_EQ(boxes.calls().at(0).prompt, QStringLiteral("Das Feld darf höchstens 8 Zeichen enthalten!"));
            EXPECT_EQ(rs->value(QStringLiteral("Name")).toString().toStdString(), "H1");
        }
        EXPECT_EQ(form.name->text().toStdString(), c.typed.toStdString());
    }
}

TEST(Binding, ComboAndCheckBoxWriteWhenPickedAndTheSamePickWritesNothing)
{
    RecordsetPtr rs = rows();
    Form form(rs);
    // the entry shown picked again
    emit form.art->activated(form.art->currentIndex());
    EXPECT_EQ(rs->editMode(), adEditNone);
    // setCurrentIndex() does not emit activated, which Qt reserves for a choice by the user, so
    // the test emits it by hand to stand for the pick.
    form.art->setCurrentIndex(0);
    emit form.art->activated(0);
    EXPECT_EQ(rs->value(QStringLiteral("ArtID")).toInt(), 1);
    // The bound text is the key of the row picked, not the "Beton" on show.
    EXPECT_EQ(form.artBinding->boundText(), QStringLiteral("1"));
    // The click turns true into false and reaches the row without a writeBack().
    form.ok->click();
    EXPECT_EQ(rs->value(QStringLiteral("OK")).toBool(), false);
    // Drops the pending ArtID and OK together, and the controls return to the stored values.
    rs->cancelUpdate();
    EXPECT_EQ(form.shown(), QStringLiteral("1|H1|12,50|x|01.03.2024|Steinzeug"));
}

TEST(Binding, ADataComboTakesANewRowSourceAndShowsTheFieldInIt)
{
    RecordsetPtr rs = rows();
    Form form(rs);
    auto other = Recordset::create();
    other->fields().append(QStringLiteral("Id"), adInteger);
    other->fields().append(QStringLiteral("Name"), adVarWChar, 40);
    other->open();
    other->addNew({QStringLiteral("Id"), QStringLiteral("Name")}, {2, QStringLiteral("Zwei")});
    other->moveFirst();
    // Arguments are the recordset, the column shown and the column bound. The current record's
    // ArtID 2 is looked up in the new list at once, giving "Zwei" without a move.
    form.artBinding->setRowSource(other, QStringLiteral("Name"), QStringLiteral("Id"));
    EXPECT_EQ(form.art->count(), 1);
    EXPECT_EQ(form.art->currentText(), QStringLiteral("Zwei"));
    // Reading the list must leave the row source's own cursor where it was.
    EXPECT_EQ(other->absolutePosition(), 1);
    rs->moveLast(); // ArtID 1 is not in the new list
    // A key missing from the list leaves the combo without a selection, and that blank must not be
    // written back over ArtID.
    EXPECT_EQ(form.art->currentIndex(), -1);
    EXPECT_EQ(rs->editMode(), adEditNone);
}

TEST(Binding, ADetachedSetIgnoresMovesUntilAttached)
{
    RecordsetPtr rs = rows();
    Form form(rs);
    form.set.detach();
    rs->moveLast();
    EXPECT_EQ(form.name->text(), QStringLiteral("H1"));
    // Attaching reads the current row straight away: H3 appears although the move took place while
    // detached.
    form.set.attach();
    EXPECT_EQ(form.name->text(), QStringLiteral("H3"));
    // Re-pointed at another recordset, the set follows that one only.
    RecordsetPtr second = rows();
    form.set.setDataSource(second);
    EXPECT_EQ(form.name->text(), QStringLiteral("H1"));
    rs->moveFirst();
    second->moveLast();
    EXPECT_EQ(form.name->text(), QStringLiteral("H3"));
}

TEST(Binding, FieldsSetByCodeAndDiscardedEditsAreShown)
{
    RecordsetPtr rs = rows();
    Form form(rs);
    // A value set by code shows in the control at once but does not count as a user change.
    rs->setValue(QStringLiteral("Name"), QStringLiteral("Code"));
    EXPECT_EQ(form.name->text(), QStringLiteral("Code"));
    EXPECT_FALSE(form.set.hasUserChanges());
    rs->cancelUpdate();
    EXPECT_EQ(form.name->text(), QStringLiteral("H1"));
}

TEST(Binding, FocusLeavingAChangedControlValidatesAndWrites)
{
    RecordsetPtr rs = rows();
    Form form(rs);
    form.window.show();
    // Qt gives keyboard focus to widgets of the active window, so the focus steps below mean
    // nothing until it is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form.window));
    bool veto = true;
    // Captures veto by reference, so the same validator can refuse first and agree later.
    form.set.find(form.name)->setValidator([&](Binding&, bool& cancel) { cancel = veto; });
    form.name->setFocus();
    type(form.name, QStringLiteral("Z9"));
    form.laenge->setFocus(Qt::TabFocusReason);
    // Lets pending events run before the test checks that focus is back on the vetoed control.
    QTest::qWait(10);
    EXPECT_EQ(rs->value(QStringLiteral("Name")).toString(), QStringLiteral("H1"));
    EXPECT_TRUE(form.name->hasFocus());
    veto = false;
    form.laenge->setFocus(Qt::TabFocusReason);
    // Read without waiting: the write is complete once setFocus() returns.
    EXPECT_EQ(rs->value(QStringLiteral("Name")).toString(), QStringLiteral("Z9"));
}

// A data combo whose rows share their bound value shows the row of the record's key among them and
// writes the key of the row picked with its value; a key that does not give the record's value is
// passed over for the first row of the value.
TEST(Binding, ADataComboWithAKeyShowsAndWritesTheRowPickedAmongRowsOfOneValue)
{
    auto codes = Recordset::create();
    codes->fields().append(QStringLiteral("ID"), adInteger);
    codes->fields().append(QStringLiteral("Kuerzel"), adVarWChar, 4);
    codes->fields().append(QStringLiteral("Bezeichnung"), adVarWChar, 40);
    codes->open();
    const QStringList codeNames{QStringLiteral("ID"), QStringLiteral("Kuerzel"),
                                QStringLiteral("Bezeichnung")};
    codes->addNew(codeNames, {1, QStringLiteral("2006"), QStringLiteral("A")});
    // Shares "2006" with the row before it, so the value alone cannot tell A from B; only the ID
    // can.
    codes->addNew(codeNames, {2, QStringLiteral("2006"), QStringLiteral("B")});
    codes->addNew(codeNames, {4, QStringLiteral("0601"), QStringLiteral("C")});
    codes->addNew(codeNames, {6, QVariant(), QStringLiteral("D")});
    codes->moveFirst();
    auto surveys = Recordset::create();
    surveys->fields().append(QStringLiteral("ID"), adInteger);
    surveys->fields().append(QStringLiteral("VersionsNr"), adVarWChar, 4);
    surveys->fields().append(QStringLiteral("Kodierung"), adSmallInt);
    surveys->open();
    const QStringList names{QStringLiteral("ID"), QStringLiteral("VersionsNr"), QStringLiteral("Kodierung")};
    surveys->addNew(names, {1, QStringLiteral("2006"), 2});
    surveys->addNew(names, {2, QStringLiteral("2006"), QVariant()});
    surveys->addNew(names, {3, QStringLiteral("2006"), 4});
    surveys->addNew(names, {4, QVariant(), 6});
    surveys->addNew(names, {5, QVariant(), 5});
    surveys->moveFirst();
    QWidget window;
    auto* version = new QComboBox(&window);
    BindingSet set;
    forms::DataComboBinding* b = set.addDataCombo(version, QStringLiteral("VersionsNr"), codes,
                                                  QStringLiteral("Bezeichnung"), QStringLiteral("Kuerzel"));
    // First the record's field that holds the key, then the row source column it is matched with.
    b->setKey(QStringLiteral("Kodierung"), QStringLiteral("ID"));
    set.setDataSource(surveys);
    QStringList shown;
    for (surveys->moveFirst(); !surveys->eof(); surveys->moveNext())
        shown << version->currentText();
    // Survey 1 has key 2 and shows B. Survey 2 has no key and takes A, the first row of "2006".
    // Key 4 in survey 3 belongs to "0601", so A again. Survey 4 has a null value and key 6, whose
    // row is null too: D. Survey 5 has key 5, which is not in the list, and its null value is not
    // matched to D, so the combo stays blank.
    EXPECT_EQ(shown, (QStringList{"B", "A", "A", "D", ""}));

    // Picked on the first survey: the row's key is written, also where the value stays.
    surveys->moveFirst();
    QList<QString> written;
    QObject::connect(&set, &BindingSet::written, [&](Binding* w) { written << w->field(); });
    // Starting from B, picking A changes just the key, from 2 to 1, while "2006" stays; C and then
    // B change value and key together.
    for (const auto& [text, versionsNr, kodierung] :
         {std::tuple{"A", "2006", 1}, std::tuple{"C", "0601", 4}, std::tuple{"B", "2006", 2}}) {
        const int index = version->findText(QString::fromLatin1(text));
        version->setCurrentIndex(index);
        emit version->activated(index);
        EXPECT_EQ(version->currentText(), QString::fromLatin1(text));
        EXPECT_EQ(surveys->value(QStringLiteral("VersionsNr")).toString(), QString::fromLatin1(versionsNr));
        EXPECT_EQ(surveys->value(QStringLiteral("Kodierung")).toInt(), kodierung) << text;
    }
    // One signal per pick, even where two fields were written.
    EXPECT_EQ(written.size(), 3);
    // The same pick again writes nothing.
    emit version->activated(version->currentIndex());
    EXPECT_EQ(written.size(), 3);
    // A key set by code shows its row.
    surveys->setValue(QStringLiteral("Kodierung"), 1);
    EXPECT_EQ(version->currentText(), QStringLiteral("A"));
}
