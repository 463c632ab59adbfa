#pragma once
// The classes the test server publishes: an application class that keeps the server alive, a
// child class it hands out, and a counter class clients may create but that does not keep the
// server alive.
#include "com/ClassTable.h"
#include "com/ComError.h"
#include "support/AllocationCounter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QVariant>

#include <stdexcept>

namespace testserver {

// Objects of the three classes alive in the server.
int& liveObjects();
// What the calls of Warte did, in order ("Warte Anfang", "Warte Ende").
QStringList& journal();

class Kind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{0B6E3C2A-51D4-4F7B-9E0A-7C2D1F3A4B01}")
    Q_CLASSINFO("ProgId", "FqTest.Kind")
    Q_PROPERTY(QString Name READ Name WRITE setName)

public:
    explicit Kind(QObject* parent = nullptr) : QObject(parent) { ++liveObjects(); }
    ~Kind() override { --liveObjects(); }
    QString Name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    Q_INVOKABLE QString Gruss() const { return QStringLiteral("Hallo von ") + m_name; }

private:
    QString m_name;
};

class Anwendung : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{0B6E3C2A-51D4-4F7B-9E0A-7C2D1F3A4B00}")
    Q_CLASSINFO("ProgId", "FqTest.Anwendung")
    Q_CLASSINFO("DispId:Addiere", "0x60030000")
    Q_CLASSINFO("DispId:Titel", "0x68030000")
    Q_PROPERTY(QString Titel READ Titel WRITE setTitel)
    Q_PROPERTY(int NurLesen READ NurLesen)
    Q_PROPERTY(com::ObjectPtr Kind READ NeuesKind)

public:
    Anwendung() { ++liveObjects(); }
    ~Anwendung() override { --liveObjects(); }

    QString Titel() const { return m_titel; }
    void setTitel(const QString& titel) { m_titel = titel; }
    int NurLesen() const { return 7; }

    // A new child at every read, as a property that makes a view does.
    com::ObjectPtr NeuesKind()
    {
        auto kind = std::make_shared<Kind>();
        kind->setName(QStringLiteral("Kind %1").arg(++m_kinder));
        return kind;
    }

    Q_INVOKABLE int Addiere(int a, int b) { return a + b; }
    Q_INVOKABLE bool Tausche(QString& a, QString& b)
    {
        std::swap(a, b);
        return true;
    }
    Q_INVOKABLE void Verdopple(int& n) { n *= 2; }
    Q_INVOKABLE void Fuelle(QVariant& wert, QDateTime& wann)
    {
        wert = QStringLiteral("gefüllt");
        wann = QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15));
    }
    Q_INVOKABLE QVariant Echo(const QVariant& wert) { return wert; }
    Q_INVOKABLE QString Typ(const QVariant& wert) const
    {
        return wert.isValid() ? QString::fromLatin1(wert.typeName()) : QStringLiteral("Empty");
    }
    Q_INVOKABLE void Fehler(int nummer)
    {
        throw com::ComError(nummer, QStringLiteral("FqTest.Anwendung"),
                            QStringLiteral("Absichtlicher Fehler Nr. %1").arg(nummer));
    }
    Q_INVOKABLE void Ausnahme() { throw std::runtime_error("kaputt"); }
    Q_INVOKABLE QObject* Selbst() { return this; }
    Q_INVOKABLE QString NameVon(QObject* kind) const
    {
        return kind ? kind->property("Name").toString() : QStringLiteral("Nothing");
    }
    // A child this object keeps: handed out as a reference, not shared.
    Q_INVOKABLE QObject* Festes()
    {
        if (!m_festes) {
            m_festes = new Kind(this);
            m_festes->setName(QStringLiteral("festes Kind"));
        }
        return m_festes;
    }
    Q_INVOKABLE void LoescheFestes() { delete m_festes.data(); }
    Q_INVOKABLE int LebendeObjekte() const { return liveObjects(); }
    // Whether the call runs on the thread of the application object (the user-interface thread).
    Q_INVOKABLE bool ImHauptthread() const
    {
        return QThread::currentThread() == QCoreApplication::instance()->thread();
    }
    // Waits in an event loop of its own, as a modal window does.
    Q_INVOKABLE int Warte(int ms)
    {
        journal().append(QStringLiteral("Warte Anfang"));
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
        journal().append(QStringLiteral("Warte Ende"));
        return ms;
    }
    Q_INVOKABLE QStringList Journal() const { return journal(); }
    Q_INVOKABLE qlonglong ProzessId() const { return QCoreApplication::applicationPid(); }
    // The bytes the server holds on the heap now.
    Q_INVOKABLE qlonglong BelegteBytes() const { return benchmem_allocated_bytes(); }

private:
    QString m_titel;
    int m_kinder = 0;
    QPointer<Kind> m_festes;
};

class Zaehler : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{0B6E3C2A-51D4-4F7B-9E0A-7C2D1F3A4B02}")
    Q_CLASSINFO("ProgId", "FqTest.Zaehler")
    Q_PROPERTY(int Stand READ Stand)

public:
    Zaehler() { ++liveObjects(); }
    ~Zaehler() override { --liveObjects(); }
    int Stand() const { return m_stand; }
    Q_INVOKABLE int Weiter() { return ++m_stand; }

private:
    int m_stand = 0;
};

} // namespace testserver
