// Starting the toolkit's back end where there may be no display to open.
#pragma once

#include <QApplication>

#include <functional>
#include <memory>

// Runs START, which creates the back end, with Qt's messages held back.
// Without a display to open, Qt would end the process with abort() (a core
// dump, exit code 134) after a message that advises reinstalling the
// program; instead the program says in one line that no display could be
// opened, naming itself NAME, and ends with exit code 1. Otherwise the
// held messages are passed on once the back end is up.
std::unique_ptr<QApplication> StartBackEnd(const QString &name,
                                           const std::function<std::unique_ptr<QApplication>()> &start);
