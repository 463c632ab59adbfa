#pragma once
// The design-time property store of a control: values by name, written only when they differ from
// their default and read back with the default for a missing name. The controls' ReadProperties and
// WriteProperties use it, so that a host can keep and restore a control's design settings.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace controls {

class PropertyBag {
public:
    QVariant ReadProperty(const QString& name, const QVariant& defaultValue = QVariant()) const
    {
        auto it = m_values.constFind(name);
        return it == m_values.constEnd() ? defaultValue : it.value();
    }
    // A value equal to its default is not stored (and an older stored value is removed).
    void WriteProperty(const QString& name, const QVariant& value, const QVariant& defaultValue = QVariant())
    {
        if (defaultValue.isValid() && value == defaultValue)
            m_values.remove(name);
        else
            m_values.insert(name, value);
    }
    bool contains(const QString& name) const { return m_values.contains(name); }
    int count() const { return int(m_values.size()); }
    QStringList names() const { return m_values.keys(); }
    const QVariantMap& values() const { return m_values; }
    void clear() { m_values.clear(); }

private:
    QVariantMap m_values;
};

} // namespace controls
