/*
 * Defines construction and destruction of a QObject without data of its own.
 */
#include "IDialoge.h"

IDialoge::IDialoge(QObject* parent) : QObject(parent) {}

IDialoge::~IDialoge() = default;
