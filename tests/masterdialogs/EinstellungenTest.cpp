// The settings dialog: OK stores what the controls show, "Abbrechen" leaves the settings objects
// and the registry as they were, an empty margin refuses OK, the report tab follows the report
// component, the check list and its group filters.
#include "ProjectScope.h"

#include "masterdialogs/frmEinstellungen.h"

#include "core/app/CoreServices.h"
#include "core/app/GlobalVars.h"
#include "core/settings/Einstellungen.h"
#include "core/settings/GrafikEinstellungen.h"
#include "errors/EinstellungenPruefung.h"

#include "com/ClassTable.h"
#include "zephregistry/ZephRegistry.h"

#include <QLineEdit>
#include <QObject>

#include <memory>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

Einstellungen& settings()
{
    return *GlobalVars::instance().mEinstellungen;
}

// The settings hold the section graphic's part under a more general pointer, so a cast is needed
// to reach its fonts, fields and margins.
GrafikEinstellungen& grafik()
{
    return *qobject_cast<GrafikEinstellungen*>(settings().HaltungsgrafikEinstellungen().get());
}

// Every value of the settings and check-switch keys as "key\name=value", in a fixed order.
QStringList storedValues()
{
    ZephRegistry& reg = *GlobalVars::instance().mRegistry;
    QStringList values;
    for (const char* key :
         {"Einstellungen", "Einstellungen\\Haltungsgrafik", "Einstellungen\\Haltungsgrafik\\Kopfzeile",
          "Einstellungen\\Haltungsgrafik\\Kopfzeile\\Font", "Einstellungen\\Haltungsgrafik\\Datenkopf",
          "Einstellungen\\Berichte", "Pruefungen"}) {
        const QString k = QString::fromLatin1(key);
        QString name, data;
        QStringList ofKey;
        // The registry hands out one value per call and returns false when the key has no more.
        // This lists a single key, which is why the subkeys are named one by one above.
        while (reg.UserGetNextKeyValue(k, name, data))
            ofKey << k + QLatin1Char('\\') + name + QLatin1Char('=') + data;
        // Sorting within each key makes two snapshots comparable whatever order the registry lists
        // the values in.
        ofKey.sort();
        values << ofKey;
    }
    return values;
}

// Entries are found by the "T<number>" in their user data, not by text or row. The result is null
// for a check that the current group filter leaves out, so the tests choose a fitting filter first
// and look the entry up again after a change.
QTreeWidgetItem* checkEntry(frmEinstellungen& dialog, int number)
{
    for (int row = 0; row < dialog.lstPruefungen->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = dialog.lstPruefungen->topLevelItem(row);
        if (item->data(0, Qt::UserRole).toString() == QStringLiteral("T%1").arg(number))
            return item;
    }
    return nullptr;
}

// The colour and font pickers answer as scripted while the scope lives.
class PickerScope {
public:
    // The scripted answers replace the modal pickers, which would wait for a user. They ignore the
    // current colour or font and return pure red and Courier 14.
    PickerScope()
    {
        frmEinstellungen::setColorPicker(
            [](QWidget*, const QColor&) { return std::optional<QColor>(Qt::red); });
        frmEinstellungen::setFontPicker([](QWidget*, const QFont&, bool) {
            return std::optional<QFont>(QFont(QStringLiteral("Courier"), 14));
        });
    }
    // The pickers are static and would stay scripted for later tests, so empty functions take
    // their place.
    ~PickerScope()
    {
        frmEinstellungen::setColorPicker({});
        frmEinstellungen::setFontPicker({});
    }
};

} // namespace

TEST(SettingsDialog, OkStoresTheChosenCheckWhileEditingAndTheNextOpeningShowsIt)
{
    projtest::ProjectScope project({});
    // The starting value 0 is stored first, so that the 2 found later can come from nothing but
    // the dialog's OK.
    settings().setDialogPruefung(0);
    settings().Save();
    {
        frmEinstellungen dialog(settings());
        EXPECT_TRUE(dialog.optPruefung[0]->isChecked());
        dialog.optPruefung[2]->setChecked(true);
        dialog.cmdOK->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    QString stored;
    ASSERT_TRUE(GlobalVars::instance().mRegistry->UserGetKeyValue(QStringLiteral("Einstellungen"),
                                                                  QStringLiteral("DialogPruefung"), stored));
    EXPECT_EQ(stored, QStringLiteral("2"));
    EXPECT_EQ(settings().DialogPruefung(), 2);
    // A second dialog is built from the same settings object, which shows that the choice comes
    // back through the settings and not from the old controls.
    frmEinstellungen again(settings());
    EXPECT_TRUE(again.optPruefung[2]->isChecked());
}

TEST(SettingsDialog, AbbrechenLeavesTheStoreAndTheSettingsObjectsUnchanged)
{
    projtest::ProjectScope project({});
    PickerScope pickers;
    settings().Save();
    settings().Load(); // memory as the dialog's opening reads it
    const QStringList before = storedValues();
    // Two empty lists would be equal as well, so the comparison at the end proves something only
    // if there are values.
    ASSERT_FALSE(before.isEmpty());
    const int32_t bg = settings().DialogBGErrColor();
    const QFont kopfFont = grafik().KopfFont();
    const QList<int16_t> datenFelder = grafik().DatenFelder();
    const bool switch237 = settings().Prufeinstellungen()->GetPruefStatus(237);
    {
        frmEinstellungen dialog(settings());
        // From here on, each kind of change is made once: an option, a colour, a font, the data
        // fields, a margin and a check switch. Cancel has to discard all of them.
        dialog.optPruefung[0]->setChecked(true);
        dialog.SelectFehlerfarbe(1);
        dialog.cmdKopfSchriftart_Click(0);
        dialog.cmdKopfStandard_Click(2);
        dialog.txtRandLinks->setText(QStringLiteral("33"));
        dialog.chooseFilter(1);
        QTreeWidgetItem* entry = checkEntry(dialog, 237);
        ASSERT_NE(entry, nullptr);
        // The tick is set to the opposite of the current switch, so the test does not depend on
        // how check 237 is set at first.
        entry->setCheckState(0, switch237 ? Qt::Unchecked : Qt::Checked);
        dialog.chooseFilter(7); // the filter change keeps the tick in the dialog only
        EXPECT_EQ(checkEntry(dialog, 237)->checkState(0) == Qt::Checked, !switch237);
        dialog.cmdCancel->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(storedValues(), before);
    EXPECT_EQ(settings().DialogBGErrColor(), bg);
    EXPECT_EQ(grafik().KopfFont(), kopfFont);
    EXPECT_EQ(grafik().DatenFelder(), datenFelder);
    EXPECT_EQ(settings().Prufeinstellungen()->GetPruefStatus(237), switch237);
}

TEST(SettingsDialog, OkAppliesTheChosenColourFontAndCheckSwitch)
{
    projtest::ProjectScope project({});
    PickerScope pickers;
    const bool switch237 = settings().Prufeinstellungen()->GetPruefStatus(237);
    {
        frmEinstellungen dialog(settings());
        dialog.SelectFehlerfarbe(1);
        dialog.cmdKopfSchriftart_Click(0);
        dialog.chooseFilter(1);
        // The tick is set under one filter and OK follows under another, so it must survive the
        // change of the list to be stored.
        checkEntry(dialog, 237)->setCheckState(0, switch237 ? Qt::Unchecked : Qt::Checked);
        dialog.chooseFilter(7);
        dialog.cmdOK->click();
    }
    // The colour is kept with red in the lowest byte, so pure red (255, 0, 0) becomes 0x0000FF,
    // which would be blue in the usual RRGGBB order.
    EXPECT_EQ(settings().DialogBGErrColor(), 0x0000FF);
    EXPECT_EQ(grafik().KopfFont().family(), QStringLiteral("Courier"));
    EXPECT_EQ(settings().Prufeinstellungen()->GetPruefStatus(237), !switch237);
    QString stored;
    ASSERT_TRUE(GlobalVars::instance().mRegistry->UserGetKeyValue(QStringLiteral("Pruefungen"),
                                                                  QStringLiteral("237"), stored));
    // The switches are stored under the check's number as the words "ja" and "nein". If 237 was
    // on, the click turned it off and "nein" is expected.
    EXPECT_EQ(stored, switch237 ? QStringLiteral("nein") : QStringLiteral("ja"));
}

TEST(SettingsDialog, AnEmptyMarginRefusesOkWithAMessage)
{
    projtest::ProjectScope project({});
    settings().Save();
    const QStringList before = storedValues();
    frmEinstellungen dialog(settings());
    // The dialog is shown because the test asks isVisible() after the refusal, which would be
    // false for a dialog that was never opened.
    dialog.show();
    // A valid change goes along with the empty margin. The unchanged store below then shows that a
    // refused OK saves nothing at all, not even the valid part.
    dialog.optPruefung[1]->setChecked(true);
    dialog.txtRandOben->clear();
    dialog.cmdOK->click();
    ASSERT_EQ(project.boxes().calls().size(), 1);
    EXPECT_EQ(project.boxes().calls().at(0).prompt,
              QStringLiteral("Bitte geben Sie für jeden Rand einen Wert in mm ein!"));
    EXPECT_TRUE(dialog.isVisible());
    // The refusal brings the tab with the margins to the front, whichever tab was open.
    EXPECT_EQ(dialog.SSTab1->currentIndex(), 2);
    EXPECT_EQ(storedValues(), before);
    dialog.txtRandOben->setText(QStringLiteral("20"));
    dialog.cmdOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(grafik().RandOben(), 20.0);
}

TEST(SettingsDialog, TheReportTabFollowsTheReportComponent)
{
    projtest::ProjectScope project({});
    com::ClassTable& classes = com::ClassTable::instance();
    // The test relies on the component being absent at first. If it were registered already, the
    // first half would check the wrong state.
    ASSERT_FALSE(classes.contains(QString::fromLatin1(frmEinstellungen::ReportClassId)));
    {
        frmEinstellungen dialog(settings());
        EXPECT_FALSE(dialog.SSTab1->widget(3)->isEnabled());
        EXPECT_TRUE(dialog.SSTab1->widget(2)->isEnabled());
    }
    // Registering the class id with a plain QObject as its product is enough, as the tab depends
    // on the component being present. A new dialog is built for each state.
    classes.registerClass(QString::fromLatin1(frmEinstellungen::ReportClassId), QString(),
                          QStringLiteral("CFQReport"), [] { return std::make_unique<QObject>(); });
    {
        frmEinstellungen dialog(settings());
        EXPECT_TRUE(dialog.SSTab1->widget(3)->isEnabled());
    }
    // The class table is shared by the whole process, so the entry is removed again for the tests
    // that follow.
    classes.unregisterClass(QString::fromLatin1(frmEinstellungen::ReportClassId));
}

TEST(SettingsDialog, TheCheckListShowsTheSwitchableChecksByGroup)
{
    projtest::ProjectScope project({});
    frmEinstellungen dialog(settings());
    EXPECT_EQ(dialog.lstPruefungen->topLevelItemCount(), 62);
    QTreeWidgetItem* first = dialog.lstPruefungen->topLevelItem(0);
    EXPECT_EQ(first->data(0, Qt::UserRole).toString(), QStringLiteral("T200"));
    EXPECT_EQ(first->text(0), QStringLiteral("Untersuchungseinheit: Ortsangabe"));
    EXPECT_EQ(first->toolTip(0), QStringLiteral("200-Ortsangabe bei Untersuchungseinheit vorhanden?"));
    struct Case {
        int gruppe;
        int count;
    };
    // The seven groups add up to the whole list: 4 + 11 + 6 + 15 + 5 + 5 + 16 = 62. Filter 7 shows
    // all checks and comes last, so the full list is back for the check below.
    for (const Case& c : {Case{1, 4}, Case{2, 11}, Case{3, 6}, Case{4, 15}, Case{5, 5}, Case{6, 5},
                          Case{8, 16}, Case{7, 62}}) {
        dialog.chooseFilter(c.gruppe);
        EXPECT_EQ(dialog.lstPruefungen->topLevelItemCount(), c.count) << c.gruppe;
    }
    // The full list is showing at this point, so 203 is missing because it cannot be switched and
    // not because a filter hides it.
    EXPECT_EQ(checkEntry(dialog, 203), nullptr);
}

TEST(SettingsDialog, HelpFollowsTheTabShown)
{
    projtest::ProjectScope project({});
    frmEinstellungen dialog(settings());
    EXPECT_EQ(dialog.helpTopic(), 2604);
    dialog.SSTab1->setCurrentIndex(4);
    EXPECT_EQ(dialog.helpTopic(), 2614);
    dialog.SSTab1->setCurrentIndex(0);
    // The topic for tab 0 is 2606, not the 2604 of a dialog just opened, so opening and choosing
    // the first tab are separate cases.
    EXPECT_EQ(dialog.helpTopic(), 2606);
}

// OK has an open section graphic redraw its page with the settings just saved; "Abbrechen" and a
// refused OK leave it alone.
TEST(SettingsDialog, OkRedrawsTheSectionGraphic)
{
    // Only Redraw is replaced, and the rest comes from MinimalGrafik. The test keeps a shared
    // pointer to the counter, so it can read the number while the service is installed.
    struct RedrawCounter : MinimalGrafik {
        int redraws = 0;
        void Redraw() override { ++redraws; }
    };
    projtest::ProjectScope project({});
    const auto counter = std::make_shared<RedrawCounter>();
    const std::shared_ptr<GrafikService> previous = services::setGrafik(counter);
    {
        frmEinstellungen dialog(settings());
        dialog.cmdCancel->click();
    }
    EXPECT_EQ(counter->redraws, 0);
    {
        frmEinstellungen dialog(settings());
        dialog.txtRandOben->clear();
        dialog.cmdOK->click(); // refused: the margin is empty
        // The refused OK and the accepted one happen in the same dialog, so the count is taken in
        // between to tell them apart.
        EXPECT_EQ(counter->redraws, 0);
        dialog.txtRandOben->setText(QStringLiteral("20"));
        dialog.cmdOK->click();
    }
    EXPECT_EQ(counter->redraws, 1);
    // The service is global, so the one found at the start is put back for later tests.
    services::setGrafik(previous);
}
