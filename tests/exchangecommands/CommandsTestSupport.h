#pragma once
// What the tests of the import and export commands share: a project open on a copy of the template
// (no check after a section import), fakes of the services a worker calls (record dialogs, section
// graphic, explorer tree) that count what they were asked, a driver of the modal dialog a member
// shows, and the fixtures.
#include "ProjectScope.h"
#include "TestEnv.h"

#include "core/app/CoreServices.h"
#include "core/app/DialogService.h"

#include <QDialog>
#include <QString>
#include <QVariantList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace cmdtest {

QString fixture(const QString& name); // below tests/fixtures
inline const char* kH96 = "exchange/h96_basic.txt";
inline const char* kH96Faulty = "exchange/h96_faulty.txt";
inline const char* kS96Faulty = "exchange/s96_faulty.txt";
inline const char* kK96Faulty = "exchange/k96_faulty.txt";
inline const char* kZf = "exchangecommands/zf_basic.xml";
// The ISYBAU 2006 condition-data fixture (collective "ZK1", order "Mai", property "Kaserne West")
// with the coding system given, written to a new temporary file.
QString zustand2006(const QString& kodiersystem = QStringLiteral("2"));
// The arguments of the condition-data worker for the order "Mai" of collective "ZK1" of that file
// into the survey of property "Kaserne West" (all fields, no faulty data, new or update).
QVariantList zustand2006Args(const QString& file, const QString& survey = QStringLiteral("Mai"));

// Counts what the workers ask of the record dialogs.
class CountingDialogs : public MinimalDialogManager {
public:
    void DeleteAll() override;
    int deleteAll = 0;
    bool readerRunningAtDeleteAll = false;     // GlobalVars.mReader was set when DeleteAll came
    bool zustReaderRunningAtDeleteAll = false; // GlobalVars.m2006ZustReader was set then
};

// A section graphic whose window is shown; counts its closes and keeps its event switch.
class VisibleGrafik : public MinimalGrafik {
public:
    bool Visible() const override { return visible; }
    void DeleteForm() override
    {
        ++deleteForm;
        visible = false;
    }
    bool visible = true;
    int deleteForm = 0;
};

class CountingTree : public TreeService {
public:
    void InitRoot() override { ++initRoot; }
    void Clear() override {}
    int initRoot = 0;
};

// The fakes installed while it lives (the program's versions put back at its end).
class FakeServices {
public:
    FakeServices();
    ~FakeServices();
    std::shared_ptr<CountingDialogs> dialogs = std::make_shared<CountingDialogs>();
    std::shared_ptr<VisibleGrafik> grafik = std::make_shared<VisibleGrafik>();
    std::shared_ptr<CountingTree> tree = std::make_shared<CountingTree>();
};

// A project on a copy of the template with the program's observation rules and the fakes.
class CommandsScope {
public:
    CommandsScope();
    forms::MsgBoxRecorder& boxes() { return m_project->boxes(); }

    std::unique_ptr<projtest::ProjectScope> m_project;
    FakeServices m_services;
};

// A fixed-column file of many objects: the three header lines of the fixture, then the lines of
// its first object (named first) again and again, each time under a name of its own ("A000",
// "A001", ...), so that the rows of the import need more room than the pages of a project have
// free.
QString manyObjects(const char* fixtureName, const QByteArray& first, int count);

// The section file h96_basic in property "Kaserne", survey "U2003" (through the reader).
void importSections();
// Whether the error list window is open.
bool errorListShown();

class CommandsProject : public ::testing::Test, public CommandsScope {};

// Runs action on the modal dialog of type D as soon as it is shown (while the caller's code waits
// in its exec); the dialog found is also kept for the caller's checks.
template <class D> class OnDialog {
public:
    explicit OnDialog(std::function<void(D&)> action) : m_action(std::move(action)) { arm(); }
    bool seen() const { return m_seen; }

private:
    void arm();
    std::function<void(D&)> m_action;
    bool m_seen = false;
};

// Polls for the active modal widget every 10 ms (not timed: it waits as long as the code does).
void whenModal(const std::function<bool(QWidget*)>& handle);

template <class D> void OnDialog<D>::arm()
{
    whenModal([this](QWidget* w) {
        D* dialog = qobject_cast<D*>(w);
        if (!dialog)
            return false;
        m_seen = true;
        m_action(*dialog);
        return true;
    });
}

} // namespace cmdtest
