#pragma once
// The window the program shows until its main window exists: the program's caption and the
// status text "Bereit".
#include <QMainWindow>

#include <memory>

std::unique_ptr<QMainWindow> createStartWindow();
