#pragma once
// The file an export writes. The export writes a hidden temporary file beside the target
// (".<name>.XXXXXX.teil" in the target's folder), which takes the target's place in one step when
// the export keeps what it wrote (Commit: written through to the disk, then renamed); an export that
// writes nothing, fails, is cancelled or killed discards it or leaves it behind (Discard, or the end
// of the object), so that an existing target stays as it was and no empty file is made.
//
// The new file is what the target was, as a plain write of the file would leave it: it has the
// target's permissions and its owner and group (a new one those a new file gets). Where no file
// beside the target can take its place as that, the finished file is written into the target itself
// (WritesIntoTarget): when the user may write the file but not its folder, when the new file could
// not be given the target's owner and group (they are another user's, or a group the user is not
// in), when the folder is sticky and the target another user's (the rename onto it would be
// refused), and when the target has further names (hard links), which a rename would part from it.
// The export is then written into a temporary file of the system's temporary folder, and only the
// finished file goes into the target: the room it needs is taken first, so that a disk without room
// refuses it before the target is touched; a failure while it is written (a failing disk) leaves the
// target holding the start of the new file (TargetDamaged, CannotWriteText says so).
//
// While the export runs it holds a lock on its temporary file. An export that was killed leaves
// its file behind, unlocked: Create removes such files of the same target (those no running
// export holds and that were not written in the last seconds), so that they do not pile up.
//
// A target that is a symbolic link is written where the link points, through every link of a chain
// of them. A target that may not be written (the file is write-protected, or is a folder), and a
// folder where no file can be made when there is no target to write into, fail Create, as opening
// the target for writing would; FailureReason says why.

#include <QString>

// The message of an export that found nothing to export: "Die Exportabfrage ergab keine
// Treffermenge. " and, on a line of its own, "Entweder fehlt bei allen Elementen die
// Untersuchungseinheit oder die Untersuchung enthält keine Elemente!"; with keptFile (the target
// existed), on a further line, "Die Datei '<keptFile>' bleibt unverändert."
QString NothingToExportText(const QString& keptFile);

// The message of an export whose file cannot be made: "Kann Datei '<path>' nicht öffnen: " and the
// reason (without a reason: "Kann Datei '<path>' nicht öffnen.").
QString CannotOpenText(const QString& path, const QString& reason);

// The message of an export whose file cannot be written: "Kann Datei '<path>' nicht schreiben: "
// and the system's reason of the error number, "."; when the target was damaged (it holds the start
// of the new file only), then " Die Datei ist nur zum Teil überschrieben."
QString CannotWriteText(const QString& path, int error, bool damaged = false);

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
    // Whether Commit writes the finished file into the target (no file beside it can take its
    // place as the target is).
    bool WritesIntoTarget() const { return m_into >= 0; }
    // The temporary file, once on the disk (fsync), takes the target's place, or is written into
    // the target and that is on the disk; False when it cannot, with the system's error number in
    // CommitError (nothing changed, but where TargetDamaged says otherwise).
    bool Commit();
    int CommitError() const { return m_commitError; }
    // Whether the Commit that failed had begun to write into the target: the target then holds the
    // start of the new file only.
    bool TargetDamaged() const { return m_damaged; }
    // Removes the temporary file; the target stays as it was.
    void Discard();

private:
    // The temporary file in the folder (beside the target, or the system's temporary folder):
    // made, locked and kept; errno of the failure else (0 on success).
    int MakeTemporary(const QString& folder);
    // The new file beside the target as the target is: its owner and group, its permissions. False
    // when its owner or group cannot be given to it.
    bool TakeOver(const struct stat& target);
    // The finished file into the target (WritesIntoTarget).
    bool WriteIntoTarget();
    // Removes the temporary files of this target that killed exports left in the folder.
    void RemoveStale(const QString& folder) const;
    void Unlock();

    QString m_given;  // the path the export was given
    QString m_target; // the file replaced: the target, or the file its links lead to
    QString m_temporary;
    QString m_reason;
    int m_lock = -1; // the descriptor that holds the lock on the temporary file
    int m_into = -1; // the target, open for writing, when the finished file is written into it
    bool m_existed = false;
    bool m_damaged = false;
    int m_commitError = 0;
};
