#pragma once
// The program-wide state: the open project's path, the main window's base caption, the one
// registry object, the settings object and the readers of the running (or last) import. One
// instance, made on first use (the start's call of Init is the first use) and ended by Terminate
// when the program ends.
//
// Making the instance sets the base caption ("FQ 7.3") and makes the registry object with the
// program key ("FQ\7.3") as its machine-wide and per-user base key; Init makes the settings object,
// which loads all settings through the registry object. Terminate releases, in this order, the
// dialog manager (through the release hook), the settings object (which writes all settings back)
// and the registry object.

#include "com/ClassTable.h"

#include <QString>

#include <functional>
#include <memory>

class Einstellungen;
class ZephRegistry;

class GlobalVars {
public:
    // The instance; made on first use. Throws the registry object's ComError when it cannot be
    // made.
    static GlobalVars& instance();
    // Whether the instance exists.
    static bool exists();
    // Ends the instance (see above); the next use makes a new one.
    static void Terminate();

    ~GlobalVars();
    GlobalVars(const GlobalVars&) = delete;
    GlobalVars& operator=(const GlobalVars&) = delete;

    // Full path of the open project database ("Name der aktuellen Datenbank"); "" when none is open.
    QString strMDB;
    // The main window's base caption: "FQ ", the major version, "." and the minor version.
    QString strMainCaption;
    // The program's one registry object.
    std::shared_ptr<ZephRegistry> mRegistry;

    // The readers of the running import, one per kind, shared with the import command that made
    // them. Every reader offers the position properties AktZeile, AktSpalte, AktFeld, AktTabelle,
    // AktDatensatzID, ImportID and Datei, read by member name. mReader, mKReader and mSReader hold
    // a reader exactly while their import runs; the other three keep the last reader of their kind.
    com::ObjectPtr mReader;         // ISYBAU 96/2001 section reader
    com::ObjectPtr mKReader;        // ISYBAU 96 network master file reader
    com::ObjectPtr mSReader;        // ISYBAU 96/2001 manhole reader
    com::ObjectPtr m2006StReader;   // ISYBAU 2006 master-data reader
    com::ObjectPtr m2006ZustReader; // ISYBAU 2006 condition-data reader
    com::ObjectPtr mZfReader;       // ZF film-data reader

    // The program's settings object (null until Init).
    std::unique_ptr<Einstellungen> mEinstellungen;

    // Sets strMainCaption.
    void InitMainWindowTitel();
    // Makes the settings object (a new one replaces the one before, which writes itself back
    // first).
    void Init();

    // Called first when the instance ends: releases the dialog manager's instance. Set by the
    // dialog manager when it is made.
    std::function<void()> releaseDialogManager;

private:
    GlobalVars();
    // The release sequence of the end; runs while instance() still returns this object.
    void release();
};
