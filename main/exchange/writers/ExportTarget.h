#pragma once
// The file an export writes. The export writes a hidden temporary file beside the target
// (".<name>.XXXXXX.teil" in the target's folder), which takes the target's place in one step when
// the export keeps what it wrote (Commit: written through to the disk, then renamed); an export that
// writes nothing, fails, is cancelled or killed discards it or leaves it behind (Discard, or the end
// of the object), so that an existing target stays as it was and no empty file is made.
//
// While the export runs it holds a lock on its temporary file. An export that was killed leaves
// its file behind, unlocked: Create removes such files of the same target (those no running
// export holds and that were not written in the last seconds), so that they do not pile up.
//
// The new file has the permissions of the target it replaces (a new one those a new file gets). A
// target that is a symbolic link is written where the link points. A target that may not be
// written (the file is write-protected, or is a folder), and a folder where no temporary file can
// be made, fail Create, as opening the target for writing would; FailureReason says why.

#include <QString>

// The message of an export that found nothing to export: "Die Exportabfrage ergab keine
// Treffermenge. " and, on a line of its own, "Entweder fehlt bei allen Elementen die
// Untersuchungseinheit oder die Untersuchung enthält keine Elemente!"; with keptFile (the target
// existed), on a further line, "Die Datei '<keptFile>' bleibt unverändert."
QString NothingToExportText(const QString& keptFile);

// The message of an export whose file cannot be made: "Kann Datei '<path>' nicht öffnen: " and the
// reason (without a reason: "Kann Datei '<path>' nicht öffnen.").
QString CannotOpenText(const QString& path, const QString& reason);

class ExportTarget {
public:
    explicit ExportTarget(const QString& target);
    ~ExportTarget();
    ExportTarget(const ExportTarget&) = delete;
    ExportTarget& operator=(const ExportTarget&) = delete;

    // Makes the temporary file (empty); False when the target cannot be written, with the reason
    // in FailureReason.
    bool Create();
    // Why Create failed: "Der Ordner '<folder>' ist schreibgeschützt", "Der Ordner '<folder>'
    // existiert nicht", "Die Datei ist schreibgeschützt", "Der Pfad ist ein Ordner", or the text of
    // the system's error; empty after a Create that succeeded.
    const QString& FailureReason() const { return m_reason; }
    // The file the export writes into: the temporary file (empty before Create).
    const QString& WritePath() const { return m_temporary; }
    // Whether the target existed at Create.
    bool TargetExisted() const { return m_existed; }
    // The temporary file, once on the disk (fsync), takes the target's place; False (and nothing
    // changed) when it cannot, with the system's error number in CommitError.
    bool Commit();
    int CommitError() const { return m_commitError; }
    // Removes the temporary file; the target stays as it was.
    void Discard();

private:
    // Removes the temporary files of this target that killed exports left.
    void RemoveStale() const;
    void Unlock();

    QString m_target; // the file replaced: the target, or where it links to
    QString m_temporary;
    QString m_reason;
    int m_lock = -1; // the descriptor that holds the lock on the temporary file
    bool m_existed = false;
    int m_commitError = 0;
};
