// The error text of the control library: the blocks composed from a connection's errors, the run-time
// error when the connection reports none (or only errors of an earlier failure), and the window.
#include "ControlsTestSupport.h"

#include "controls/ErrorManager.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>

using controls::ComposeErrorText;
using controls::RunError;

namespace {

// Keeps the order of the list, which decides the numbers (0), (1) and so on in the composed text.
ado::Errors errorsOf(std::initializer_list<ado::Error> list)
{
    ado::Errors errors;
    for (const ado::Error& e : list)
        errors.append(e);
    return errors;
}

} // namespace

// A single error gets no index in front of its source. The number shown is the low word of the
// code: 0x0E21 is 3617.
TEST(ErrorText, SingleErrorAsInTheExample)
{
    const auto errors = errorsOf({ado::Error(int32_t(0x80040E21), QStringLiteral("S"), QStringLiteral("D"))});
    EXPECT_EQ(ComposeErrorText(errors, nullptr),
              QStringLiteral("S:\r\nD\r\n\r\n(OLEDB-Fehlernummer: 3617)\r\n"));
}

// The upper part of the code chooses the label. 0x800A0BCD counts as an ADO error and shows its
// low word, 0x0BCD = 3021. Codes of neither the ADO nor the OLEDB kind appear whole in hexadecimal
// without leading zeros, so 13 becomes D.
TEST(ErrorText, NumberKinds)
{
    struct Case {
        int32_t number;
        const char* expected;
    };
    const QList<Case> cases{
        {int32_t(0x800A0BCD), "S:\r\nD\r\n\r\n(ADO-Fehlernummer: 3021)\r\n"},
        {int32_t(0x80004005), "S:\r\nD\r\n\r\n(Fehlercode (hexadezimal): 80004005)\r\n"},
        {13, "S:\r\nD\r\n\r\n(Fehlercode (hexadezimal): D)\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const auto errors = errorsOf({ado::Error(c.number, QStringLiteral("S"), QStringLiteral("D"))});
        EXPECT_EQ(ComposeErrorText(errors, nullptr), QString::fromUtf8(c.expected));
    }
}

// With several errors each block starts with its index. SQLState, native error and help file
// appear only where they are set. The native error shares the bracket of the number and is written
// three ways: signed, as hexadecimal and as its low 16 bits, so -1 gives FFFFFFFF and 65535.
TEST(ErrorText, ThreeErrorsWithSqlStateNativeErrorAndHelp)
{
    ado::Error withHelp(int32_t(0x800A0C93), QStringLiteral("C"), QStringLiteral("third"));
    withHelp.helpFile = QStringLiteral("ado.chm");
    withHelp.helpContext = 42;
    const auto errors = errorsOf({
        ado::Error(int32_t(0x80040E14), QStringLiteral("A"), QStringLiteral("first"),
                   QStringLiteral("42000")),
        ado::Error(int32_t(0x80004005), QStringLiteral("B"), QStringLiteral("second"), QString(), -1),
        withHelp,
    });
    EXPECT_EQ(
        ComposeErrorText(errors, nullptr),
        QStringLiteral("(0) A:\r\nfirst\r\n\r\n(SQLState: 42000)  \r\n(OLEDB-Fehlernummer: 3604)\r\n"
                       "(1) B:\r\nsecond\r\n\r\n(Fehlercode (hexadezimal): 80004005\r\n"
                       "NativeError: -1 / &HFFFFFFFF / 65535)\r\n"
                       "(2) C:\r\nthird\r\n\r\n(ADO-Fehlernummer: 3219)\r\nHilfedatei: ado.chm ID: 42\r\n"));
}

// The native error 0xF9BBF9BB triggers the hint. It belongs to the second error and therefore
// stands between the two blocks, not at the top of the text. The low word 0xF9BB is 63931.
TEST(ErrorText, DuplicateNameHintStandsBeforeItsBlock)
{
    const auto errors = errorsOf({
        ado::Error(int32_t(0x80004005), QStringLiteral("A"), QStringLiteral("a")),
        ado::Error(int32_t(0x80004005), QStringLiteral("B"), QStringLiteral("b"), QString(),
                   int32_t(0xF9BBF9BB)),
    });
    EXPECT_EQ(
        ComposeErrorText(errors, nullptr),
        QStringLiteral("(0) A:\r\na\r\n\r\n(Fehlercode (hexadezimal): 80004005)\r\n"
                       "Der Elementname ist schon vorhanden. Wählen Sie eine andere Bezeichnung.\r\n\r\n"
                       "(1) B:\r\nb\r\n\r\n(Fehlercode (hexadezimal): 80004005\r\n"
                       "NativeError: -105121349 / &HF9BBF9BB / 63931)\r\n"));
}

// Without connection errors only the description of the run-time error is shown; its number 13 and
// source X do not appear.
TEST(ErrorText, RunTimeErrorWhenTheConnectionHasNone)
{
    const RunError current{13, QStringLiteral("X"), QStringLiteral("Typen unverträglich")};
    EXPECT_EQ(ComposeErrorText(ado::Errors(), &current),
              QStringLiteral("VB-Fehlermeldung: \r\nTypen unverträglich\r\n"));
}

TEST(ErrorText, ConnectionErrorOfARefusedUpdate)
{
    // The recordset must be opened on this very connection. Without the argument openRecordset
    // would create another fixture, and the errors would be collected there.
    auto conn = ctltest::openFixture();
    auto rs = ctltest::openRecordset(QStringLiteral("Haltung"), conn);
    // Gives the second row the ID 1, which is already taken, so that the update is refused for a
    // duplicate key.
    rs->setAbsolutePosition(2);
    rs->setValue(QStringLiteral("ID"), 1);
    controls::ErrorManager manager;
    manager.Init(rs, nullptr);
    // Init received only the recordset, so the manager has to find the connection through it.
    EXPECT_EQ(manager.connection(), conn);
    RunError current;
    try {
        rs->update();
        FAIL() << "the duplicate key was accepted";
    } catch (const com::ComError& e) {
        current = RunError::from(e);
    }
    ASSERT_EQ(conn->errors().count(), 1);
    const ado::Error& e = conn->errors().item(0);
    // Source and description are taken from the error itself, which leaves the frame around them
    // as the thing being compared.
    EXPECT_EQ(
        manager.ComposeText(&current),
        QStringLiteral("Der Elementname ist schon vorhanden. Wählen Sie eine andere Bezeichnung.\r\n\r\n") +
            e.source + QStringLiteral(":\r\n") + e.description +
            QStringLiteral("\r\n\r\n(SQLState: 3022)  \r\n(Fehlercode (hexadezimal): 80004005\r\n"
                           "NativeError: -105121349 / &HF9BBF9BB / 63931)\r\n"));

    // A later failure of another kind is not reported with the errors of the earlier one.
    rs->cancelUpdate();
    // The refused filter adds nothing to the connection, whose count stays at 1 from the update.
    // The text must nevertheless describe the filter error, so a filled error collection alone is
    // not enough to choose the connection's text.
    try {
        rs->setFilter(QStringLiteral("[Gibtsnicht] = 1"));
        FAIL() << "the filter was accepted";
    } catch (const com::ComError& later) {
        current = RunError::from(later);
    }
    EXPECT_EQ(conn->errors().count(), 1);
    EXPECT_EQ(manager.ComposeText(&current),
              QStringLiteral("VB-Fehlermeldung: \r\n") + current.description + QStringLiteral("\r\n"));
}

// A recordset built in memory has no connection, so the manager must work with a null one and fall
// back on the run-time error.
TEST(ErrorText, DisconnectedRecordsetReportsTheRunTimeError)
{
    auto rs = ctltest::memoryRecordset({QStringLiteral("A")});
    controls::ErrorManager manager;
    manager.Init(rs, nullptr);
    EXPECT_EQ(manager.connection(), nullptr);
    const RunError current{3021, QString(), QStringLiteral("Kein aktueller Datensatz.")};
    EXPECT_EQ(manager.ComposeText(&current),
              QStringLiteral("VB-Fehlermeldung: \r\nKein aktueller Datensatz.\r\n"));
}

TEST(ErrorText, ShowHandsTheTextToTheWindowOverTheForm)
{
    // The recorder has to exist before Show is called, since it collects the text and the owner
    // that are checked below.
    controls::ErrorWindowRecorder recorder;
    QWidget form;
    controls::ErrorManager manager;
    manager.Init(nullptr, &form);
    manager.Show(RunError{5, QString(), QStringLiteral("Unzulässiger Prozeduraufruf")});
    ASSERT_EQ(recorder.texts().size(), 1);
    EXPECT_EQ(recorder.texts().first(),
              QStringLiteral("VB-Fehlermeldung: \r\nUnzulässiger Prozeduraufruf\r\n"));
    EXPECT_EQ(recorder.owners().first().data(), &form);

    controls::frmError window;
    window.setText(recorder.texts().first());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Fehlermeldungen"));
    // The text edit splits its content into lines and returns them joined by \n, so the \r\n of
    // the composed text does not come back.
    EXPECT_EQ(window.txtFehler->toPlainText(),
              QStringLiteral("VB-Fehlermeldung: \nUnzulässiger Prozeduraufruf\n"));
    EXPECT_TRUE(window.txtFehler->isReadOnly());
}
