// The command line of zelvoni: `zelvoni [FOLDER]`, `--help` and `--version`.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace zelvoni {

// Names the program and its version for Qt (the window system, --version) and the desktop.
void setApplicationFacts();

// True when the arguments ask only for help or the version, which need no window system.
bool onlyAsksForText(int argc, char** argv);

// True when the environment or the arguments give Qt a window system to open the dialog on
// (DISPLAY, WAYLAND_DISPLAY, a Wayland session, QT_QPA_PLATFORM or -platform). Without one Qt
// would end the program with an abort, so the program says so itself.
bool windowSystemNamed(int argc, char** argv);

// What the program prints when it has no window system to open the dialog on.
QString noWindowSystemText();

// What the command line asks for: with `exitCode`, print `output` (to standard output for 0,
// else to standard error) and end with that status; otherwise open the dialog, with `folder`
// (absolute, or empty when none was given) as the source folder.
struct CommandLine {
    std::optional<int> exitCode;
    QString output;
    QString folder;
};

// `arguments` as QCoreApplication::arguments() gives them, the program first.
CommandLine parseCommandLine(const QStringList& arguments);

} // namespace zelvoni
