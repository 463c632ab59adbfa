#pragma once
// FqBoolSmiley: shows one Boolean as a face, a yellow smiling face for true and a red frowning face
// for false, stretched over the whole control. The record dialogs show their record's check result
// with it. It only displays and reports; it never changes its value by itself.
//
// Value is the default member (dispatch identifier 0) and the property a data binding connects
// to: a host binding a field to it installs a request-edit guard (may the value change now?) and
// takes over each change from the signal Changed (or PropertyChanged("Value")).

#include "PropertyBag.h"

#include "forms/VerdictSink.h"

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

namespace controls {

class FqBoolSmiley : public QWidget, public forms::VerdictSink {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{36C9D798-1A0E-11D5-896E-0080AD746E1A}")
    Q_CLASSINFO("InterfaceId", "{36C9D797-1A0E-11D5-896E-0080AD746E1A}")
    Q_CLASSINFO("EventInterfaceId", "{36C9D799-1A0E-11D5-896E-0080AD746E1A}")
    Q_CLASSINFO("ProgId", "FqControls.FqBoolSmiley")
    Q_CLASSINFO("DispId:Value", "0")
    Q_PROPERTY(bool Value READ Value WRITE setValue NOTIFY Changed USER true)
    Q_PROPERTY(QString ToolTipText2 READ ToolTipText2 WRITE setToolTipText2 STORED false DESIGNABLE false)

public:
    explicit FqBoolSmiley(QWidget* parent = nullptr);

    bool Value() const { return mValue; }
    // Asks the request-edit guard first; a refused or unchanged value does nothing. Otherwise the
    // value is stored, the matching face shown, Changed raised and the change reported.
    void setValue(bool value) override;
    QString ToolTipText2() const;
    void setToolTipText2(const QString& text);

    // The host's request-edit guard (none: changes are always allowed).
    using RequestEdit = std::function<bool(const QString& property)>;
    void setRequestEdit(RequestEdit guard) { mRequestEdit = std::move(guard); }

    // Stored properties: "Value" only, default true.
    void InitProperties();
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

    // The face shown (for a look at it).
    QLabel* Smiley() const { return mSmiley; }
    bool showsSmilingFace() const { return mShownValue; }

signals:
    void Click();
    void DblClick();
    void Changed();
    // The bound property changed (the binding takes the value over).
    void PropertyChanged(const QString& property);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void showFace(bool value);

    bool mValue = true;
    bool mShownValue = true;
    QLabel* mSmiley = nullptr;
    RequestEdit mRequestEdit;
};

} // namespace controls
