#include "core/automation/IDaten.h"

IDaten::IDaten(QObject* parent) : QObject(parent) {}

IDaten::~IDaten() = default;
