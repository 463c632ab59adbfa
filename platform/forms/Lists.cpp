#include "Lists.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QEvent>
#include <QPointer>

namespace forms {

namespace {

// Keeps the least width of its list at the width the list's entries need: when entries come, go
// or change, when the list is shown, and after a change of its font or style.
class WholeTexts : public QObject {
public:
    explicit WholeTexts(QComboBox* list) : QObject(list), m_list(list)
    {
        list->installEventFilter(this);
        watch();
        fit();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_list) {
            switch (event->type()) {
            case QEvent::Show:
                watch(); // the list may have been given another model
                fit();
                break;
            case QEvent::FontChange:
            case QEvent::StyleChange:
                // the list forgets its sizes for the new font when this event reaches it
                QMetaObject::invokeMethod(this, [this] { fit(); }, Qt::QueuedConnection);
                break;
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void watch()
    {
        QAbstractItemModel* model = m_list->model();
        if (model == m_model)
            return;
        if (m_model)
            disconnect(m_model, nullptr, this, nullptr);
        m_model = model;
        if (!model)
            return;
        // Connected after the list's own handlers, so that the list has forgotten its old sizes.
        connect(model, &QAbstractItemModel::rowsInserted, this, &WholeTexts::fit);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &WholeTexts::fit);
        connect(model, &QAbstractItemModel::modelReset, this, &WholeTexts::fit);
        connect(model, &QAbstractItemModel::dataChanged, this, &WholeTexts::fit);
    }

    void fit() { m_list->setMinimumWidth(m_list->sizeHint().width()); }

    QComboBox* m_list;
    QPointer<QAbstractItemModel> m_model;
};

} // namespace

void showWholeTexts(QComboBox* list)
{
    list->setMinimumContentsLength(0);
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    if (list->property("fqWholeTexts").toBool())
        return;
    list->setProperty("fqWholeTexts", true);
    new WholeTexts(list);
}

} // namespace forms
