#pragma once
// The value browser control of the control library Lumbrix (ProgID "LUMBRIX.LumbrixCtrl.1"): a
// container names a project database, an SQL text and a field; ReadData reads the values of that
// field into a list; ShowBrowser lets the user pick values in a modal dialog with a substring
// filter; GetFirstSelected and GetNextSelected hand out the picks; Validate tells whether a value
// is in the list. The database is read through the data layer, shared and read-only.
//
// On a window the control draws a placeholder: its rectangle white with "Lumbrix" in the middle.
//
// Dispatch identifiers: 1 DataValid (read-only: assigning raises error 383), 2 ShowBrowser,
// 3 ReadData, 4 SetSQL, 5 SetDataBase, 6 GetFirstSelected, 7 GetNextSelected, 8 GetSelectedCount,
// 9 Validate; ReadyState and AboutBox have the stock identifiers. The signal DataValid is the event
// that ends every successful ReadData.

#include <QStringList>
#include <QWidget>

class CLumbrixCtrl : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{C027A528-B1CD-11D1-AA8C-0020AFAAB506}")
    Q_CLASSINFO("InterfaceId", "{C027A526-B1CD-11D1-AA8C-0020AFAAB506}")
    Q_CLASSINFO("EventInterfaceId", "{C027A527-B1CD-11D1-AA8C-0020AFAAB506}")
    Q_CLASSINFO("TypeLibId", "{C027A525-B1CD-11D1-AA8C-0020AFAAB506}")
    Q_CLASSINFO("ProgId", "LUMBRIX.LumbrixCtrl.1")
    Q_CLASSINFO("DispId:DataValid", "1")
    Q_CLASSINFO("DispId:ShowBrowser", "2")
    Q_CLASSINFO("DispId:ReadData", "3")
    Q_CLASSINFO("DispId:SetSQL", "4")
    Q_CLASSINFO("DispId:SetDataBase", "5")
    Q_CLASSINFO("DispId:GetFirstSelected", "6")
    Q_CLASSINFO("DispId:GetNextSelected", "7")
    Q_CLASSINFO("DispId:GetSelectedCount", "8")
    Q_CLASSINFO("DispId:Validate", "9")
    Q_CLASSINFO("DispId:ReadyState", "-525")
    Q_CLASSINFO("DispId:AboutBox", "-552")
    Q_PROPERTY(bool DataValid READ isDataValid WRITE refuseDataValid)
    Q_PROPERTY(int ReadyState READ readyState)

public:
    // The control's ready state: it loads nothing, so it is complete from the start.
    static constexpr int ReadyStateComplete = 4;
    // VB's error "Eigenschaft ist schreibgeschützt".
    static constexpr int32_t ErrorReadOnlyProperty = 383;

    explicit CLumbrixCtrl(QWidget* parent = nullptr);
    ~CLumbrixCtrl() override;

    bool isDataValid() const { return m_dataValid; }
    int readyState() const { return ReadyStateComplete; }

    // Shows the browser dialog modally when the value list is valid; True when the user closed
    // it with OK. False without a dialog while the list is not valid.
    Q_INVOKABLE bool ShowBrowser();
    // Reads the display field of every record of the SQL text into the value list, in order,
    // duplicates kept; True, and the event DataValid. A failure of the database (missing file,
    // wrong SQL, unknown field) or a Null value raises a ComError with the engine's message; the
    // list then stays not valid and keeps the values read so far.
    Q_INVOKABLE bool ReadData();
    Q_INVOKABLE void SetSQL(const QString& sql, const QString& dispfield, const QString& idfield);
    Q_INVOKABLE bool SetDataBase(const QString& dbpath);
    // The first pick (an empty text when there is none); the cursor moves behind it.
    Q_INVOKABLE QString GetFirstSelected();
    // The pick at the cursor, which moves on; an empty text behind the last one.
    Q_INVOKABLE QString GetNextSelected();
    Q_INVOKABLE int GetSelectedCount();
    // Whether the element equals a value of the list exactly (case counts).
    Q_INVOKABLE bool Validate(const QString& element);
    Q_INVOKABLE void AboutBox();

    const QStringList& values() const { return m_values; }

signals:
    void DataValid();
    void ReadyStateChange(int readyState);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refuseDataValid(bool);

    QString m_dbPath;
    QString m_sql;
    QString m_dispField;
    QString m_idField; // kept, not used
    QStringList m_values;
    bool m_dataValid = false;
    QStringList m_selection;
    qsizetype m_cursor = 0;
};
