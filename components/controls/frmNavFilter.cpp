#include "frmNavFilter.h"

#include "ControlUtil.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace controls {

namespace {

QPushButton* button(const QString& caption, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

frmNavFilter::frmNavFilter(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNavFilter"));
    setWindowTitle(QStringLiteral("Filter"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    lstFeld = new QListWidget(this);
    lstFeld->setObjectName(QStringLiteral("lstFeld"));
    lstOperator = new QListWidget(this);
    lstOperator->setObjectName(QStringLiteral("lstOperator"));
    lstOperator->addItems({QStringLiteral("="), QStringLiteral("<>"), QStringLiteral(">"),
                           QStringLiteral(">="), QStringLiteral("<"), QStringLiteral("<="),
                           QStringLiteral("LIKE")});
    txtWert = new QLineEdit(this);
    txtWert->setObjectName(QStringLiteral("txtWert"));
    cmdAdd = button(QStringLiteral("einfügen"), "cmdAdd", this);
    cmdUnd = button(QStringLiteral("AND"), "cmdUnd", this);
    cmdOder = button(QStringLiteral("OR"), "cmdOder", this);
    cmdKlammerAuf = button(QStringLiteral("("), "cmdKlammerAuf", this);
    cmdKlammerZu = button(QStringLiteral(")"), "cmdKlammerZu", this);
    txtFilter = new QLineEdit(this);
    txtFilter->setObjectName(QStringLiteral("txtFilter"));
    cmdSetzen = button(QStringLiteral("Setzen"), "cmdSetzen", this);
    cmdLoeschen = button(QStringLiteral("Löschen"), "cmdLoeschen", this);
    cmdAbbrechen = button(QStringLiteral("Abbrechen"), "cmdAbbrechen", this);
    cmdHelp = button(QStringLiteral("Hilfe"), "cmdHelp", this);

    auto* pieces = new QGridLayout;
    pieces->addWidget(new QLabel(QStringLiteral("Feld:"), this), 0, 0);
    pieces->addWidget(new QLabel(QStringLiteral("Operator"), this), 0, 1);
    pieces->addWidget(new QLabel(QStringLiteral("Wert"), this), 0, 2);
    pieces->addWidget(lstFeld, 1, 0, 2, 1);
    pieces->addWidget(lstOperator, 1, 1, 2, 1);
    pieces->addWidget(txtWert, 1, 2, Qt::AlignTop);
    pieces->addWidget(cmdAdd, 2, 2, Qt::AlignTop);
    pieces->setColumnStretch(0, 3);
    pieces->setColumnStretch(1, 1);
    pieces->setColumnStretch(2, 2);

    auto* joins = new QHBoxLayout;
    joins->addWidget(cmdUnd);
    joins->addWidget(cmdOder);
    joins->addWidget(cmdKlammerAuf);
    joins->addWidget(cmdKlammerZu);
    joins->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdSetzen);
    buttons->addWidget(cmdLoeschen);
    buttons->addWidget(cmdAbbrechen);
    buttons->addWidget(cmdHelp);

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(pieces);
    outer->addLayout(joins);
    outer->addWidget(txtFilter);
    outer->addLayout(buttons);
    resize(480, 300);

    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdUnd, &QPushButton::clicked, this, [this] { InsertText(txtFilter, QStringLiteral(" AND ")); });
    connect(cmdOder, &QPushButton::clicked, this, [this] { InsertText(txtFilter, QStringLiteral(" OR ")); });
    connect(cmdKlammerAuf, &QPushButton::clicked, this,
            [this] { InsertText(txtFilter, QStringLiteral("(")); });
    connect(cmdKlammerZu, &QPushButton::clicked, this,
            [this] { InsertText(txtFilter, QStringLiteral(")")); });
    connect(cmdSetzen, &QPushButton::clicked, this, [this] { cmdSetzen_Click(); });
    connect(cmdLoeschen, &QPushButton::clicked, this, [this] { cmdLoeschen_Click(); });
    connect(cmdAbbrechen, &QPushButton::clicked, this, [this] { cmdAbbrechen_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
}

void frmNavFilter::setRecordset(const ado::RecordsetPtr& rs)
{
    mRecordset = rs;
    mErrorManager.Init(rs, this);
}

void frmNavFilter::showEvent(QShowEvent* event)
{
    Load();
    QDialog::showEvent(event);
}

void frmNavFilter::Load()
{
    if (mLoaded)
        return;
    mLoaded = true;
    lstFeld->clear();
    const int count = mRecordset ? mRecordset->fields().count() : 0;
    for (int i = 0; i < count; ++i) {
        if (IsInArray(ExcludedFields, int16_t(i)))
            continue;
        auto* item = new QListWidgetItem(mRecordset->fields().item(i).name(), lstFeld);
        item->setData(Qt::UserRole, i);
    }
    if (lstFeld->count() > 0)
        lstFeld->setCurrentRow(0);
    lstOperator->setCurrentRow(0);
    txtWert->clear();
    const QVariant current = mRecordset ? mRecordset->filter() : QVariant(0);
    txtFilter->setText(current.typeId() == QMetaType::QString ? current.toString() : QString());
    txtFilter->setCursorPosition(0);
}

void frmNavFilter::cmdAdd_Click()
{
    const QString field = lstFeld->currentItem() ? lstFeld->currentItem()->text() : QString();
    const QString op = lstOperator->currentItem() ? lstOperator->currentItem()->text() : QString();
    InsertText(txtFilter, QStringLiteral("[") + field + QStringLiteral("] ") + op + QStringLiteral(" ") +
                              txtWert->text());
}

void frmNavFilter::cmdSetzen_Click()
{
    emit WillStart();
    try {
        mRecordset->setFilter(QVariant(txtFilter->text()));
        Unload(QDialog::Accepted);
    } catch (...) {
        mErrorManager.ShowCurrent();
    }
    emit Completed();
}

void frmNavFilter::cmdLoeschen_Click()
{
    try {
        emit WillStart();
        mRecordset->setFilter(QVariant(0));
        emit Completed();
        Unload(QDialog::Accepted);
    } catch (...) {
        mErrorManager.ShowCurrent();
    }
}

void frmNavFilter::cmdAbbrechen_Click()
{
    Unload(QDialog::Rejected);
}

void frmNavFilter::cmdHelp_Click()
{
    ShowHelpContext(this, mHelpContextID);
}

void frmNavFilter::Unload(int result)
{
    QDialog::done(result);
    mRecordset.reset();
    mLoaded = false;
}

void frmNavFilter::done(int result)
{
    // Escape and the close box unload the dialog without changing the filter.
    Unload(result);
}

} // namespace controls
