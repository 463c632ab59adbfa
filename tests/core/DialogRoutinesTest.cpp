// The shared routines of the record dialogs: input checks, clearing a bound field, error colours,
// finding and binding controls, text lengths, marking all rows, delete confirmations and the
// task-bar button.
#include "CoreTestSupport.h"

#include "core/settings/Einstellungen.h"
#include "core/app/GlobalVars.h"
#include "core/util/modUtil.h"
#include "core/settings/SysColor.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "errors/ErrorMessage.h"
#include "forms/CharLimit.h"
#include "forms/MsgBox.h"
#include "forms/MsgBoxRecorder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace modUtil;

namespace {

// The parent owns the edit, so the tests never delete it. A null field name leaves the DataField
// property unset altogether, which is how the tests make an unbound control.
QLineEdit* box(QWidget* parent, const QString& field, const QString& text = QString())
{
    auto* e = new QLineEdit(text, parent);
    if (!field.isNull())
        e->setProperty("DataField", field);
    return e;
}

QColor baseOf(const QWidget* w)
{
    return w->palette().color(QPalette::Base);
}

// OLE colours keep red in the lowest byte and blue in the third, the reverse of the usual RGB
// notation: 0xFF0000 is blue here, not red.
QColor ole(int32_t colour)
{
    return basic::ToQColor(basic::OleColor(colour));
}

// A recordset in memory with the given columns and one row of values.
ado::RecordsetPtr oneRow(const QStringList& columns, const QVariantList& values)
{
    ado::RecordsetPtr rs = ado::Recordset::create();
    // Only a column called "Name" becomes text; every other name gives an integer column, so the
    // values passed for those must be numbers.
    for (const QString& c : columns)
        rs->fields().append(c, c == QLatin1String("Name") ? ado::adVarWChar : ado::adInteger, 30);
    // The columns have to be appended before the recordset is opened, and the row can only be
    // added once it is open.
    rs->open();
    rs->addNew(columns, values);
    return rs;
}

} // namespace

// Runs all checks through one table. Each check reports a failure twice, by setting cancel and by
// showing one message box, and both are compared.
TEST(InputChecks, MessagesAndCancel)
{
    forms::MsgBoxRecorder boxes;
    QWidget w;
    struct Case {
        std::function<void(QWidget*, bool&)> check;
        QString text;
        bool fails;
        QString message;
        // Compared only for rows that fail; in the passing rows the 0 is a mere filler, because no
        // box may appear there at all.
        int buttons;
    };
    const QString number = QStringLiteral("Bitte geben Sie eine Zahl ein oder lassen Sie das Feld leer!");
    const QString date =
        QStringLiteral("Bitte geben Sie ein gültiges Datum ein oder lassen Sie das Feld leer!");
    const QString time =
        QStringLiteral("Bitte geben Sie eine gültige Uhrzeit ein oder lassen Sie das Feld leer!");
    const QString length = QStringLiteral("Das Feld darf höchstens 20 Zeichen enthalten!");
    // Fixes the limit at 20 so that the length check, which takes three arguments, fits the
    // two-argument signature of the table.
    auto len20 = [](QWidget* b, bool& c) { CheckLengthInput(b, 20, c); };
    // The length rows sit on both sides of the limit. 19 letters and the emoji are 20 characters
    // but 21 UTF-16 units, so a check that used QString::size() would wrongly refuse them; 20
    // letters and the emoji are 21 characters and must fail.
    const Case cases[] = {
        {CheckNumberInput, QStringLiteral("12,5"), false, {}, 0},
        {CheckNumberInput, QStringLiteral("abc"), true, number, forms::vbCritical},
        {CheckNumberInput, QString(), false, {}, 0},
        {CheckDateInput, QStringLiteral("24.12.2023"), false, {}, 0},
        {CheckDateInput, QStringLiteral("32.13.2023"), true, date, forms::vbOKOnly},
        {CheckTimeInput, QStringLiteral("12:30"), false, {}, 0},
        {CheckTimeInput, QStringLiteral("24.12.2023 12:30"), false, {}, 0},
        {CheckTimeInput, QStringLiteral("halb drei"), true, time, forms::vbOKOnly},
        {len20, QString(20, QLatin1Char('x')), false, {}, 0},
        {len20, QString(21, QLatin1Char('x')), true, length, forms::vbCritical},
        // characters, as the columns count them: U+1F600 is one, though two UTF-16 halves
        {len20, QString(19, QLatin1Char('x')) + QString::fromUtf8("\xF0\x9F\x98\x80"), false, {}, 0},
        {len20, QString(20, QLatin1Char('x')) + QString::fromUtf8("\xF0\x9F\x98\x80"), true, length,
         forms::vbCritical},
    };
    for (const Case& c : cases) {
        // Without this the box of an earlier failing row would still be counted, and the expected
        // size of 1 would no longer hold.
        boxes.clear();
        QLineEdit* e = box(&w, QString(), c.text);
        bool cancel = false;
        c.check(e, cancel);
        EXPECT_EQ(cancel, c.fails) << c.text.toStdString();
        if (c.fails) {
            ASSERT_EQ(boxes.calls().size(), 1);
            EXPECT_EQ(boxes.calls().at(0).prompt, c.message);
            EXPECT_EQ(boxes.calls().at(0).buttons, c.buttons);
            EXPECT_TRUE(boxes.calls().at(0).title.isEmpty());
        } else {
            EXPECT_TRUE(boxes.calls().isEmpty()) << c.text.toStdString();
        }
    }
    // A passing text leaves a Cancel set before as it is.
    bool cancel = true;
    CheckNumberInput(box(&w, QString(), QStringLiteral("3")), cancel);
    EXPECT_TRUE(cancel);
}

// Each case makes a recordset whose single column bears the tested name and holds 5, then looks
// whether the 5 has turned into Null. The kept names are not found by their ending: MaterialID and
// KanalartID end in ID and are cleared, while Anlagentyp and VersionsNr do not and are kept. The
// two spellings of LiegenID show that case makes no difference there.
TEST(SetFieldNull, KeysAndParentLinksAreKept)
{
    forms::MsgBoxRecorder boxes;
    struct Case {
        const char* field;
        bool cleared;
    };
    const Case cases[] = {{"ID", false},
                          {"LiegenID", false},
                          {"liegenid", false},
                          {"UntersuchungId", false},
                          {"UntersuchungstagID", false},
                          {"UHaltungID", false},
                          {"ZustandId", false},
                          {"USchachtID", false},
                          {"Zustand_SchachtID", false},
                          {"ZustandSchachtId", false},
                          {"FilmId", false},
                          {"AuswahlID", false},
                          {"HaltungID", false},
                          {"Anlagentyp", false},
                          {"VersionsNr", false},
                          {"MaterialID", true},
                          {"KanalartID", true}};
    for (const Case& c : cases) {
        const QString field = QString::fromLatin1(c.field);
        const ado::RecordsetPtr rs = oneRow({field}, {5});
        QComboBox combo;
        combo.setProperty("DataField", field);
        SetFieldNull(rs, &combo);
        EXPECT_EQ(basic::IsNull(rs->value(field)), c.cleared) << c.field;
    }
    EXPECT_TRUE(boxes.calls().isEmpty());
    // A field the recordset lacks: the error is shown, nothing else happens.
    const ado::RecordsetPtr rs = oneRow({QStringLiteral("MaterialID")}, {5});
    QComboBox combo;
    combo.setProperty("DataField", QStringLiteral("Fehlt"));
    SetFieldNull(rs, &combo);
    // The loop above has shown no box, so this single one comes from the missing field.
    EXPECT_EQ(boxes.calls().size(), 1);
    EXPECT_EQ(rs->value(QStringLiteral("MaterialID")), QVariant(5));
}

// Takes one control through its whole cycle: unmarked, marked by an error number, reset through
// its changed field, marked again, reset with all the others. The private registry must exist
// before Init so that the settings start from empty files and the error colours are the defaults
// compared below.
TEST(ErrorColours, MarkOnlyTheFirstControlOfAFieldAndResetThem)
{
    coretest::PrivateRegistry privateRegistry;
    GlobalVars::instance().Init();
    // A catalogue row that names a field.
    const ErrorType* marked = nullptr;
    // Takes a suitable row from the catalogue instead of relying on a fixed number. The number has
    // to be positive and fit the int16_t it is cast to below, and the placeholder must be in the
    // text so that its removal from the tool tip can be seen.
    for (const ErrorType& row : ErrorMessage::instance().Rows())
        if (!row.Feld.isEmpty() && row.Number > 0 && row.Number < 32767 &&
            row.Description.contains(QStringLiteral("'%1'"))) {
            marked = &row;
            break;
        }
    ASSERT_NE(marked, nullptr);

    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Haltung"));
    auto* layout = new QFormLayout(&dialog);
    // Two edits share the field on purpose. Child lists keep the order of creation, so this one
    // comes before the second in the list of controls and is the one to be marked.
    QLineEdit* first = box(&dialog, marked->Feld, QStringLiteral("falsch"));
    QLineEdit* second = box(&dialog, marked->Feld, QStringLiteral("auch"));
    QLineEdit* other = box(&dialog, QStringLiteral("Bemerkung"), QStringLiteral("gut"));
    QLineEdit* locked = box(&dialog, QStringLiteral("ID"), QStringLiteral("7"));
    locked->setReadOnly(true);
    auto* label = new QLabel(QStringLiteral("Feld:"), &dialog);
    layout->addRow(label, first);
    layout->addRow(QStringLiteral("Zweites:"), second);
    layout->addRow(QStringLiteral("Bemerkung:"), other);
    layout->addRow(QStringLiteral("ID:"), locked);
    // A snapshot of the children at this moment, labels included; it has to be taken after the
    // last control has been made.
    const Controls controls = dialog.findChildren<QWidget*>();

    // Taken from a control that no error refers to, before anything is marked, as the measure for
    // unmarked edits.
    const QColor normalBase = baseOf(other);
    // Neither 0 nor -1 may mark anything. In the next call the 0 stands in front of a real number
    // and must not keep that from being handled.
    MarkErrorFields({0, -1}, controls);
    EXPECT_EQ(baseOf(first), normalBase);
    EXPECT_TRUE(first->toolTip().isEmpty());

    MarkErrorFields({0, int16_t(marked->Number)}, controls);
    EXPECT_EQ(baseOf(first), ole(Einstellungen::kDefaultBGErrColor)); // yellow
    EXPECT_EQ(first->palette().color(QPalette::Text), ole(Einstellungen::kDefaultFGErrColor));
    EXPECT_EQ(baseOf(second), normalBase);
    // Builds the expected tip by cutting out the placeholder together with its quotes. Nothing is
    // trimmed, so the spaces on either side of it both stay in the text.
    QString tip = marked->Description;
    tip.remove(QStringLiteral("'%1'"));
    EXPECT_EQ(first->toolTip(), tip);
    EXPECT_FALSE(first->toolTip().contains(QStringLiteral("'%1'")));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    coretest::saveScreenshot(&dialog, QStringLiteral("core-marked-field"));

    // Only the controls of changed fields are reset; controls without DataField are passed over.
    ado::RecordsetPtr rs = oneRow({marked->Feld}, {1});
    ResetFieldErrorColors(controls, {rs->field(marked->Feld)});
    EXPECT_EQ(baseOf(first), ole(SysColor::instance().BgColor()));
    EXPECT_TRUE(first->toolTip().isEmpty());

    // The reset above has already cleared the mark, so it is set again to give the reset of all
    // controls something to undo.
    MarkErrorFields({int16_t(marked->Number)}, controls);
    ResetErrorColors(controls);
    EXPECT_EQ(baseOf(first), ole(SysColor::instance().BgColor()));
    EXPECT_EQ(first->palette().color(QPalette::Text), ole(SysColor::instance().TxtColor()));
    // A read-only edit does not get the normal background back but the button colour, so it still
    // looks locked after a reset.
    EXPECT_EQ(baseOf(locked),
              QApplication::palette().color(QPalette::Active, QPalette::Button)); // button face
    EXPECT_TRUE(first->toolTip().isEmpty());

    SetLabelColor(label, false);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), ole(0xFF0000)); // blue
    SetLabelColor(label, true);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), ole(SysColor::instance().TxtColor()));
    // Ending the program state writes the settings, so it has to happen while the private registry
    // still redirects them.
    GlobalVars::Terminate();
}

// Looks controls up by field name, binds them, and takes text limits from the columns of a
// recordset.
TEST(Controls, FindBindAndLimit)
{
    QDialog dialog;
    QLineEdit* name = box(&dialog, QStringLiteral("Name"));
    QLineEdit* number = box(&dialog, QStringLiteral("Laenge"));
    QLineEdit* unbound = box(&dialog, QString());
    auto* check = new QCheckBox(&dialog);
    check->setProperty("DataField", QStringLiteral("DatensatzOK"));
    auto* date = new QDateEdit(&dialog);
    date->setProperty("DataField", QStringLiteral("ErstDatum"));
    auto* label = new QLabel(&dialog);
    label->setProperty("DataField", QStringLiteral("Name"));
    const Controls controls = dialog.findChildren<QWidget*>();

    EXPECT_EQ(FindControlByDataField(QStringLiteral("Laenge"), controls), number);
    EXPECT_EQ(FindControlByDataField(QStringLiteral("laenge"), controls), nullptr); // exact
    EXPECT_EQ(FindControlByDataField(QStringLiteral("Fehlt"), controls), nullptr);

    // Binding needs both a DataField and a suitable kind of control. The unbound edit lacks the
    // first and the label the second, so neither gets a DataSource.
    BindControlsToDE(&dialog);
    for (QWidget* w : {static_cast<QWidget*>(name), static_cast<QWidget*>(number),
                       static_cast<QWidget*>(check), static_cast<QWidget*>(date)})
        EXPECT_EQ(w->property("DataSource").toString(), QStringLiteral("DE")) << w->metaObject()->className();
    EXPECT_FALSE(unbound->property("DataSource").isValid());
    EXPECT_FALSE(label->property("DataSource").isValid()); // no bound kind of control

    ado::RecordsetPtr rs = ado::Recordset::create();
    rs->fields().append(QStringLiteral("Name"), ado::adVarWChar, 30);
    rs->fields().append(QStringLiteral("Laenge"), ado::adDouble);
    rs->open();
    // Remembered because a numeric column must leave the edit's own limit untouched, whatever that
    // is.
    const int before = number->maxLength();
    // The edit without a DataField is in the list on purpose: it has to be passed over, whereas a
    // field name the recordset lacks throws, as checked further down.
    SetMaxLengths({name, number, unbound}, rs);
    // The limit counts characters, as the column does: a name of 30 that ends on U+1F600 (two
    // UTF-16 halves) fits, a character more does not.
    EXPECT_EQ(forms::charLimit(name), 30);
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
    // 29 letters and the emoji are 30 characters but 31 UTF-16 units, so a plain
    // QLineEdit::maxLength of 30 would cut the emoji in half.
    name->setText(QString(29, QLatin1Char('x')) + face);
    EXPECT_EQ(name->text(), QString(29, QLatin1Char('x')) + face);
    // Here the emoji is character 31. It must go as a whole; half of it left behind would be an
    // invalid text.
    name->setText(QString(30, QLatin1Char('x')) + face);
    EXPECT_EQ(name->text(), QString(30, QLatin1Char('x')));
    EXPECT_EQ(forms::charLimit(number), 0);
    EXPECT_EQ(number->maxLength(), before);
    // Unlike SetFieldNull, which shows a message for an unknown field, this routine passes the
    // error on to its caller.
    EXPECT_THROW(SetMaxLengths({box(&dialog, QStringLiteral("Fehlt"))}, rs), com::ComError);
    EXPECT_TRUE(FieldsNeedCheck(3, {}));
}

// The model is declared before the view because the view does not own it and must not outlive it.
TEST(Controls, MarkAllRowsSelectsEveryRow)
{
    QStandardItemModel model(5, 2);
    QTableView grid;
    grid.setModel(&model);
    // selectedRows() counts only rows selected across all their columns, so the 5 by 2 model gives
    // 5, not 10.
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    MarkAllRows(&grid);
    EXPECT_EQ(grid.selectionModel()->selectedRows().size(), 5);
}

// Goes through the three confirmations with the setting off and then on. Off means the answer is
// yes without a box; on means the box decides.
TEST(ConfirmDelete, AsksOnlyWhenTheSettingSaysSo)
{
    coretest::PrivateRegistry privateRegistry;
    // The settings object changed in the loop does not exist before Init.
    GlobalVars::instance().Init();
    forms::MsgBoxRecorder boxes;
    struct Case {
        bool (*confirm)();
        const char* question;
    };
    const Case cases[] = {
        {ConfirmDelete, "Soll der Datensatz und alle nachgeordneten Datensätze wirklich gelöscht werden?"},
        {ConfirmDeleteSchacht,
         "Soll der Schacht-Datensatz und alle nachgeordneten Datensätze wirklich gelöscht werden?"},
        {ConfirmDeleteInspektionstext, "Soll der Inspektionstext wirklich gelöscht werden?"},
    };
    for (const Case& c : cases) {
        GlobalVars::instance().mEinstellungen->setLoeschNachfrage(false);
        boxes.clear();
        EXPECT_TRUE(c.confirm());
        EXPECT_TRUE(boxes.calls().isEmpty());
        GlobalVars::instance().mEinstellungen->setLoeschNachfrage(true);
        // The scripted answers are used up in order: the first confirmation gets Yes, the second
        // No. No box has been shown since the clear above, so exactly two calls are expected.
        boxes.script({forms::vbYes, forms::vbNo});
        EXPECT_TRUE(c.confirm());
        EXPECT_FALSE(c.confirm());
        ASSERT_EQ(boxes.calls().size(), 2);
        EXPECT_EQ(boxes.calls().at(0).prompt, QString::fromUtf8(c.question));
        EXPECT_EQ(boxes.calls().at(0).title, QStringLiteral("Löschen"));
        EXPECT_EQ(boxes.calls().at(0).buttons, forms::vbQuestion | forms::vbYesNo);
    }
    GlobalVars::Terminate();
}

// Changing the window flags of a visible widget hides it in Qt, so the routine has to show the
// dialog again afterwards. That is why visibility is checked after each switch.
TEST(Controls, ShowInTaskbarSwitchesTheWindowKind)
{
    QDialog owner;
    QDialog dialog(&owner);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ShowInTaskbar(&dialog, true, true);
    // The mask cuts out the type bits for an exact comparison. Testing for Qt::Window alone would
    // prove nothing, as Qt::Dialog and Qt::Tool contain that bit too.
    EXPECT_EQ(dialog.windowFlags() & Qt::WindowType_Mask, Qt::Window);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.updatesEnabled());
    ShowInTaskbar(&dialog, false, false);
    EXPECT_EQ(dialog.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(dialog.isVisible());
    // The opposite case: a dialog that was hidden before the switch must not pop up because of it.
    dialog.hide();
    ShowInTaskbar(&dialog, true, true);
    EXPECT_FALSE(dialog.isVisible());
}
