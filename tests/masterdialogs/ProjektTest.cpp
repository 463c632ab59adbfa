// The project header dialog over the project variables.
#include "ProjectScope.h"

#include "masterdialogs/frmProjekt.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives the dialog through its widgets and buttons, then compares the outcome with the table
// Variablen, where a variable is a row of name and value. Rows are prepared inside an open
// ProjectScope and before the dialog is constructed, because its fields are already filled when
// the constructor returns. Two helpers read the table back, one for the value and one for the
// number of rows.
QVariant variable(const char* name)
{
    return projtest::scalar(
        QStringLiteral("SELECT Wert FROM Variablen WHERE Variable = '%1'").arg(QLatin1String(name)));
}

// A count tells a missing row from one with an empty value, and one row from a duplicate, which
// the value alone cannot.
int rowsOf(const char* name)
{
    return projtest::scalar(QStringLiteral("SELECT Count(*) FROM Variablen WHERE Variable = '%1'")
                                .arg(QLatin1String(name)))
        .toInt();
}

} // namespace

TEST(ProjectDialog, OkAddsTheTelephoneFaxAndEmailRowsAProjectOfAnOlderProgramLacks)
{
    projtest::ProjectScope project({});
    projtest::execute(QStringLiteral("DELETE FROM Variablen WHERE Variable IN ('Telefon', 'Fax', 'Email')"));
    // Delete and insert together leave exactly one row with a known value, whether or not the
    // project came with one; without the delete, the count of 1 below could fail.
    projtest::execute(QStringLiteral("DELETE FROM Variablen WHERE Variable = 'ProjektFirma'"));
    projtest::execute(
        QStringLiteral("INSERT INTO Variablen (Variable, Wert) VALUES ('ProjektFirma', 'Kanal GmbH')"));
    {
        frmProjekt dialog;
        EXPECT_EQ(dialog.txtName->text(), QStringLiteral("Kanal GmbH"));
        EXPECT_TRUE(dialog.txtTelefon->text().isEmpty());
        dialog.txtTelefon->setText(QStringLiteral("0711 4711"));
        dialog.cmdOK->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    for (const char* name : {"Telefon", "Fax", "Email", "ProjektVersion", "ProjektFirma"})
        EXPECT_EQ(rowsOf(name), 1) << name;
    EXPECT_EQ(variable("Telefon").toString(), QStringLiteral("0711 4711"));
    // A missing row could read as empty too, so the row itself is proved by the count above.
    EXPECT_TRUE(variable("Fax").toString().isEmpty());
    EXPECT_EQ(variable("ProjektFirma").toString(), QStringLiteral("Kanal GmbH"));
}

TEST(ProjectDialog, AbbrechenAfterEditsLeavesEveryRowUnchanged)
{
    projtest::ProjectScope project({});
    projtest::execute(QStringLiteral("DELETE FROM Variablen WHERE Variable IN ('Telefon', 'Fax', 'Email')"));
    const QVariant firma = variable("ProjektFirma");
    {
        frmProjekt dialog;
        dialog.txtName->setText(QStringLiteral("Andere Firma"));
        dialog.txtTelefon->setText(QStringLiteral("123"));
        dialog.cmdCancel->click();
    }
    EXPECT_EQ(variable("ProjektFirma"), firma);
    // Still 0 rows: the typed 123 must not create the row that OK would add.
    EXPECT_EQ(rowsOf("Telefon"), 0);
}

TEST(ProjectDialog, ThePostalCodeTakesDigitsAndBackspaceOnly)
{
    projtest::ProjectScope project({});
    frmProjekt dialog;
    dialog.show();
    dialog.txtPLZ->clear();
    dialog.txtPLZ->setFocus();
    // The letter, the space and the comma are dropped one by one, so six key strokes leave 123.
    QTest::keyClicks(dialog.txtPLZ, QStringLiteral("1a 2,3"));
    EXPECT_EQ(dialog.txtPLZ->text(), QStringLiteral("123"));
    QTest::keyClick(dialog.txtPLZ, Qt::Key_Backspace);
    EXPECT_EQ(dialog.txtPLZ->text(), QStringLiteral("12"));
    // Ctrl+A and Ctrl+X would normally select and cut the text, leaving the field empty; 12 must
    // survive the pair.
    QTest::keyClick(dialog.txtPLZ, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(dialog.txtPLZ, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(dialog.txtPLZ->text(), QStringLiteral("12"));
}
