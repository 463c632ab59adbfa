#pragma once
// Remembers the sort, the filter and the current row of a shared recordset and puts them back, so
// that a routine can walk, filter or sort a recordset that windows are showing without disturbing
// them. Save before the work, Restore after it (also on the failure path); or keep one saver for
// the life of an object, saving in its constructor and restoring in its destructor
// (ScopedRecordsetState does both).

#include "ado/Recordset.h"

#include <QString>
#include <QVariant>

class RecordsetStatusSaver {
public:
    // The sort text, the filter (criteria text, bookmark list or number) and the bookmark of the
    // current row; no bookmark when the recordset stands before its first or after its last row.
    void Save(const ado::RecordsetPtr& rs);
    // The sort, then the filter, then the row (when one was remembered). Each step is tried even
    // when an earlier one fails; failures are ignored (a row deleted meanwhile, a filter that no
    // longer applies).
    void Restore(const ado::RecordsetPtr& rs);

    bool hasPosition() const { return m_bookmark.isValid(); }

private:
    QString m_sort;
    QVariant m_filter;
    QVariant m_bookmark;
};

// Save at construction, Restore at destruction.
class ScopedRecordsetState {
public:
    explicit ScopedRecordsetState(ado::RecordsetPtr rs) : m_rs(std::move(rs)) { m_saver.Save(m_rs); }
    ~ScopedRecordsetState() { m_saver.Restore(m_rs); }
    ScopedRecordsetState(const ScopedRecordsetState&) = delete;
    ScopedRecordsetState& operator=(const ScopedRecordsetState&) = delete;

private:
    ado::RecordsetPtr m_rs;
    RecordsetStatusSaver m_saver;
};
